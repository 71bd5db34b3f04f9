#!/usr/bin/env python3
"""Puts the page's folder together: the page, the module, the icons, the service worker and
the packed folder the game reads (/scenes, /assets/sprites, /assets/sounds, /fonts), with a
gzipped copy beside each file that gzip makes smaller. The packed folder comes in two parts:
what the home screen draws (solitaire.data, which the game starts with) and the rest
(solitaire-later.data, which the page downloads once the home screen is up). The build runs it after each link
(web/CMakeLists.txt); it needs Debian's python (fontTools, brotli, PIL), pngquant, cwebp,
lame and zopflipng, and minifies the loader with terser where node-terser is installed.

The page travels small: its pictures reduced to a palette (pngquant, held to a quality of
at least 90 of 100, or kept whole) and stored as lossless WebP, its sounds as MP3 (the
desktop keeps WAV), its fonts as WOFF2, its scenes and lists without their indentation.

  pack.py --scenes DIR --assets DIR --module DIR --page DIR --packager FILE --work DIR --site DIR
"""
import argparse
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

from PIL import Image

FONTS = "/usr/share/fonts/truetype/dejavu"
# DejaVu Sans cut down to the characters a card table writes (Latin, punctuation, arrows,
# shapes and the four suits) and without hinting, which a canvas drawn at device resolution
# ignores. Anything else falls back to the system's fonts.
FACES = ["DejaVuSans", "DejaVuSans-Bold"]
# Western Latin, dashes, quotes, the ellipsis, the main arrows and the suits: the game's own
# lines use only a few of these; the rest is for a house ad's title.
UNICODES = "U+0020-007E,U+00A0-00FF,U+2013-2014,U+2018-201E,U+2022,U+2026,U+20AC,U+2190-2193,U+2212,U+2264-2265,U+2660-2667"
# The page's own icons, cut from their atlas; the game never draws them.
ICON_SET = "icons"
ICONS_NEEDED = ["icon192", "icon512"]
TOOLS = {"pngquant": "pngquant", "cwebp": "webp", "lame": "lame", "zopflipng": "zopfli"}
# How much pngquant dithers each picture. The cards are flat inks on a faint gradient, where
# dithering only adds noise that lossless WebP then has to store (9 % of the faces' bytes,
# 30 % of the felt's); the felt's wide gradient, on the home screen's table pictures and the
# icons, shows rings without some.
DITHER = {"ui": 0.5, "icons": 0.5}
UNDITHERED = 0
# Already compressed: gzip would only add to them.
PACKED_TYPES = (".png", ".webp", ".mp3", ".woff2")


def require_tools():
    missing = [package for tool, package in TOOLS.items() if not shutil.which(tool)]
    if missing:
        sys.exit("pack.py: install the Debian packages " + " ".join(missing) + " (scripts/install-deps does)")


def quantised_png(source, target, dither):
    """The picture on a palette of at most 256 colours, or the picture itself where a palette
    would fall below the quality bound (pngquant's exit 99)."""
    done = subprocess.run(["pngquant", "--quality=90-100", f"--floyd={dither}", "--speed", "1", "--strip", "--force",
                           "--output", target, source], stderr=subprocess.PIPE, text=True)
    if done.returncode == 99:
        shutil.copy(source, target)
    elif done.returncode != 0:
        sys.exit(f"pack.py: pngquant could not read {source}: {done.stderr.strip()}")


def webp_picture(source, target, work):
    """A sprite sheet as the page ships it: on a palette, as lossless WebP."""
    palette = os.path.join(work, os.path.basename(source) + ".palette.png")
    base = os.path.splitext(os.path.basename(source))[0]
    quantised_png(source, palette, DITHER.get(base, UNDITHERED))
    subprocess.run(["cwebp", "-quiet", "-lossless", "-z", "9", palette, "-o", target], check=True)
    os.remove(palette)


def mp3_clip(source, target):
    subprocess.run(["lame", "--quiet", "--noreplaygain", "-V", "3", source, target], check=True)


def woff2_font(source, target):
    from fontTools.ttLib import TTFont
    font = TTFont(source)
    font.flavor = "woff2"
    font.save(target)


