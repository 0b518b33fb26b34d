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
