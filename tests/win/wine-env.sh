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

# Wine's own fonts (Debian's fonts-wine), among them the bitmap MS Sans Serif
# that the wizard's layout names. Debian's Wine 8 does not look for them where
# the package puts them (seen with strace: it tries C:\windows\Fonts only,
# then falls back to a wider stand-in from fontconfig), so each template
# prefix gets links to them in its C:\windows\Fonts.
WINE_FONTS_DIR=${WINE_FONTS_DIR:-/usr/share/wine/fonts}
# What a template prefix is made with; a template of another kind is remade.
wine_template_kind="wineboot + links to $WINE_FONTS_DIR"

# Makes the template prefix once; concurrent callers wait for the first.
wine_make_template() {
  local template=$1
  mkdir -p "$(dirname "$template")"
  (
    flock 9
    if [ "$(cat "$template/.ready" 2>/dev/null)" != "$wine_template_kind" ]; then
      rm -rf "$template"
      mkdir -p "$template"
      WINEPREFIX="$template" "$WINE_BIN" wineboot -i >/dev/null 2>&1
      WINEPREFIX="$template" "$WINESERVER_BIN" -w
      local fonts="$template/drive_c/windows/Fonts" font
      mkdir -p "$fonts"
      for font in "$WINE_FONTS_DIR"/*.fon "$WINE_FONTS_DIR"/*.ttf; do
        if [ -e "$font" ]; then ln -sf "$font" "$fonts/"; fi
      done
      printf '%s\n' "$wine_template_kind" >"$template/.ready"
    fi
  ) 9>"$template.lock"
}

# Points Wine's odbc32 (which forwards to the host's unixODBC) at private
# driver settings in DIR: FreeTDS stands in for the "SQL Native Client" driver.
# TDS version 7.2 is fixed because with "auto" a login that is never answered
# is retried with an old protocol for ever.
wine_private_odbc() {
  local dir=$1
  cat >"$dir/odbcinst.ini" <<INI
[SQL Native Client]
Description = FreeTDS standing in for SQL Native Client
Driver = ${FREETDS_ODBC_DRIVER:-/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so}
INI
  : >"$dir/odbc.ini"
  printf '[global]\n' >"$dir/freetds.conf"
  export ODBCSYSINI="$dir" ODBCINI="$dir/odbc.ini" FREETDSCONF="$dir/freetds.conf"
  export TDSVER=7.2
}

# Wine's desktop process (explorer.exe) is started by the first program of a
# prefix that needs a window, under a deadline: a program that misses it on a
# loaded machine gets no window driver and every window it makes fails ("no
# driver could be loaded", "The explorer process failed to start"). And Wine
# closes the desktop a second after the last program on it ends, so each
# program started after a pause starts it again. So the desktop is brought up
# once, by a program that waits until it answers and keeps it until the test
# ends, before the programs under test start.
#
# wine_desktop_up LOG: for $WINEPREFIX on $DISPLAY, with $WINE_BIN (the ring
# names its 32-bit loader); Wine's error messages and the holder's go to LOG.
# Tries for WINE_DESKTOP_SECONDS (150 unless set; an emulated machine needs
# more); 1 when none succeeded. Once the deadline is missed, every program
# that comes to that desktop gets no driver at once (measured: three tries
# within a second, all refused), so a try that failed waits until Wine has
# closed that desktop, a second after its last program ended, and the next
# try starts a desktop of its own. The holder ends with its standard input,
# which this shell holds: at wine_desktop_down, or when the shell dies
# however it dies.
wine_desktop_pid="" wine_desktop_fd=""
wine_desktop_up() {
  : "${WINE_DESKTOP_HOLDER:?WINE_DESKTOP_HOLDER must name the desktop holder}"
  local log=$1 ready="$WINEPREFIX/desktop.ready" attempt=0 left
  local end=$((SECONDS + ${WINE_DESKTOP_SECONDS:-150}))
  while [ "$SECONDS" -lt "$end" ]; do
    [ "$((attempt += 1))" = 1 ] || sleep 3
    left=$((end - SECONDS))
    [ "$left" -gt 5 ] || left=5
    : >"$ready"
    exec {wine_desktop_fd}> >(WINEDEBUG=-all,err+all exec "$WINE_BIN" "$WINE_DESKTOP_HOLDER" "$left" \
                              >"$ready" 2>>"$log")
    wine_desktop_pid=$!
    while [ "$SECONDS" -le "$end" ]; do
      grep -q '^ready' "$ready" && return 0
      kill -0 "$wine_desktop_pid" 2>/dev/null || break
      sleep 0.1
    done
    echo "the desktop was not ready (try $attempt)" >>"$log"
    wine_desktop_down
  done
  return 1
}
wine_desktop_down() {
  if [ -n "$wine_desktop_fd" ]; then exec {wine_desktop_fd}>&-; fi
  if [ -n "$wine_desktop_pid" ]; then
    kill "$wine_desktop_pid" 2>/dev/null || true
    wait "$wine_desktop_pid" 2>/dev/null || true
  fi
  wine_desktop_fd="" wine_desktop_pid=""
}
