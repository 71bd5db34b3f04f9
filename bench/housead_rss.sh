#!/usr/bin/env bash
# The game's peak memory against house-ad lists of hostile pictures: the headless game on
# the home screen (one house-ad slot) asks our house-ad server on loopback for a list of
# one picture, for every picture housead_bench writes, and GNU time reads the peak resident
# set of each run. Prints one line per picture and the rise of the worst over the benign
# banners'.
#
#   bench/housead_rss.sh [BUILD]      (default build-bench)
# HOUSEAD_BENCH=path/to/housead_bench takes the pictures from another build's program (to
# measure a build without it, an older one for instance).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
game="$build/src/app/solitaire"
writer="${HOUSEAD_BENCH:-$build/bench/housead_bench}"
for tool in "$game" "$build/tools/housead_server/housead_server" "$writer" /usr/bin/time; do
  [ -x "$tool" ] || { echo "housead_rss: missing $tool (build it first; GNU time is the 'time' package)" >&2; exit 1; }
done
work="$(mktemp -d)"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
"$writer" --write "$work" >/dev/null

# Serves one list file of a folder on a free port; sets $url.
serve() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  "$build/tools/housead_server/housead_server" --root "$1" --list "$2" --port 0 >"$work/server.out" 2>&1 &
  server_pid=$!
  for _ in $(seq 200); do grep -q "^serving" "$work/server.out" && break; sleep 0.01; done
  url="$(sed -n 's/^serving .* at \(http[^ ]*\)$/\1/p' "$work/server.out")"
  [ -n "$url" ] || { echo "housead_rss: the server did not start: $(cat "$work/server.out")" >&2; exit 1; }
}

# Sets $kib to the peak RSS (KiB) of the median of three runs, $logline to the last run's log.
peak() {
  local runs=()
  for _ in 1 2 3; do
    /usr/bin/time -f "%M" -o "$work/time.out" "$game" --headless --scene Scenes/Home --seconds 2 \
      --house-ads "$url" --dump "$work/dump.json" >/dev/null 2>&1
    runs+=("$(tail -1 "$work/time.out")")
  done
  kib="$(printf '%s\n' "${runs[@]}" | sort -n | sed -n 2p)"
  logline="$(python3 -c 'import json,sys; print("; ".join(json.load(open(sys.argv[1]))["log"]) or "(nothing logged)")' "$work/dump.json")"
}

printf '%-22s %10s  %s\n' "picture" "peak RSS" "log"
benign=0 worst=0
for folder in benign bombs limit; do
  for list in "$work/$folder"/*.txt; do
    name="$(basename "$list" .txt)"
    [ "$name" = link ] && continue
    serve "$work/$folder" "$(basename "$list")"
    peak
    printf '%-22s %7.1f MiB  %s\n' "$folder/$name" "$(echo "$kib / 1024" | bc -l)" "${logline:0:150}"
    if [ "$folder" = benign ]; then [ "$kib" -gt "$benign" ] && benign=$kib; else [ "$kib" -gt "$worst" ] && worst=$kib; fi
  done
done
printf 'worst hostile picture: %.1f MiB, benign banner: %.1f MiB, rise %.1f MiB (limit 64)\n' \
  "$(echo "$worst / 1024" | bc -l)" "$(echo "$benign / 1024" | bc -l)" "$(echo "($worst - $benign) / 1024" | bc -l)"
