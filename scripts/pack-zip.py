#!/usr/bin/env python3
"""Packs a folder's files into a zip that is the same bytes on every run:
   pack-zip.py ZIP FOLDER_NAME SOURCE_DIR
Every file of SOURCE_DIR (not its subfolders) goes under FOLDER_NAME/, in
byte order of their names, with the time SOURCE_DATE_EPOCH (zip times start
in 1980), plain read/write permissions, and deflated at a fixed level."""
import os
import sys
import time
import zipfile


def main() -> int:
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    archive, folder, source = sys.argv[1:]
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "315532800"))
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # 1980-01-01, zip's first day
    names = sorted(n for n in os.listdir(source) if os.path.isfile(os.path.join(source, n)))
    with zipfile.ZipFile(archive, "w") as z:
        for name in names:
            info = zipfile.ZipInfo(f"{folder}/{name}", date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so that the permissions below are read
            info.external_attr = 0o644 << 16
            with open(os.path.join(source, name), "rb") as f:
                z.writestr(info, f.read(), compresslevel=9)
    return 0


if __name__ == "__main__":
    sys.exit(main())
