#!/usr/bin/env bash
# Builds the browser page: the root build configured with emscripten's toolchain, whose
# `page` target links the game and packs build-web/site (the page, the module, the scenes,
# the generated art and sounds, DejaVu cut down, a manifest and icons). With --serve [PORT]
# it then serves the folder on the local network (default 8080), over http on PORT and over
# https on PORT + 1 with a self-signed certificate made on first use (build-web/https), whose
# fingerprint it prints: a phone keeps the page offline and installs it only over https.
#
#   web/build.sh                 build only
#   web/build.sh --serve 8080    build, then serve http://<this machine>:8080/ and https://…:8081/
#   web/build.sh --install       also install missing Debian packages (apt-get)
#   web/build.sh --debug         the checked page (sanitizers, assertions) in build-web-debug/site
#   web/build.sh --suites        also the engine's and game's test suites for node (build-web/tests)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
serve="" port=8080 install="" debug="" suites=""
while [ $# -gt 0 ]; do
  case "$1" in
    --serve) serve=1; if [ $# -gt 1 ] && [[ "$2" =~ ^[0-9]+$ ]]; then port="$2"; shift; fi ;;
    --install) install=1 ;;
    --debug) debug=1 ;;
    --suites) suites=1 ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) echo "build.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
  esac
  shift
done

# What the browser build needs beyond the desktop build's packages.
packages=(emscripten binaryen python3-fonttools python3-pil fonts-dejavu-core nlohmann-json3-dev cmake ninja-build openssl zopfli node-terser)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ -z "$install" ] && [ -z "${CI:-}" ]; then
    echo "build.sh: missing Debian packages: ${missing[*]} (run with --install, or apt-get install them)" >&2
    exit 1
  fi
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
"$root/scripts/install-deps"   # the desktop build's packages: the asset generators need them

# One configuration of the root build per page: build-web, and build-web-debug for the
# checked page. The suites always come from build-web: under the sanitizers a whole run
# outgrows the 2 GB a module may have.
configure() {  # configure DIR OPTIONS...
  local dir=$1
  shift
  mkdir -p "$dir"
  emcmake cmake -S "$root" -B "$dir" -G Ninja "$@" > "$dir/configure.log" 2>&1 || { cat "$dir/configure.log" >&2; exit 1; }
}
release="$root/build-web"
if [ -n "$debug" ]; then
  out="$root/build-web-debug"
  configure "$out" -DCMAKE_BUILD_TYPE=Debug -DSOLITAIRE_SANITIZE=ON
  cmake --build "$out" -j "${JOBS:-$(nproc)}" --target page
else
  out="$release"
fi
if [ -z "$debug" ] || [ -n "$suites" ]; then
  configure "$release" -DCMAKE_BUILD_TYPE=Release -DSOLITAIRE_SANITIZE=OFF
  targets=()
  [ -n "$debug" ] || targets+=(page)
  [ -z "$suites" ] || targets+=(solitaire_tests)
  cmake --build "$release" -j "${JOBS:-$(nproc)}" --target "${targets[@]}"
fi
site="$out/site"

# What a browser downloads: each file as it is sent, gzipped where the pack kept a .gz copy.
total=0
printf '%-24s %10s %10s\n' file bytes sent
for f in "$site"/*; do
  case "$f" in *.gz) continue ;; esac
  raw=$(stat -c %s "$f"); sent=$raw
  [ -f "$f.gz" ] && sent=$(stat -c %s "$f.gz")
  total=$((total + sent))
  printf '%-24s %10d %10d\n' "$(basename "$f")" "$raw" "$sent"
done
printf '%-24s %10s %10d\n' total "" "$total"
# About 645 KB now, the faces (both sets) 141 KB of it; a little room for new art.
budget=660000
if [ -z "$debug" ] && [ "$total" -gt "$budget" ]; then
  echo "build.sh: the page is $total bytes after gzip, over the budget of $budget" >&2
  exit 1
fi
echo "page: $site"

if [ -n "$serve" ]; then
  secure=$((port + 1))
  certs="$root/build-web/https"
  fingerprint=$("$root/web/cert.sh" "$certs")
  echo "== serving on ports $port (http) and $secure (https) (Ctrl-C stops)"
  for ip in $(hostname -I 2>/dev/null); do
    case "$ip" in *:*) ;; *) echo "   https://$ip:$secure/   http://$ip:$port/" ;; esac
  done
  echo "   https://localhost:$secure/   http://localhost:$port/"
  echo "   the https certificate is this machine's own; its SHA-256 fingerprint:"
  echo "   $fingerprint"
  echo "   (README: 'In a phone's browser' says how to trust it; over http a phone cannot play offline)"
  exec python3 "$root/web/serve.py" --port "$port" --https-port "$secure" --cert "$certs/cert.pem" \
    --key "$certs/key.pem" --bind 0.0.0.0 "$site"
fi