def subset_fonts(work):
    """The cut-down faces, made once: their source is the system's font."""
    out = os.path.join(work, "fonts")
    os.makedirs(out, exist_ok=True)
    for face in FACES:
        source = os.path.join(FONTS, face + ".ttf")
        target = os.path.join(out, face + ".ttf")
        if os.path.exists(target) and os.path.getmtime(target) >= max(os.path.getmtime(source), os.path.getmtime(__file__)):
            continue
        subprocess.run([sys.executable, "-m", "fontTools.subset", source, "--unicodes=" + UNICODES,
                        "--layout-features=*", "--no-hinting", "--desubroutinize", "--output-file=" + target + ".new"],
                       check=True, stderr=subprocess.DEVNULL)
        os.replace(target + ".new", target)
    return out


def cached(make, source, target):
    """make(source, target) unless target is newer than source and this script: the art
    changes seldom, and the palette search takes seconds."""
    newest = max(os.path.getmtime(source), os.path.getmtime(__file__))
    if not (os.path.exists(target) and os.path.getmtime(target) >= newest):
        make(source, target + ".new")
        os.replace(target + ".new", target)
    return target


def compact_json(source, target):
    """A JSON file without the indentation and spaces kept for people reading it (a tenth of
    the packed data's gzipped bytes); other files as they are."""
    if not source.endswith(".json"):
        return shutil.copy2(source, target)
    with open(source, encoding="utf-8") as f:
        text = f.read()
    try:
        value = json.loads(text)
    except ValueError:
        return shutil.copy2(source, target)  # the game's own reader reports the fault, as on the desktop
    with open(target, "w", encoding="utf-8") as f:
        json.dump(value, f, ensure_ascii=False, separators=(",", ":"))
    return target


def stage(args, fonts):
    """The folder the game reads, under the game's names but with each picture, sound and font
    in the page's format beside the JSON that describes it (library_web.js reads them)."""
    packed = os.path.join(args.work, "packed")
    os.makedirs(packed, exist_ok=True)
    folder = os.path.join(args.work, "stage")
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(args.scenes, os.path.join(folder, "scenes"), copy_function=compact_json)
    sprites = os.path.join(folder, "assets", "sprites")
    os.makedirs(sprites)
    for name in sorted(os.listdir(os.path.join(args.assets, "sprites"))):
        base, ext = os.path.splitext(name)
        source = os.path.join(args.assets, "sprites", name)
        # The smaller densities (set@75.png, set@50.png) are the desktop's; the page draws the full set.
        if base == ICON_SET or "@" in name:
            continue
        if ext == ".json":
            compact_json(source, os.path.join(sprites, name))
        elif ext == ".png":
            shutil.copy(cached(lambda s, t: webp_picture(s, t, packed), source, os.path.join(packed, base + ".webp")),
                        sprites)
    sounds = os.path.join(folder, "assets", "sounds")
    os.makedirs(sounds)
    for name in sorted(os.listdir(os.path.join(args.assets, "sounds"))):
        base, ext = os.path.splitext(name)
        if ext == ".wav":
            shutil.copy(cached(mp3_clip, os.path.join(args.assets, "sounds", name), os.path.join(packed, base + ".mp3")),
                        sounds)
    os.makedirs(os.path.join(folder, "fonts"))
    for name in sorted(os.listdir(fonts)):
        base, ext = os.path.splitext(name)
        if ext == ".ttf":
            shutil.copy(cached(woff2_font, os.path.join(fonts, name), os.path.join(packed, base + ".woff2")),
                        os.path.join(folder, "fonts"))
    return folder


def referenced_sets(text, sprites):
    """The sprite sets a scene file names ("set/name"), of those in the folder."""
    return {s for s in re.findall(r'"([A-Za-z0-9_]+)/[A-Za-z0-9_]+"', text)
            if os.path.exists(os.path.join(sprites, s + ".json"))}


def home_files(folder):
    """The packed files the home screen needs (paths under `folder`): its scene, the templates
    that draw only from its sets, its sets' lists and sheets, the clips it names and the
    fonts. A player opens the other screens only after this one is up."""
    sprites = os.path.join(folder, "assets", "sprites")
    home = open(os.path.join(folder, "scenes", "Home.json")).read()
    sets = referenced_sets(home, sprites)
    files = {"scenes/Home.json"}
    templates = os.path.join(folder, "scenes", "Templates")
    for name in sorted(os.listdir(templates)):
        if referenced_sets(open(os.path.join(templates, name)).read(), sprites) <= sets:
            files.add("scenes/Templates/" + name)
    for name in os.listdir(sprites):
        if os.path.splitext(name)[0] in sets:
            files.add("assets/sprites/" + name)
    for name in os.listdir(os.path.join(folder, "assets", "sounds")):
        if re.search(r':\s*"' + re.escape(os.path.splitext(name)[0]) + '"', home):
            files.add("assets/sounds/" + name)
    files.update("fonts/" + name for name in os.listdir(os.path.join(folder, "fonts")))
    return files


