#!/usr/bin/env bash
# The executable's contract: exit codes, messages that name the fault, and a headless run
# that writes its dump and screenshot.
set -u
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
expect() {  # expect STATUS TEXT -- command...
  local want=$1 text=$2
  shift 3
  local out status
  out=$("$@" 2>&1)
  status=$?
  if [ "$status" != "$want" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL: $* -> status $status (want $want), output: $out"
    fails=$((fails + 1))
  fi
}
printf 'wait 0.1\ntap 10 10\nfly away\n' > "$work/bad.txt"
printf 'wait 0.2\ntap-on Nowhere\n' > "$work/absent.txt"
printf 'wait 0.1\ndump %s/mid.json\n' "$work" > "$work/good.txt"
expect 0 "usage: solitaire" -- "$bin" --help
expect 0 "solitaire " -- "$bin" --version
expect 2 "unknown option '--fly'" -- "$bin" --fly
expect 2 "--size must be WxH" -- "$bin" --headless --size big
expect 2 "line 3: unknown command 'fly'" -- "$bin" --headless --script "$work/bad.txt"
expect 2 "line 2: no active object named 'Nowhere'" -- "$bin" --headless --scene Scenes/Gallery --script "$work/absent.txt"
expect 1 "cannot load scene 'Scenes/Nowhere'" -- "$bin" --headless --scene Scenes/Nowhere
expect 0 "" -- "$bin" --headless --scene Scenes/Gallery --script "$work/good.txt" --dump "$work/end.json" --screenshot "$work/end.png"
for f in mid.json end.json end.png; do
  [ -s "$work/$f" ] || { echo "FAIL: $f was not written"; fails=$((fails + 1)); }
done
grep -q '"scene": "Scenes/Gallery"' "$work/end.json" || { echo "FAIL: dump lacks the scene"; fails=$((fails + 1)); }
exit $fails
