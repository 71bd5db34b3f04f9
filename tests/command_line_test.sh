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
grep -q '"openedUrls": \[\]' "$work/end.json" || { echo "FAIL: dump lacks the opened links"; fails=$((fails + 1)); }

# With --preview-ads the banner's placeholder shows from the difficulty screen on; without
# it this build has no ad network and nothing stands in the banner's place.
printf 'wait 0.5\npress MainCanvas/ScrollView/Content/KlondikePage/PlayButton\nwait 1\n' > "$work/play.txt"
for ads in preview none; do
  flag=""; [ $ads = preview ] && flag=--preview-ads
  expect 0 "" -- "$bin" --headless $flag --script "$work/play.txt" --dump "$work/ads-$ads.json"
done
grep -qs '"scene": "Scenes/Klondike/Select"' "$work/ads-preview.json" || { echo "FAIL: play did not open the difficulty screen"; fails=$((fails + 1)); }
grep -qs '"AdPreviewBanner/Banner"' "$work/ads-preview.json" || { echo "FAIL: --preview-ads shows no banner placeholder"; fails=$((fails + 1)); }
! grep -q '"AdPreviewBanner' "$work/ads-none.json" || { echo "FAIL: a banner placeholder without --preview-ads"; fails=$((fails + 1)); }

# Numbers that are not finite or out of range are usage errors naming the option.
for arg in "--dpi nan" "--dpi -nan" "--dpi inf" "--dpi 1e400" "--seconds nan" "--seconds -inf" "--seconds 1e99"; do
  read -r option value <<<"$arg"
  expect 2 "$option must be a number from 0 to" -- "$bin" --headless --scene Scenes/Gallery "$option" "$value"
done

# Script times past an hour of game time, each naming its line.
while IFS='|' read -r line message; do
  printf 'wait 0.1\n%s\n' "$line" > "$work/long.txt"
  expect 2 "script line 2: $message" -- "$bin" --headless --scene Scenes/Gallery --script "$work/long.txt"
done <<'CASES'
wait 1e9|'1e9' is more than 3600 seconds
wait 1e20|'1e20' is more than 3600 seconds
drag 10 10 500 500 1e9|'1e9' is more than 3600 seconds
wait nan|'nan' is not a number
wait -5|'-5' must not be negative
CASES

# Scripts that are not a readable file of at most 1 MiB.
head -c 1048577 /dev/zero | tr '\0' '#' > "$work/huge.txt"
expect 2 "cannot read script '$work': is a directory" -- "$bin" --headless --script "$work"
expect 2 "cannot read script '/dev/zero': larger than 1 MiB" -- "$bin" --headless --script /dev/zero
expect 2 "cannot read script '$work/huge.txt': larger than 1 MiB" -- "$bin" --headless --script "$work/huge.txt"
expect 2 "cannot read script '$work/none.txt': No such file or directory" -- "$bin" --headless --script "$work/none.txt"

# A dump or screenshot that cannot be written says what and why, and fails the run.
if [ -c /dev/full ]; then
  full="No space left on device"
  printf 'wait 0.1\ndump /dev/full\n' > "$work/dumpfull.txt"
  printf 'wait 0.1\nscreenshot /dev/full\n' > "$work/shotfull.txt"
  expect 1 "solitaire: cannot write dump to /dev/full: $full" -- "$bin" --headless --scene Scenes/Gallery --dump /dev/full
  expect 1 "solitaire: cannot write screenshot to /dev/full: $full" -- "$bin" --headless --scene Scenes/Gallery --screenshot /dev/full
  expect 1 "script line 2: cannot write dump to /dev/full: $full" -- "$bin" --headless --scene Scenes/Gallery --script "$work/dumpfull.txt"
  expect 1 "script line 2: cannot write screenshot to /dev/full: $full" -- "$bin" --headless --scene Scenes/Gallery --script "$work/shotfull.txt"
fi
expect 1 "cannot write dump to $work/no/end.json: No such file or directory" -- "$bin" --headless --scene Scenes/Gallery --dump "$work/no/end.json"

# A scene nested far too deep is refused by name before it can exhaust the stack.
scenes=$(cd "$(dirname "$0")/../scenes" && pwd)
deep="Scenes/$(realpath --relative-to="$scenes" "$work")"
for depth in 1000 20000; do
  {
    printf '{"objects": ['
    printf '{"name": "L", "children": [%.0s' $(seq $((depth - 1)))
    printf '{"name": "L"}'
    printf ']}%.0s' $(seq $((depth - 1)))
    printf ']}'
  } > "$work/deep$depth.json"
  expect 1 "deep$depth.json: object 'L/L/" -- "$bin" --headless --scene "$deep/deep$depth"
  expect 1 "objects nested more than 64 deep" -- "$bin" --headless --scene "$deep/deep$depth"
done

