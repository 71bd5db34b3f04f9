#!/usr/bin/env bash
# The page's figures beside their targets: its size as sent, and its first frames on an
# emulated slow phone (first visit, second visit, no network). Builds the page first
# (web/build.sh) unless --no-build; results in OUT/page.json.
#
#   bench/page_bench.sh [--quick] [--no-build] [--out DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=7 build=1 out=$root/build-web/bench-results
while [ $# -gt 0 ]; do
  case $1 in
    --quick) runs=3 ;;
    --no-build) build="" ;;
    --out) out=$2; shift ;;
    -h|--help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "page_bench.sh: unknown option '$1'" >&2; exit 2 ;;
  esac
  shift
done
if [ -n "$build" ]; then
  "$root/web/build.sh" --install >&2
fi
web=$root/tests/web
[ -d "$web/node_modules/playwright-core" ] || (cd "$web" && npm ci --no-audit --no-fund --loglevel=error >&2)
mkdir -p "$out"
node "$web/page_bench.js" "$root/build-web/site" "$runs" --json "$out/page.json"
