#!/bin/sh
# Runs Wine's 64-bit loader (E2E_WINE_LOADER) as on a Windows whose language
# for programs that are not Unicode is Turkish, its user's language English:
# LC_CTYPE=tr_TR.UTF-8 and LC_MESSAGES=en_US.UTF-8, from the locales the build
# made under E2E_LOCPATH. Wine takes its ANSI code page (1254) from the
# character type, and its bitmap MS Sans Serif (the wizard's font) draws the
# Turkish letters ("ş", "ğ", "ı") only in that code page; it takes the user's
# language from the messages, and with a Turkish one the system's boxes
# would answer "Tamam" for "OK". See lib.sh.
: "${E2E_WINE_LOADER:?}" "${E2E_LOCPATH:?}"
unset LC_ALL
LOCPATH=$E2E_LOCPATH LC_CTYPE=tr_TR.UTF-8 LC_MESSAGES=en_US.UTF-8 exec "$E2E_WINE_LOADER" "$@"
