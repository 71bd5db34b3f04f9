#!/usr/bin/env bash
# A game killed at any moment of its play, saving after every action, always opens again on a
# game: the one it was playing, resumed, or a fresh deal. Never a broken save set aside, never
# a table that cannot be played. Each round plays a won game's script (so saves come fast),
# kills the run after a random few milliseconds with SIGKILL, and opens the table again.
set -u
bin=$1
rounds=${2:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin" --solve --game Klondike --mode easy --seed 5 --solve-script "$work/klondike.txt" > /dev/null || exit 1
"$bin" --solve --game Pyramid --mode easy --seed 2 --solve-script "$work/pyramid.txt" > /dev/null || exit 1
# How long a whole game takes here (a sanitizer build is slower): the kills fall within it.
start=$(date +%s%N)
"$bin" --headless --scene Scenes/Klondike/Game --mode easy --seed 5 --script "$work/klondike.txt" > /dev/null 2>&1
span=$((($(date +%s%N) - start) / 1000000 + 1))  # milliseconds
fails=0 resumed=0 fresh=0
for ((i = 1; i <= rounds; i++)); do
  if ((i % 2)); then game=Klondike; else game=Pyramid; fi
  script=$work/${game,,}.txt
  seed=$((i % 2 ? 5 : 2))
  # Kill somewhere between the start and the end of the whole game.
  ms=$((RANDOM % span))
  delay=$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))
  (timeout -s KILL "$delay" "$bin" --headless --scene "Scenes/$game/Game" --mode easy --seed "$seed" \
    --data "$work/data" --script "$script" > /dev/null 2>&1; true) 2> /dev/null
  "$bin" --headless --scene "Scenes/$game/Game" --mode easy --data "$work/data" --seconds 0.1 \
    --dump "$work/after.json" > "$work/out.txt" 2>&1 || { echo "FAIL: round $i: the run after the kill failed"; cat "$work/out.txt"; fails=$((fails + 1)); continue; }
  verdict=$(python3 - "$work/after.json" "$game" "$seed" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
game, seed = sys.argv[2], sys.argv[3]
bad = [l for l in d["log"] if "set aside" in l]
if bad:
    print("FAIL: a save was set aside: " + bad[0]); sys.exit()
if game == "Klondike":
    k = d["klondike"]
    cards = sum(map(len, k["lineCard"])) + sum(map(len, k["suitCard"].values())) + len(k["deckCardFront"]) + len(k["deckCardBack"])
    if cards != 52:
        print("FAIL: %d cards on the table" % cards); sys.exit()
play = d[game.lower() + "Play"]
if play["moves"] > 0 and play["dealNumber"] != seed:
    print("FAIL: resumed deal %s, not the deal %s that was played" % (play["dealNumber"], seed)); sys.exit()
print("resumed" if play["moves"] > 0 else "fresh")
PY
)
  case $verdict in
    resumed) resumed=$((resumed + 1)) ;;
    fresh) fresh=$((fresh + 1)) ;;
    *) echo "FAIL: round $i ($game, killed after $delay s): $verdict"; fails=$((fails + 1)) ;;
  esac
  rm -rf "$work/data"
done
echo "$rounds kills: $resumed resumed a game in progress, $fresh dealt fresh, $fails failed"
[ "$fails" = 0 ]
