#!/usr/bin/env python3
"""The page's files next to the compiled game: the page itself (its style sheet inlined), the
icons made from the pack's Play button, the loading screen's background as the page's poster,
and the service worker with the list of every file and a version that changes with any of them.

usage: build_site.py SITE_SOURCES ASSETS OUT
"""

import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

from PIL import Image, ImageDraw

GAME = ["trelvask.js", "trelvask.wasm", "trelvask.data"]
REST = "trelvask-rest.pack"
# A hashed name is NAME.HASH.EXT, HASH the first digits of the content's SHA-256 (hex); the
# worker checks a file it keeps against it.
HASH_DIGITS = 12
HASHED = re.compile(r"[a-z-]+\.[0-9a-f]{%d}\.(js|wasm|data|pack)" % HASH_DIGITS)


def minify(paths):
    """The page's scripts in place, through web/minify.mjs (terser), on the node that runs the build."""
    node = shutil.which("node") or shutil.which("nodejs")
    if not node:
        sys.exit("build_site.py: node is missing: it makes the page's scripts small")
    env = dict(os.environ)
    env["NODE_PATH"] = os.pathsep.join(p for p in [env.get("NODE_PATH", ""), "/usr/share/nodejs"] if p)
    here = os.path.dirname(os.path.abspath(__file__))
    subprocess.run([node, os.path.join(here, "minify.mjs")] + paths, check=True, env=env)


def icon(assets, size, out):
    # The Play button on the sky colour, inside the middle 80% that a round mask keeps.
    img = Image.new("RGBA", (size, size), (90, 180, 229, 255))
    draw = ImageDraw.Draw(img)
    draw.ellipse([size * 0.06, size * 0.06, size * 0.94, size * 0.94], fill=(143, 211, 244, 255))
    play = Image.open(os.path.join(assets, "Setting_Play-Button.png")).convert("RGBA")
    side = int(size * 0.62)
    play = play.resize((side, side), Image.LANCZOS)
    img.alpha_composite(play, ((size - side) // 2, (size - side) // 2))
    img.save(out, optimize=True)


def rest_pack(assets, out):
    """The pack's files the loading screen does not need, in one file to stream: a JSON list of
    [name, size] (its length in 4 bytes, little-endian, first), then the files one after another,
    the loading screen's music first, then the title screen's."""
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "first_pack.txt")) as f:
        first = {line.strip() for line in f if line.strip() and not line.startswith("#")}
    with open(os.path.join(assets, "MANIFEST.txt"), encoding="utf-8") as f:
        names = [n for n in f.read().split("\n") if n and n not in first]
    soon = ("Baby_care", "Zenthor_Level_bg", "Language_title_", "Setting_", "Language_", "Zenthor_Puzzle_Title", "Tap sound",
            "popup", "PopUp_", "cancel", "black_bg", "LevelScreen_", "Level_")
    names.sort(key=lambda n: next((i for i, p in enumerate(soon) if n.startswith(p)), len(soon)))
    sizes = [[n, os.path.getsize(os.path.join(assets, n))] for n in names]
    head = json.dumps(sizes).encode()
    with open(out, "wb") as f:
        f.write(len(head).to_bytes(4, "little") + head)
        for n in names:
            with open(os.path.join(assets, n), "rb") as g:
                f.write(g.read())


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    src, assets, out = sys.argv[1:]
    os.makedirs(out, exist_ok=True)
    files = []
    for name in sorted(os.listdir(src)):
        if name in ("sw.js", "page.css", "boot.js"):
            continue
        shutil.copyfile(os.path.join(src, name), os.path.join(out, name))
        files.append(name)
    # The style sheet goes inside the page: one request fewer before the first paint.
    with open(os.path.join(src, "page.css")) as f:
        style = f.read()
    with open(os.path.join(out, "index.html")) as f:
        page = f.read()
    link = '<link rel="stylesheet" href="page.css">'
    assert link in page, "index.html: no page.css link"
    with open(os.path.join(out, "index.html"), "w") as f:
        f.write(page.replace(link, "<style>\n" + style + "</style>"))
    # The loading screen's background under the canvas: the first paint shows it while the game's
    # code is still on its way.
    shutil.copyfile(os.path.join(assets, "Loading_Background.png"), os.path.join(out, "poster.png"))
    files.append("poster.png")
    for size in (180, 192, 512):
        name = "icon-%d.png" % size
        icon(assets, size, os.path.join(out, name))
        files.append(name)
    for name in GAME:
        if not os.path.exists(os.path.join(out, name)):
            sys.exit("build_site.py: %s is missing from %s" % (name, out))
    rest_pack(assets, os.path.join(out, REST))
    # The game's files and the page's script under names that carry their content's hash: an
    # index.html only ever names the files of its own build, so a deploy over an open or half-loaded
    # page never mixes two builds. The plain names stay for the build's own tools.
    for old in os.listdir(out):
        if HASHED.fullmatch(old):
            os.remove(os.path.join(out, old))
    named = {}
    # In the order the page runs them; page.js adds the game's code last.
    scripts = ["storage.js", "platform.js", "audio.js", "gate.js", "page.js"]
    # The loader too, before it goes inside the page.
    shutil.copyfile(os.path.join(src, "boot.js"), os.path.join(out, "boot.js"))
    minify([os.path.join(out, n) for n in scripts + ["boot.js"]])
    for name in GAME + [REST] + scripts:
        with open(os.path.join(out, name), "rb") as f:
            data = f.read()
        stem, ext = name.split(".", 1)
        named[name] = "%s.%s.%s" % (stem, hashlib.sha256(data).hexdigest()[:HASH_DIGITS], ext)
        with open(os.path.join(out, named[name]), "wb") as f:
            f.write(data)
    files = sorted([n for n in files if n not in ["index.html"] + scripts] + list(named.values()))
    with open(os.path.join(out, "boot.js")) as f:
        boot = f.read()
    os.remove(os.path.join(out, "boot.js"))
    digest = hashlib.sha256(boot.encode())
    for name in files:
        with open(os.path.join(out, name), "rb") as f:
            digest.update(name.encode() + b"\0" + f.read())
    build = digest.hexdigest()[:16]
    with open(os.path.join(out, "index.html")) as f:
        page = f.read()
    # The loader goes inside the page, after the build's id and file names it reads: it is there
    # whatever the network does to the page's other files, and loads them checked.
    tag = '<script src="boot.js"></script>'
    assert tag in page, "index.html: no boot.js script"
    names = json.dumps({"id": build, "files": named})
    page = page.replace(tag, '<script>window.trelvaskBuild = %s;</script>\n<script>\n%s</script>' % (names, boot))
    with open(os.path.join(out, "index.html"), "w") as f:
        f.write(page)
    # The worker's copy: every file the page names, and the page itself ("./", stored last).
    with open(os.path.join(src, "sw.js")) as f:
        worker = f.read()
    worker = worker.replace("@VERSION@", build).replace("@HASH_DIGITS@", str(HASH_DIGITS))
    worker = worker.replace("@FILES@", json.dumps(files + ["./"]))
    with open(os.path.join(out, "sw.js"), "w") as f:
        f.write(worker)

if __name__ == "__main__":
    main()
