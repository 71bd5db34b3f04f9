#!/usr/bin/env bash
# The window's motion-to-pixels latency beside an event-driven SDL window's, measured in turn on
# one private Xvfb so that the machine's load falls on each alike: every round runs
# motion_probe once on each program (a dragged card on the dealt Klondike table of seed 3, in a
# 540 × 960 window at 160 dpi; event_window as it is), then the medians of each round's p50
# and p95 and their spread. Then the CPU of ten idle seconds (bench/idle_cpu.py) on the home
# screen and the dealt table of each game program, and on the home screen with its house-ad
# request out to a server that never answers (bench/held_server.py).
#
#   bench/latency_ab.sh [--rounds N] [--probe-rounds N] GAME [GAME...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
rounds=5 probeRounds=100
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --probe-rounds) probeRounds=$2; shift 2 ;;
    -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "latency_ab.sh: name the game programs to compare (try --help)" >&2; exit 2; }
bin="${BENCH_BIN:-$here/../build-bench/bench}"
[ -x "$bin/motion_probe" ] || bin="$here/../build/bench"
[ -x "$bin/motion_probe" ] && [ -x "$bin/event_window" ] || { echo "latency_ab.sh: no motion_probe (set BENCH_BIN=dir)" >&2; exit 1; }

# shellcheck source=bench/private_display.sh
. "$here/private_display.sh"

table=(--size 540x960 --dpi 160 --scene Scenes/Klondike/Game --seed 3)
for round in $(seq "$rounds"); do
  for program in "$bin/event_window" "$@"; do
    args=()
    [ "$(basename "$program")" = event_window ] || args=("${table[@]}")
    line=$("$bin/motion_probe" --rounds "$probeRounds" -- "$program" "${args[@]}" 2> /dev/null || true)
    echo "$program $line $(cut -d' ' -f1 /proc/loadavg)" >> "$results"
    echo "round $round: $program: $line"
  done
done
python3 - "$results" << 'PY'
import re, statistics, sys
runs = {}
for line in open(sys.argv[1]):
    name = line.split()[0]
    m = re.search(r"p50=([\d.]+) p95=([\d.]+) max=([\d.]+)", line)
    if m: runs.setdefault(name, []).append(tuple(map(float, m.groups())) + (float(line.split()[-1]),))
for name, r in runs.items():
    p50 = [x[0] for x in r]; p95 = [x[1] for x in r]; mx = [x[2] for x in r]; load = [x[3] for x in r]
    print(f"{name}: motion to pixels p50 {statistics.median(p50):.2f} ms, p95 {statistics.median(p95):.2f} ms "
          f"({min(p95):.2f}-{max(p95):.2f}), worst {max(mx):.2f} ms, {len(r)} rounds, load {min(load)}-{max(load)}")
PY
held=$(mktemp)
python3 "$here/held_server.py" > "$held" &
server=$!
trap 'kill $server 2> /dev/null || true; kill $xvfb 2> /dev/null || true; rm -rf "$sandbox" "$results" "$held"' EXIT
for _ in $(seq 100); do [ -s "$held" ] && break; sleep 0.05; done
commands=()
for program in "$@"; do
  commands+=("$program --size 540x960" "$program ${table[*]}"
             "$program --size 540x960 --house-ads http://127.0.0.1:$(cat "$held")/sp/ad_system/link.php")
done
python3 "$here/idle_cpu.py" --rounds "$rounds" "${commands[@]}" | grep median