# --solve prints the verdict, "moves: N" and that many moves, the nodes and the time, and
# exits 0 whatever the verdict. The script it writes for a won deal wins that game on its
# table when replayed: the dump ends with the clear dialog up. For each game and difficulty,
# the first seed the solver wins.
expect 2 "--solve needs --game Klondike, Pyramid or FreeCell" -- "$bin" --solve --mode easy --seed 1
expect 2 "--solve-script needs --solve" -- "$bin" --headless --solve-script "$work/won.txt"
report_ok() {  # report_ok FILE: the report's shape
  awk 'NR == 1 { ok = ($0 == "winnable" || $0 == "not winnable" || $0 == "unknown") }
       NR == 2 { ok = ok && sub(/^moves: /, "") && $0 ~ /^[0-9]+$/; n = $0 }
       NR > 2 && NR <= n + 2 { ok = ok && length($0) > 0 }
       NR == n + 3 { ok = ok && $0 ~ /^nodes: [0-9]+$/ }
       NR == n + 4 { ok = ok && $0 ~ /^time: [0-9]+\.[0-9]+ ms$/ }
       END { exit !(ok && NR == n + 4) }' "$1"
}
won_seed=""
for game in Klondike Pyramid; do
  for mode in easy hard; do
    seed=""
    for s in $(seq 1 10); do
      rm -f "$work/won.txt"
      "$bin" --solve --game $game --mode $mode --seed "$s" --solve-script "$work/won.txt" > "$work/report.txt" 2> "$work/err.txt"
      status=$?
      [ "$status" = 0 ] || { echo "FAIL: --solve $game $mode $s exited $status: $(cat "$work/err.txt")"; fails=$((fails + 1)); break; }
      report_ok "$work/report.txt" || { echo "FAIL: --solve $game $mode $s report:"; cat "$work/report.txt"; fails=$((fails + 1)); break; }
      if [ "$(head -1 "$work/report.txt")" = winnable ]; then seed=$s; break; fi
      [ ! -e "$work/won.txt" ] || { echo "FAIL: a script for $game $mode $s, which is not won"; fails=$((fails + 1)); }
    done
    [ -n "$seed" ] || { echo "FAIL: no won $game $mode deal among seeds 1 to 10"; fails=$((fails + 1)); continue; }
    won_seed="--game $game --mode $mode --seed $seed"
    expect 0 "" -- "$bin" --headless --scene Scenes/$game/Game --mode $mode --seed "$seed" --script "$work/won.txt" --dump "$work/won.json"
    python3 - "$work/won.json" <<'EOF' || { echo "FAIL: $game $mode seed $seed: the solved script does not clear the table"; fails=$((fails + 1)); }
import json, sys
d = json.load(open(sys.argv[1]))
assert d["objects"]["AlertCanvas/Modal"]["active"]
if "klondike" in d:
    assert d["klondike"]["isCleared"] and all(len(f) == 13 for f in d["klondike"]["suitCard"].values())
else:
    assert not any(d["pyramid"]["pyramidCard"])
EOF
  done
done
# Out of budget: unknown, still exit 0, and no script. A script that cannot be written fails.
rm -f "$work/won.txt"
expect 0 "no script written to $work/won.txt: the deal is unknown" -- "$bin" --solve --game Klondike --mode hard --seed 1 --budget 1 --solve-script "$work/won.txt"
[ ! -e "$work/won.txt" ] || { echo "FAIL: a script for an unknown deal"; fails=$((fails + 1)); }
[ -z "$won_seed" ] ||
  expect 1 "cannot write script to $work/no/won.txt: No such file or directory" -- "$bin" --solve $won_seed --solve-script "$work/no/won.txt"

# A house-ad banner pressed on the home screen: the dump names the link it opened.
server=$(dirname "$bin")/../../tools/housead_server/housead_server
if [ -x "$server" ]; then
  "$server" --port 0 > "$work/server.txt" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do
    grep -q '^serving' "$work/server.txt" && break
    sleep 0.1
  done
  endpoint=$(sed -n 's/^serving .* at //p' "$work/server.txt")
  printf 'wait 3\npress HouseAdBanner1\nwait 0.1\n' > "$work/ad.txt"
  expect 0 "" -- "$bin" --headless --house-ads "$endpoint" --script "$work/ad.txt" --dump "$work/ad.json"
  kill "$server_pid"
  wait "$server_pid" 2>/dev/null
  grep -A1 '"openedUrls"' "$work/ad.json" | grep -q '"https://example.com/games/' ||
    { echo "FAIL: the dump does not list the house ad's link"; fails=$((fails + 1)); }
fi
# What is kept between runs goes only where --data says: a headless run without it writes
# nothing (not in the XDG folder either); with it, a setting changed in one run is there in
# the next; a --data that cannot be a folder is a usage error.
mkdir -p "$work/xdg" "$work/home"
printf 'wait 0.5\npress MainCanvas/SoundButton\nwait 0.1\n' > "$work/mute.txt"
expect 0 "" -- env XDG_DATA_HOME="$work/xdg" HOME="$work/home" "$bin" --headless --script "$work/mute.txt"
[ -z "$(find "$work/xdg" "$work/home" -mindepth 1)" ] ||
  { echo "FAIL: a headless run without --data wrote $(find "$work/xdg" "$work/home" -type f)"; fails=$((fails + 1)); }
expect 0 "" -- "$bin" --headless --data "$work/kept" --script "$work/mute.txt"
expect 0 "" -- "$bin" --headless --data "$work/kept" --dump "$work/kept.json"
grep -A1 '"settings"' "$work/kept.json" | grep -q '"soundOn": false' ||
  { echo "FAIL: the sound setting of the run before is not kept in --data"; fails=$((fails + 1)); }
touch "$work/plain-file"
expect 2 "--data: cannot make the folder" -- "$bin" --headless --data "$work/plain-file/kept"
exit $fails