def split_later(folder, work):
    """Moves every file the home screen does not need out of `folder` into a folder of its
    own, which it returns."""
    later = os.path.join(work, "stage-later")
    shutil.rmtree(later, ignore_errors=True)
    home = home_files(folder)
    for top, _, names in os.walk(folder):
        for name in names:
            relative = os.path.relpath(os.path.join(top, name), folder)
            if relative not in home:
                os.makedirs(os.path.join(later, os.path.dirname(relative)), exist_ok=True)
                shutil.move(os.path.join(folder, relative), os.path.join(later, relative))
    return later


def later_package(later, target):
    """The later files one after another in one file, and where each lies in it: {"url",
    "size", "files": [[path, start, end], ...]} for the page (library_web.js writes them
    into the packed folder)."""
    files, at = [], 0
    with open(target, "wb") as out:
        for top, dirs, names in os.walk(later):
            dirs.sort()
            for name in sorted(names):
                with open(os.path.join(top, name), "rb") as f:
                    data = f.read()
                out.write(data)
                files.append(["/" + os.path.relpath(os.path.join(top, name), later), at, at + len(data)])
                at += len(data)
    return {"url": os.path.basename(target), "size": at, "files": files}


def icons(assets, site, work):
    atlas = json.load(open(os.path.join(assets, "sprites", ICON_SET + ".json")))
    sheet = Image.open(os.path.join(assets, "sprites", ICON_SET + ".png"))
    for s in atlas["sprites"]:
        box = (s["x"], s["y"], s["x"] + s["w"], s["y"] + s["h"])
        whole = os.path.join(work, s["name"] + ".whole.png")
        sheet.crop(box).save(whole)
        palette = os.path.join(work, s["name"] + ".palette.png")
        quantised_png(whole, palette, DITHER.get(ICON_SET, UNDITHERED))
        # zopfli's deflate of the same pixels: about 7 % smaller, the same PNG to any reader.
        subprocess.run(["zopflipng", "-y", palette, os.path.join(site, s["name"] + ".png")],
                       check=True, stdout=subprocess.DEVNULL)
        os.remove(whole)
        os.remove(palette)
    missing = [i for i in ICONS_NEEDED if not os.path.exists(os.path.join(site, i + ".png"))]
    if missing:
        sys.exit("pack.py: the icon set has no " + ", ".join(missing))


def service_worker(page, site):
    """sw.js for the files in `site`: each with the SHA-256 of its bytes, and the build's
    version a hash of that list."""
    files = {}
    for name in sorted(os.listdir(site)):
        with open(os.path.join(site, name), "rb") as f:
            files[name] = hashlib.sha256(f.read()).hexdigest()
    build = hashlib.sha256(json.dumps(files, sort_keys=True).encode()).hexdigest()[:16]
    text = open(os.path.join(page, "sw.js")).read()
    text = text.replace("'@BUILD@'", json.dumps(build)).replace("@FILES@", json.dumps(files, indent=1))
    with open(os.path.join(site, "sw.js"), "w") as f:
        f.write(text)


def first_files(scenes, data_loader):
    """Where in the packed data the sheets the home screen draws and the fonts lie ({"sheets":
    {path: [start, end]}, "fonts": {...}}), so the page can start decoding them as soon as the
    data arrives, while the module still compiles."""
    home = open(os.path.join(scenes, "Home.json")).read()
    sets = set(re.findall(r'"([A-Za-z0-9_]+)/[A-Za-z0-9_]+"', home))
    found = re.search(r"loadPackage\((\{.*\})\);", open(data_loader).read(), re.S)
    if not found:
        sys.exit("pack.py: the packager's loader has no file list")
    first = {"sheets": {}, "fonts": {}}
    for f in json.loads(found.group(1))["files"]:
        folder, name = os.path.split(f["filename"])
        base, ext = os.path.splitext(name)
        if folder == "/assets/sprites" and ext == ".webp" and base in sets:
            first["sheets"][f["filename"]] = [f["start"], f["end"]]
        elif folder == "/fonts" and ext == ".woff2":
            first["fonts"][f["filename"]] = [f["start"], f["end"]]
    return first


