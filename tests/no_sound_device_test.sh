#!/usr/bin/env bash
# The window on a machine with no sound device: one quiet line says so, nothing of the sound
# library's own reaches the terminal, and the game plays on, its sounds asked for as ever.
# ALSA is handed a configuration that names no device, so that this holds on any machine.
set -u
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: > "$work/no-devices.conf"
printf 'wait 2\npress Deck/PileButton\nwait 0.5\n' > "$work/turn.txt"
env -u SDL_AUDIODRIVER SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH="$work/no-devices.conf" \
  "$bin" --scene Scenes/Klondike/Game --mode easy --seed 3 --data "$work/data" --script "$work/turn.txt" --seconds 3 --dump "$work/dump.json" \
  > "$work/out.txt" 2>&1
status=$?
fails=0
fail() { echo "FAIL: $1"; fails=$((fails + 1)); }
[ "$status" = 0 ] || fail "the window exited $status"
grep -q "^ALSA lib" "$work/out.txt" && fail "the sound library complained on the terminal"
lines=$(grep -c "No sound device" "$work/out.txt")
[ "$lines" = 1 ] || fail "$lines lines say there is no sound device, not one"
python3 - "$work/dump.json" <<'PY' || fails=$((fails + 1))
import json, sys
d = json.load(open(sys.argv[1]))
if d["klondikePlay"]["moves"] != 1 or "cardTurn" not in d["sounds"]:
    print("FAIL: the game did not play on: moves %s, sounds %s" % (d["klondikePlay"]["moves"], d["sounds"]))
    sys.exit(1)
PY
if [ "$fails" != 0 ]; then
  echo "what the window printed:"
  cat "$work/out.txt"
  exit 1
fi
echo "no sound device: one quiet line, and the game played on"
