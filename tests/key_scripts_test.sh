#!/usr/bin/env bash
# The key scripts the page's tests play (tests/web/fixtures/*-keys.txt) still win their
# games here, headless: when the cursor's way between the piles changes, they are written
# again (tests/app/KeyPlayTest.cpp says how) rather than failing only in the browser.
set -u
bin=$1
fixtures=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
for script in "$fixtures"/*-keys.txt; do
  # The script's head names its replay: the scene, difficulty and seed.
  replay=$(sed -n 's/^# Replay: solitaire \(.*\) --script FILE.*/\1/p' "$script")
  [ -n "$replay" ] || { echo "FAIL: $script names no replay"; fails=$((fails + 1)); continue; }
  # shellcheck disable=SC2086  # the replay's words are the options
  if ! "$bin" $replay --script "$script" --dump "$work/dump.json" > "$work/out.txt" 2>&1; then
    echo "FAIL: $script did not play:"; cat "$work/out.txt"; fails=$((fails + 1)); continue
  fi
  won=$(python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
table = d.get("klondike") or d.get("pyramid")
cleared = table.get("isCleared") if "isCleared" in table else all(not row for row in table["pyramidCard"])
print(bool(cleared and d["objects"]["AlertCanvas/Modal"]["active"]))' "$work/dump.json")
  [ "$won" = True ] || { echo "FAIL: $script does not win its game (the clear dialog is not up)"; fails=$((fails + 1)); }
done
exit $((fails > 0))
