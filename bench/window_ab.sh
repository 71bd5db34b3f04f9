#!/usr/bin/env bash
# Two or more builds of the window measured in turn, so that the machine's load falls on each
# alike: every round runs each program once under window_probe (first painted frame) and once
# under GNU time (peak memory over two seconds of the home screen), then the medians.
#
#   bench/window_ab.sh [--rounds N] [--no-curl] PROGRAM...
#
# A PROGRAM named empty_window is run as the floor (its seconds given plainly). --no-curl runs
# every program in a private mount namespace where libcurl cannot be loaded (root only): the
# window as it is once the house ads are fetched outside its process.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
rounds=10 nocurl=""
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --no-curl) nocurl=1; shift ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "window_ab.sh: name the programs to compare (try --help)" >&2; exit 2; }
probe="${PROBE:-$here/../build-bench/bench/window_probe}"
[ -x "$probe" ] || probe="$(dirname "$(command -v window_probe || echo /nonexistent)")/window_probe"
[ -x "$probe" ] || { echo "window_ab.sh: no window_probe (set PROBE=path)" >&2; exit 1; }

if [ -n "$nocurl" ] && [ -z "${WINDOW_AB_INSIDE:-}" ]; then
  exec unshare -m --propagation private env WINDOW_AB_INSIDE=1 PROBE="$probe" "$0" --rounds "$rounds" --no-curl "$@"
fi
if [ -n "${WINDOW_AB_INSIDE:-}" ]; then
  for lib in /usr/lib/*/libcurl.so.4 /usr/lib/*/libcurl-gnutls.so.4; do
    [ -e "$lib" ] && mount --bind /dev/null "$(readlink -f "$lib")"
  done
fi

# shellcheck source=bench/private_display.sh
. "$here/private_display.sh"

two_seconds() { if [ "$(basename "$1")" = empty_window ]; then echo 2; else echo --seconds 2; fi; }
for program in "$@"; do "$probe" --settle 1 -- "$program" > /dev/null 2>&1 || true; done  # warm the caches
for round in $(seq "$rounds"); do
  for program in "$@"; do
    painted=$("$probe" --settle 2 -- "$program" 2> /dev/null | sed -n 's/.*paint_ms=\([0-9.]*\).*/\1/p')
    # shellcheck disable=SC2046
    peak=$(/usr/bin/time -f %M "$program" $(two_seconds "$program") 2>&1 > /dev/null | tail -1)
    load=$(cut -d' ' -f1 /proc/loadavg)
    echo "$program ${painted:-nan} $peak $load" >> "$results"
    echo "round $round: $program painted ${painted:-?} ms, peak $peak KiB, load $load"
  done
done
python3 - "$results" << 'EOF'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    name, painted, peak, load = line.split()
    runs.setdefault(name, []).append((float(painted), float(peak), float(load)))
for name, r in runs.items():
    painted = [p for p, _, _ in r if p == p]
    print(f"{name}: first painted frame {statistics.median(painted):.1f} ms (best {min(painted):.1f}), "
          f"peak {statistics.median(k for _, k, _ in r) / 1000:.1f} MB, load {min(l for *_, l in r)}-{max(l for *_, l in r)}, {len(r)} runs")
EOF
