# Sourced by the scripts that run Windows programs: which Wine to use and how
# to make the template prefix. This host may not execute 32-bit Linux code,
# so the 64-bit loader is named directly (the generic `wine` script prefers the
# 32-bit one whenever it is installed).
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ -x /usr/lib/wine/wine64 ]; then
  WINE_BIN=/usr/lib/wine/wine64
else
  WINE_BIN=$(command -v wine64 || command -v wine)
fi
WINESERVER_BIN=/usr/lib/wine/wineserver
[ -x "$WINESERVER_BIN" ] || WINESERVER_BIN=$(command -v wineserver)

# Makes the template prefix once; concurrent callers wait for the first.
wine_make_template() {
  local template=$1
  mkdir -p "$(dirname "$template")"
  (
    flock 9
    if [ ! -f "$template/.ready" ]; then
      rm -rf "$template"
      mkdir -p "$template"
      WINEPREFIX="$template" "$WINE_BIN" wineboot -i >/dev/null 2>&1
      WINEPREFIX="$template" "$WINESERVER_BIN" -w
      touch "$template/.ready"
    fi
  ) 9>"$template.lock"
}
