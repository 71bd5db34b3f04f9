#!/usr/bin/env bash
# The statistics a player keeps, through the game itself: a won game, a game given up by a
# restart after one action, and another win, each a run of its own on one data folder.
set -u
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin" --solve --game Klondike --mode easy --seed 5 --solve-script "$work/win.txt" > "$work/solve.txt" || exit 1
# The win takes the solver's line, so its moves are the fewest the player made.
fewest=$(sed -n 's/^moves: //p' "$work/solve.txt")
printf 'wait 1\npress PileButton\nwait 0.5\npress RestartBottomButton\nwait 3\n' > "$work/giveup.txt"
play() {  # play SEED SCRIPT: one run of the Klondike table; no game left in progress after it
  "$bin" --headless --scene Scenes/Klondike/Game --mode easy --seed "$1" --data "$work/data" \
    --script "$2" --dump "$work/dump.json" > /dev/null 2>&1 || { echo "FAIL: the run of $2 failed"; exit 1; }
  rm -f "$work/data/klondike-easy.json"  # the next run deals its own seed
}
fails=0
expect() {  # expect WHAT PLAYED WON STREAK BEST
  local got
  got=$(python3 -c '
import json, sys
s = json.load(open(sys.argv[1]))["games"]["Klondike"]["easy"]
print(s["played"], s["won"], s["streak"], s["bestStreak"], s.get("fewestMoves"))' "$work/data/statistics.json")
  if [ "$got" != "$2 $3 $4 $5 $6" ]; then
    echo "FAIL: after $1: played won streak best fewest = $got, want $2 $3 $4 $5 $6"
    fails=$((fails + 1))
  fi
}
play 5 "$work/win.txt"
expect "a win" 1 1 1 1 "$fewest"
play 7 "$work/giveup.txt"
expect "a game given up" 2 1 0 1 "$fewest"
play 5 "$work/win.txt"
expect "another win" 3 2 1 1 "$fewest"
[ "$fails" = 0 ] && echo "statistics: a win, a game given up and a win counted as the player would"
[ "$fails" = 0 ]