def page(source, site, first, later, helper):
    """index.html with where the first files lie, the later files' list and the source of
    its helper thread."""
    text = open(source).read()
    for mark in ["@FIRST@", "@LATER@", "@HELPER@"]:
        if mark not in text:
            sys.exit("pack.py: " + source + " has no place for " + mark)
    # (In a script, "</" would end it early.)
    helper_text = json.dumps(open(helper).read()).replace("</", "<\\/")
    with open(os.path.join(site, "index.html"), "w") as f:
        f.write(text.replace("@FIRST@", json.dumps(first, sort_keys=True)).replace("@LATER@", json.dumps(later))
                .replace("@HELPER@", helper_text))


def folded_module(wasm_opt, source, target):
    """The module with its smallest functions (accessors, wrappers) folded into their callers.
    The browser compiles each function on the page's thread the first time it is called, and
    the game's start calls over a thousand: this leaves a third fewer, in as many bytes as
    sent. Only the features the module already uses are enabled, so none is added."""
    subprocess.run([wasm_opt, source, "-Oz", "--enable-exception-handling", "--enable-sign-ext",
                    "--enable-mutable-globals", "--always-inline-max-function-size=10",
                    "--one-caller-inline-max-function-size=50", "-o", target], check=True)


# Debian's terser (node-terser) shortens the loader's local names and drops what it never
# runs: 15 % of its gzipped bytes. Its top-level names, which the page calls, stay as they are.
MINIFY = """
const {minify} = require('terser');
let source = '';
process.stdin.setEncoding('utf8').on('data', (d) => { source += d; }).on('end', async () => {
  process.stdout.write((await minify(source, {compress: true, mangle: true})).code);
});
"""


def minified_js(path):
    """The script at `path` rewritten smaller, or left as it is where terser is not installed."""
    modules = "/usr/share/nodejs"
    if not (shutil.which("node") and os.path.isdir(os.path.join(modules, "terser"))):
        return
    with open(path, "rb") as f:
        done = subprocess.run(["node", "-e", MINIFY], stdin=f, capture_output=True,
                              env=dict(os.environ, NODE_PATH=modules))
    if done.returncode != 0 or not done.stdout:
        sys.exit(f"pack.py: terser could not read {path}: {done.stderr.decode(errors='replace').strip()}")
    with open(path, "wb") as f:
        f.write(done.stdout)


def squeeze(path, raw):
    """The file as gzip: zopfli's (about 5 % smaller, any browser reads it) where it is installed."""
    if shutil.which("zopfli"):
        done = subprocess.run(["zopfli", "-c", path], capture_output=True)
        if done.returncode == 0 and gzip.decompress(done.stdout) == raw:
            return done.stdout
    return gzip.compress(raw, compresslevel=9, mtime=0)


def gzip_copies(site):
    """FILE.gz beside each file that gzip makes smaller, for servers that send it as it is."""
    for name in sorted(os.listdir(site)):
        if name.endswith(PACKED_TYPES):
            continue
        with open(os.path.join(site, name), "rb") as f:
            raw = f.read()
        squeezed = squeeze(os.path.join(site, name), raw)
        if len(squeezed) < len(raw):
            with open(os.path.join(site, name + ".gz"), "wb") as f:
                f.write(squeezed)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ["scenes", "assets", "module", "page", "packager", "work", "site"]:
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--fold", metavar="WASM_OPT", help="fold the module's smallest functions with this wasm-opt")
    args = parser.parse_args()
    require_tools()

    folder = stage(args, subset_fonts(args.work))
    later = split_later(folder, args.work)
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
    shutil.copy(os.path.join(args.module, "solitaire.js"), new)
    module = os.path.join(args.module, "solitaire.wasm")
    if args.fold:
        module = cached(lambda s, t: folded_module(args.fold, s, t), module, os.path.join(args.work, "solitaire.folded.wasm"))
    shutil.copy(module, os.path.join(new, "solitaire.wasm"))
    page(os.path.join(args.page, "index.html"), new, first_files(args.scenes, os.path.join(new, "solitaire-data.js")),
         later_package(later, os.path.join(new, "solitaire-later.data")), os.path.join(args.page, "compile.js"))
    # (After the page has read where the first files lie from the loader's own text.)
    for name in ["solitaire.js", "solitaire-data.js"]:
        minified_js(os.path.join(new, name))
    shutil.copy(os.path.join(args.page, "manifest.webmanifest"), new)
    icons(args.assets, new, args.work)
    service_worker(args.page, new)
    gzip_copies(new)
    shutil.rmtree(args.site, ignore_errors=True)
    os.replace(new, args.site)


if __name__ == "__main__":
    main()
