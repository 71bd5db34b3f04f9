#!/usr/bin/env bash
# The browser tests: builds the page (web/build.sh), runs the engine's and the game's suites
# as the browser's compiler built them (under node), then plays the page in Debian's
# chromium, headless, on an emulated phone and tablet, served on 127.0.0.1. Exits non-zero
# when a test fails. Screenshots of every step land in tests/web/screenshots/.
#
#   tests/web/run.sh              build the page, install what is missing, run the tests
#   tests/web/run.sh --no-build   test the page already in build-web/site (the page alone)
#   tests/web/run.sh --debug      build and test the checked page (sanitizers, assertions)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build=1 variant=""
for arg in "$@"; do
  case "$arg" in
    --no-build) build="" ;;
    --debug) variant="--debug" ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) echo "run.sh: unknown option '$arg' (try --help)" >&2; exit 2 ;;
  esac
done

need=()
command -v chromium > /dev/null || need+=(chromium)
command -v node > /dev/null || need+=(nodejs)
command -v npm > /dev/null || need+=(npm)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
if [ ! -d "$here/node_modules/playwright-core" ] || [ "$here/package-lock.json" -nt "$here/node_modules/.package-lock.json" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi

if [ -n "$build" ]; then
  "$root/web/build.sh" --install --suites $variant
fi
site="$root/build-web${variant:+-debug}/site"
[ -f "$site/index.html" ] || { echo "run.sh: no page in $site (build it with web/build.sh)" >&2; exit 1; }

status=0
# The suites only as this run built them: with --no-build there may be an old build of them.
suites="$root/build-web/tests/solitaire_tests.js"
if [ -n "$build" ]; then
  echo "== the engine's and the game's suites, built by emscripten, under node"
  # Every suite runs as on the desktop: a seed draws the same games with the page's library.
  # They run in shards, one node a core (at most four), the tests dealt out in turn, so that
  # the long ones of a suite (its random play in each difficulty) go to different shards.
  # (GoogleTest's own sharding reads the environment, which node does not hand to the module.)
  cd "$root/build-web/tests"
  shards=$(nproc)
  [ "$shards" -gt 4 ] && shards=4
  mapfile -t filters < <(node --no-experimental-fetch "$suites" --gtest_list_tests | awk -v n="$shards" '
    /^[^ ]/ { suite = ($1 ~ /\.$/) ? $1 : ""; next }
    /^  / && suite != "" { s = tests++ % n; filter[s] = filter[s] (filter[s] == "" ? "" : ":") suite $1 }
    END { for (s = 0; s < n; s++) if (filter[s] != "") print filter[s] }')
  logs=() pids=()
  for filter in "${filters[@]}"; do
    log=$(mktemp)
    logs+=("$log")
    node --no-experimental-fetch "$suites" --gtest_brief=1 "--gtest_filter=$filter" > "$log" 2>&1 &
    pids+=($!)
  done
  [ ${#pids[@]} -gt 0 ] || { echo "run.sh: the suites list no tests" >&2; status=1; }
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || status=1
    cat "${logs[$i]}"
    rm -f "${logs[$i]}"
  done
  cd "$here"
fi
echo "== the page in chromium"
cd "$here"
SOLITAIRE_SITE="$site" node --test *.test.js || status=1
exit $status
