#!/usr/bin/env bash
# The game as `cmake --install` lays it out: installed into a temporary prefix, the prefix
# moved elsewhere, and the installed game run headless from a third folder (a dealt table
# dumped, a screenshot written) on the data of its own prefix; the menu entry, the metadata,
# the icons and the manual validated as the desktop's tools read them.
#   install_test.sh BUILD_DIR APP_ID
set -u
build=$1 id=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset SOLITAIRE_DATA_DIR
fails=0
fail() {
  echo "FAIL: $*"
  fails=$((fails + 1))
}

cmake --install "$build" --prefix "$work/prefix" > "$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
# The prefix may move: the game finds its data from where it lies.
mv "$work/prefix" "$work/moved"
p=$work/moved
for f in bin/solitaire libexec/solitaire/solitaire-fetch share/solitaire/scenes/Home.json \
  share/solitaire/scenes/Templates/KlondikeCard.json share/solitaire/assets/sprites/cardfront.png \
  share/solitaire/assets/sounds/cardMove.wav share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/icons/hicolor/scalable/apps/$id.svg share/man/man6/solitaire.6.gz share/doc/solitaire/copyright; do
  [ -f "$p/$f" ] || fail "$f is not installed"
done

mkdir "$work/elsewhere" && cd "$work/elsewhere" || exit 1
"$p/bin/solitaire" --headless --scene Scenes/Klondike/Game --mode easy --seed 3 --seconds 1.5 \
  --dump table.json --screenshot table.png > run.log 2>&1 || fail "the installed game did not run: $(cat run.log)"
python3 - <<'PY' || fail "the installed game's table or screenshot is not what a deal shows"
import json, struct
d = json.load(open("table.json"))
assert d["scene"] == "Scenes/Klondike/Game", d["scene"]
k = d["klondike"]
assert len(k["deckCardBack"]) == 24 and [len(line) for line in k["lineCard"]] == [1, 2, 3, 4, 5, 6, 7], k
png = open("table.png", "rb").read()
assert png[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", png[16:24]) == (1080, 1920)
PY
for size in 48 128 256; do
  icon=$p/share/icons/hicolor/${size}x$size/apps/$id.png
  got=$(python3 -c 'import struct,sys; b=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", b[16:24]))' "$icon" 2> /dev/null)
  [ "$got" = "$size $size" ] || fail "the ${size} px icon is $got"
done

# It reads its own prefix's scenes, not the build's: one taken away is missing.
rm "$p/share/solitaire/scenes/Gallery.json"
out=$("$p/bin/solitaire" --headless --scene Scenes/Gallery 2>&1)
[ $? -eq 1 ] && grep -qF "$p/share/solitaire/scenes/Gallery.json: no such file" <<< "$out" ||
  fail "the installed game did not look in its prefix: $out"
# SOLITAIRE_DATA_DIR names another data folder.
out=$(SOLITAIRE_DATA_DIR="$work/other" "$p/bin/solitaire" --headless 2>&1)
grep -qF "$work/other/scenes/Home.json: no such file" <<< "$out" || fail "SOLITAIRE_DATA_DIR is not read: $out"

# The menu entry starts the installed command; the entry, the metadata and the manual pass
# their checkers with nothing to say.
desktop-file-validate "$p/share/applications/$id.desktop" || fail "desktop-file-validate refused the entry"
grep -qx "Exec=solitaire" "$p/share/applications/$id.desktop" || fail "the entry does not start solitaire"
grep -qx "Icon=$id" "$p/share/applications/$id.desktop" || fail "the entry's icon is not $id"
appstreamcli validate --no-net "$p/share/metainfo/$id.metainfo.xml" > appstream.log 2>&1 ||
  fail "appstreamcli refused the metadata: $(cat appstream.log)"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$p/share/man/man6/solitaire.6.gz" 2>&1 > man.txt)
[ -z "$warnings" ] || fail "man -l warns: $warnings"
grep -q -- "--headless" man.txt || fail "the manual does not describe the command line"

[ $fails -eq 0 ] && echo "installed, moved and run: all checks passed"
exit $((fails > 0))
