// Files the wizard looks at: existence tests, private-profile (INI) entries and
// the path of its own executable.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace velkor::platform {

// A moment as the file system keeps it: 100-nanosecond intervals since
// 1601-01-01 in UTC (a FILETIME). File systems keep it coarser: NTFS to
// 100 ns, FAT's write time to 2 s.
using FileTime = std::uint64_t;

// The start of a file and when it was last written.
struct FileHead {
  std::string bytes;  // at most the limit asked for
  bool cut = false;   // the file holds more than that
  FileTime written = 0;
};

// One INI file opened for reading entries; released when destroyed.
class IniFile {
 public:
  virtual ~IniFile() = default;
  // Section and key match without regard to case; spaces around the value are
  // trimmed and one pair of enclosing quotes dropped; at most 2047 characters.
  // A missing file, section or key gives `fallback`.
  virtual std::string ReadString(const std::string& section, const std::string& key,
                                 const std::string& fallback) = 0;
  // Whether the section is in the file (its name without regard to case); a
  // missing or unreadable file has none.
  virtual bool HasSection(const std::string& section) = 0;
  // Whether ReadString finds the key: it gives neither of two fallbacks that
  // no value can be.
  bool HasKey(const std::string& section, const std::string& key);
};

// What stands at a path.
struct PathLook {
  enum Kind { File, Folder, Absent, Unreachable } kind = Absent;
  std::string error;  // Unreachable: the system's text for why
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // True only for an existing file, never for a folder of that name.
  virtual bool FileExists(const std::string& path) = 0;
  // What is at `path`, looked at as FileExists looks (File exactly when it
  // would answer true): a file, a folder, nothing, or a path the system could
  // not look at (no access, no such network path, a name it rejects).
  virtual PathLook LookAt(const std::string& path) = 0;
  virtual std::unique_ptr<IniFile> OpenIni(const std::string& path) = 0;
  // The bytes of a file; nullopt when it cannot be read or holds more than
  // `limit` bytes.
  virtual std::optional<std::string> ReadBytes(const std::string& path, std::size_t limit) = 0;
  // The first `limit` bytes of a file (all of a smaller one) and its last
  // write time, read through one opening; nullopt when it cannot be read.
  virtual std::optional<FileHead> ReadHead(const std::string& path, std::size_t limit) = 0;
  // Text in the system's ANSI code page (the one its INI reader assumes), as UTF-8.
  virtual std::string AnsiToUtf8(const std::string& bytes) = 0;
  // Full path of the running executable.
  virtual std::string ModulePath() = 0;
};

}  // namespace velkor::platform
