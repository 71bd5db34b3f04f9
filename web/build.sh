#!/usr/bin/env bash
# Builds the browser page into build-web/site: the game compiled with emscripten, the
# generated art and sounds, the scenes and the DejaVu font packed beside it, a manifest and
# icons. With --serve [PORT] it then serves the folder on the local network (default 8080).
#
#   web/build.sh                 build only
#   web/build.sh --serve 8080    build, then serve http://<this machine>:8080/
#   web/build.sh --install       also install missing Debian packages (apt-get)
#   web/build.sh --debug         the checked page (sanitizers, assertions) in build-web/site-debug
#   web/build.sh --suites        also the engine's and game's test suites for node (build-web/suites)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build-web"
site="$out/site"
serve="" port=8080 install="" debug="" suites=""
while [ $# -gt 0 ]; do
  case "$1" in
    --serve) serve=1; if [ $# -gt 1 ] && [[ "$2" =~ ^[0-9]+$ ]]; then port="$2"; shift; fi ;;
    --install) install=1 ;;
    --debug) debug=1 ;;
    --suites) suites=1 ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) echo "build.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
  esac
  shift
done

# What the browser build needs beyond the desktop build's packages.
packages=(emscripten python3-fonttools python3-pil fonts-dejavu-core nlohmann-json3-dev cmake ninja-build)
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

# Emscripten's JavaScript tools want Debian's node modules (acorn), whichever node runs them.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
py=/usr/bin/python3  # Debian's python, which has fontTools and PIL
jobs=$(nproc)

mkdir -p "$out"
echo "== art and sounds (native generators)"
cmake -S "$root" -B "$out/host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSOLITAIRE_TESTS=OFF > "$out/host-configure.log" 2>&1 \
  || { cat "$out/host-configure.log" >&2; exit 1; }
cmake --build "$out/host" --target game_assets -j "$jobs"
assets="$out/host/assets"

echo "== packed folder"
stage="$out/stage"
rm -rf "$stage"
mkdir -p "$stage/assets/sprites" "$stage/assets/sounds" "$stage/fonts"
cp -r "$root/scenes" "$stage/scenes"
for f in "$assets"/sprites/*.png "$assets"/sprites/*.json; do
  case "$(basename "$f")" in icons.*) continue ;; esac  # the icons are the page's, not the game's
  cp "$f" "$stage/assets/sprites/"
done
cp "$assets"/sounds/*.wav "$stage/assets/sounds/"
# DejaVu Sans cut down to the characters a card table writes (Latin, punctuation, arrows,
# suits and symbols) and without hinting, which a canvas drawn at device resolution ignores.
for face in DejaVuSans DejaVuSans-Bold; do
  "$py" -m fontTools.subset "/usr/share/fonts/truetype/dejavu/$face.ttf" \
    --unicodes="U+0020-007E,U+00A0-017F,U+2010-206F,U+20AC,U+2190-21FF,U+2212,U+25A0-25FF,U+2600-26FF,U+2700-27BF" \
    --layout-features='*' --no-hinting --desubroutinize --output-file="$stage/fonts/$face.ttf" 2> /dev/null
done

echo "== WebAssembly"
wasm="$out/wasm"
if [ -n "$debug" ]; then
  wasm="$out/wasm-debug"
  site="$out/site-debug"
  wasm_options=(-DCMAKE_BUILD_TYPE=Debug -DSOLITAIRE_WEB_CHECKS=ON)
else
  wasm_options=(-DCMAKE_BUILD_TYPE=Release -DSOLITAIRE_WEB_CHECKS=OFF)
fi
emcmake cmake -S "$root/web" -B "$wasm" -G Ninja "${wasm_options[@]}" > "$out/wasm-configure.log" 2>&1 \
  || { cat "$out/wasm-configure.log" >&2; exit 1; }
cmake --build "$wasm" -j "$jobs"
if [ -n "$suites" ]; then
  emcmake cmake -S "$root/web" -B "$out/suites" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSOLITAIRE_WEB_SUITES=ON \
    -DSOLITAIRE_TEST_ASSETS="$assets" > "$out/suites-configure.log" 2>&1 \
    || { cat "$out/suites-configure.log" >&2; exit 1; }
  cmake --build "$out/suites" --target solitaire_suites -j "$jobs"
fi

echo "== page"
rm -rf "$site.new"
mkdir -p "$site.new"
"$py" /usr/share/emscripten/tools/file_packager.py "$site.new/solitaire.data" --preload "$stage@/" \
  --js-output="$site.new/solitaire-data.js" 2>&1 | { grep -v -e FORCE_FILESYSTEM -e '^$' || true; } >&2
cp "$wasm/solitaire.js" "$wasm/solitaire.wasm" "$site.new/"
cp "$root/web/index.html" "$root/web/manifest.webmanifest" "$site.new/"
"$py" - "$assets/sprites/icons.json" "$assets/sprites/icons.png" "$site.new" <<'EOF'
import json, sys
from PIL import Image
atlas = json.load(open(sys.argv[1]))
sheet = Image.open(sys.argv[2])
for s in atlas["sprites"]:
    sheet.crop((s["x"], s["y"], s["x"] + s["w"], s["y"] + s["h"])).save(f"{sys.argv[3]}/{s['name']}.png", optimize=True)
EOF
for icon in icon192 icon512; do
  [ -f "$site.new/$icon.png" ] || { echo "build.sh: the icon set has no '$icon'" >&2; exit 1; }
done
rm -rf "$site"
mv "$site.new" "$site"

total=0
printf '%-24s %10s %10s\n' file bytes gzip-9
for f in "$site"/*; do
  raw=$(stat -c %s "$f"); gz=$(gzip -9c "$f" | wc -c); total=$((total + gz))
  printf '%-24s %10d %10d\n' "$(basename "$f")" "$raw" "$gz"
done
printf '%-24s %10s %10d\n' total "" "$total"
budget=$((2 * 1024 * 1024))
if [ -z "$debug" ] && [ "$total" -gt "$budget" ]; then
  echo "build.sh: the page is $total bytes after gzip, over the budget of $budget" >&2
  exit 1
fi
echo "page: $site"

if [ -n "$serve" ]; then
  echo "== serving on port $port (Ctrl-C stops)"
  for ip in $(hostname -I 2>/dev/null); do
    case "$ip" in *:*) ;; *) echo "   http://$ip:$port/" ;; esac
  done
  echo "   http://localhost:$port/"
  exec "$py" "$root/web/serve.py" --port "$port" --bind 0.0.0.0 "$site"
fi
