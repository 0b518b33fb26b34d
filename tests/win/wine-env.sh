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
