# check WHAT EXPECTED ACTUAL: one line, "ok   WHAT" or "FAIL WHAT: expected
# [..], got [..]"; each failure counts in `failures`, which the sourcing
# script starts at 0 and reads at its end.
check() {
  if [ "$2" != "$3" ]; then
    echo "FAIL $1: expected [$2], got [$3]"
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}
