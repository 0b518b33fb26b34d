#!/usr/bin/env bash
# The window at each display scale, 100, 125, 150 and 200 %: the program
# started with the prefix's DPI at 96, 120, 144 and 192, then its client
# size, its place and some of its controls read back through the real
# windows and compared with the window's description at 96 DPI scaled (each
# edge times DPI / 96, rounded half up: every value here is positive); every
# text clear of what stands right of it; the logo resized smoothly; and a
# screenshot of the window's client area at each scale.
source "$(dirname "$0")/lib.sh"
# Room for the whole window at 200 %: 1020 x 1226 inside, at 598, 96.
export XVFB_SCREEN=2048x1536x24
e2e_prefix

scaled() { echo $(((2 * $1 * $2 + 96) / 192)); }  # scaled VALUE DPI

# name|left|top|width|height at 96 DPI, in the parent's client area: the
# window's description, as in layout.sh.
boxes='HeaderPanel|0|0|510|57
Logo|10|10|33|33
TestGroup|16|192|489|362
CaptionRule|149|20|1|335
row1.field|160|22|240|21
row13.field|160|310|240|21
row13.button1|406|311|75|19
row9.button2|436|215|45|19
BusyText|215|581|231|17
StartButton|272|576|75|25
CloseButton|368|576|75|25'

for dpi in 96 120 144 192; do
  e2e_set_dpi "$dpi"
  e2e_start
  listing=$(drv list "$WINDOW") || { echo "$dpi dpi: the window could not be listed"; exit 1; }
  IFS='|' read -r _ _ left top cw ch cx cy _ <<<"$(grep '^window|' <<<"$listing")"
  echo "$dpi dpi: client area ${cw}x${ch} at $cx,$cy on the screen, window at $left,$top"
  check "$dpi dpi: client size" "$(scaled 510 "$dpi")x$(scaled 613 "$dpi")" "${cw}x${ch}"
  check "$dpi dpi: place" "$(scaled 299 "$dpi"),$(scaled 48 "$dpi")" "$left,$top"
  while IFS='|' read -r name l t w h; do
    x=$(scaled "$l" "$dpi") y=$(scaled "$t" "$dpi")
    want="$x,$y $(($(scaled $((l + w)) "$dpi") - x))x$(($(scaled $((t + h)) "$dpi") - y))"
    got=$(awk -F'|' -v n="$name" '$1 == n { print $5 "," $6 " " $7 "x" $8 }' <<<"$listing")
    check "$dpi dpi: $name" "$want" "$got"
  done <<<"$boxes"

  # Texts that fit: each visible caption of the test list ends before the
  # separator, each visible label inside the form or the heading panel.
  too_wide=$(awk -F'|' -v cw="$cw" '
    $1 == "CaptionRule" { rule = $5 }
    $1 == "HeaderPanel" { panel = $7 }
    $3 == "Static" && $9 == 1 && $7 > 1 { label[$1] = $2 "|" $5 + $7 }
    END {
      for (name in label) {
        split(label[name], l, "|")
        limit = name ~ /^row[0-9]+\.caption$/ ? rule : (l[1] == "HeaderPanel" ? panel : cw)
        if (l[2] > limit) printf "%s ends at %d, past %d; ", name, l[2], limit
      }
    }' <<<"$listing")
  check "$dpi dpi: every text fits" "" "$too_wide"

  # The whole window lies on the screen; its client area is the screenshot.
  shot "dpi_screen_$dpi" || { echo "$dpi dpi: no screenshot"; exit 1; }
  convert "$SCREENSHOTS/dpi_screen_$dpi.png" -crop "${cw}x${ch}+$cx+$cy" +repage \
    "$SCREENSHOTS/dpi_$dpi.png" || { echo "$dpi dpi: the screenshot could not be cut"; exit 1; }
  rm -f "$SCREENSHOTS/dpi_screen_$dpi.png"
  check "$dpi dpi: screenshot size" "${cw}x${ch}" \
    "$(identify -format '%wx%h' "$SCREENSHOTS/dpi_$dpi.png")"
  # Resized smoothly, the logo's few flat colours blend at every edge; a
  # resize that picks pixels keeps only those few.
  lx="" ly="" lw="" lh=""
  read -r lx ly lw lh <<<"$(control_rect Logo)" || true
  [ -n "$lh" ] || { echo "$dpi dpi: the logo's place could not be read"; exit 1; }
  colours=$(convert "$SCREENSHOTS/dpi_$dpi.png" -crop "${lw}x${lh}+$((lx - cx))+$((ly - cy))" \
    +repage -unique-colors txt:- | grep -c '^[0-9]' || true)
  check "$dpi dpi: logo resized smoothly (over 20 colours)" 1 "$([ "$colours" -gt 20 ] && echo 1 || echo 0)"
  e2e_stop
done
e2e_finish
