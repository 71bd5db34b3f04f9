#!/usr/bin/env python3
"""Puts the page's folder together: the page, the module, the icons, and the packed folder the
game reads (/scenes, /assets/sprites, /assets/sounds, /fonts). The build runs it after each
link (web/CMakeLists.txt); it needs Debian's python, which has fontTools and PIL.

  pack.py --scenes DIR --assets DIR --module DIR --page DIR --packager FILE --work DIR --site DIR
"""
import argparse
import json
import os
import shutil
import subprocess
import sys

from PIL import Image

FONTS = "/usr/share/fonts/truetype/dejavu"
# DejaVu Sans cut down to the characters a card table writes (Latin, punctuation, arrows,
# suits and symbols) and without hinting, which a canvas drawn at device resolution ignores.
FACES = ["DejaVuSans", "DejaVuSans-Bold"]
UNICODES = "U+0020-007E,U+00A0-017F,U+2010-206F,U+20AC,U+2190-21FF,U+2212,U+25A0-25FF,U+2600-26FF,U+2700-27BF"
# The page's own icons, cut from their atlas; the game never draws them.
ICON_SET = "icons"
ICONS_NEEDED = ["icon192", "icon512"]


def subset_fonts(work):
    """The cut-down faces, made once: their source is the system's font."""
    out = os.path.join(work, "fonts")
    os.makedirs(out, exist_ok=True)
    for face in FACES:
        source = os.path.join(FONTS, face + ".ttf")
        target = os.path.join(out, face + ".ttf")
        if os.path.exists(target) and os.path.getmtime(target) >= os.path.getmtime(source):
            continue
        subprocess.run([sys.executable, "-m", "fontTools.subset", source, "--unicodes=" + UNICODES,
                        "--layout-features=*", "--no-hinting", "--desubroutinize", "--output-file=" + target + ".new"],
                       check=True, stderr=subprocess.DEVNULL)
        os.replace(target + ".new", target)
    return out


def stage(args, fonts):
    folder = os.path.join(args.work, "stage")
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(args.scenes, os.path.join(folder, "scenes"))
    sprites = os.path.join(folder, "assets", "sprites")
    os.makedirs(sprites)
    for name in sorted(os.listdir(os.path.join(args.assets, "sprites"))):
        # The smaller densities (set@75.png, set@50.png) are the desktop's; the page draws the full set.
        if os.path.splitext(name)[0] != ICON_SET and "@" not in name and name.endswith((".png", ".json")):
            shutil.copy(os.path.join(args.assets, "sprites", name), sprites)
    sounds = os.path.join(folder, "assets", "sounds")
    os.makedirs(sounds)
    for name in sorted(os.listdir(os.path.join(args.assets, "sounds"))):
        if name.endswith(".wav"):
            shutil.copy(os.path.join(args.assets, "sounds", name), sounds)
    shutil.copytree(fonts, os.path.join(folder, "fonts"))
    return folder


def icons(assets, site):
    atlas = json.load(open(os.path.join(assets, "sprites", ICON_SET + ".json")))
    sheet = Image.open(os.path.join(assets, "sprites", ICON_SET + ".png"))
    for s in atlas["sprites"]:
        box = (s["x"], s["y"], s["x"] + s["w"], s["y"] + s["h"])
        sheet.crop(box).save(os.path.join(site, s["name"] + ".png"), optimize=True)
    missing = [i for i in ICONS_NEEDED if not os.path.exists(os.path.join(site, i + ".png"))]
    if missing:
        sys.exit("pack.py: the icon set has no " + ", ".join(missing))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ["scenes", "assets", "module", "page", "packager", "work", "site"]:
        parser.add_argument("--" + option, required=True)
    args = parser.parse_args()

    folder = stage(args, subset_fonts(args.work))
    # Made beside the site and swapped in whole, so a server never hands out half a page.
    new = args.site + ".new"
    shutil.rmtree(new, ignore_errors=True)
    os.makedirs(new)
    packed = subprocess.run([sys.executable, args.packager, os.path.join(new, "solitaire.data"), "--preload",
                             folder + "@/", "--js-output=" + os.path.join(new, "solitaire-data.js")],
                            stderr=subprocess.PIPE, text=True)
    for line in packed.stderr.splitlines():
        if line and "FORCE_FILESYSTEM" not in line:
            print(line, file=sys.stderr)
    if packed.returncode != 0:
        sys.exit(packed.returncode)
    for name in ["solitaire.js", "solitaire.wasm"]:
        shutil.copy(os.path.join(args.module, name), new)
    for name in ["index.html", "manifest.webmanifest"]:
        shutil.copy(os.path.join(args.page, name), new)
    icons(args.assets, new)
    shutil.rmtree(args.site, ignore_errors=True)
    os.replace(new, args.site)


if __name__ == "__main__":
    main()
