#!/usr/bin/python3
"""Makes the game's whole asset pack from nothing: pictures, sounds, particle files,
assets/MANIFEST.txt and the contact sheet. Same bytes on every run.

Pictures are drawn losslessly, then written as small as the likeness rule allows
(tools/assets/likeness.py): pngquant's palette at the lowest quality that passes, squeezed by
zopflipng; a picture no palette keeps close enough is written losslessly (zopflipng only).

    python3 tools/gen_assets.py            # everything
    python3 tools/gen_assets.py --no-sound # pictures and particles only
"""
import sys
sys.dont_write_bytecode = True  # keep the tree clean after a run
import argparse
import multiprocessing
import os
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

from assets import likeness, pictures, particles, sounds  # noqa: E402
from assets.draw import Canvas, font  # noqa: E402
from PIL import Image, ImageDraw  # noqa: E402

_PICS = None


FAINT = 8  # alpha under this is invisible
# Tried in turn: the first palette that keeps the picture within the likeness rule wins.
PALETTES = [["--quality", "60-80"], ["--quality", "80-95"], ["--quality", "90-100", "--nofs"]]


def _squeeze(src, dst):
    subprocess.run(["zopflipng", "-y", "--lossy_transparent", src, dst], check=True, capture_output=True)


def write_picture(img, path):
    """The drawing `img` written to `path` in as few bytes as the likeness rule allows."""
    with tempfile.TemporaryDirectory() as tmp:
        drawn, faint = os.path.join(tmp, "drawn.png"), os.path.join(tmp, "faint.png")
        img.save(drawn)
        # Pixels too faint to see go fully transparent first: a palette would round them up to
        # its nearest faint entry, and a blot's edge would show.
        cut = img.copy()
        cut.putalpha(img.getchannel("A").point(lambda v: 0 if v < FAINT else v))
        cut.save(faint)
        for opts in PALETTES:
            quant, small = os.path.join(tmp, "quant.png"), os.path.join(tmp, "small.png")
            # exit 99: no palette of that quality; try the next
            r = subprocess.run(["pngquant", "--speed", "1", "--strip", "--force", "--output", quant] + opts + [faint],
                               capture_output=True)
            if r.returncode != 0:
                continue
            _squeeze(quant, small)
            with Image.open(small) as shipped:
                if not likeness.faults(shipped, img):
                    shutil.copyfile(small, path)
                    return "palette"
        # Transparent pixels' colours never show: the renderers premultiply.
        _squeeze(drawn, path)
        return "lossless"


def _make_picture(args):
    i, outdir = args
    name, fn = _PICS[i]
    img = fn()
    assert img.mode == "RGBA", name
    write_picture(img, os.path.join(outdir, name))
    return name


def make_pictures(outdir, jobs):
    global _PICS
    _PICS = pictures.pictures()
    work = [(i, outdir) for i in range(len(_PICS))]
    if jobs > 1:
        with multiprocessing.get_context("fork").Pool(jobs) as pool:
            names = pool.map(_make_picture, work, chunksize=1)
    else:
        names = [_make_picture(w) for w in work]
    return names


def make_particles(outdir):
    for name, d in particles.EFFECTS.items():
        with open(os.path.join(outdir, name), "wb") as f:
            f.write(particles.plist_bytes(d))
    return list(particles.EFFECTS)


def contact_sheet(outdir, names, path):
    pics = [n for n in names if n.endswith(".png")]
    cols, cw, ch, th = 16, 128, 140, 96
    rows = (len(pics) + cols - 1) // cols
    sheet = Image.new("RGB", (cols * cw, rows * ch + 40), (255, 255, 255))
    d = ImageDraw.Draw(sheet)
    f = font("latin", 10)
    d.text((8, 10), "Trelvask asset pack: %d pictures" % len(pics), fill=(40, 40, 40), font=font("latin", 18))
    checker = Image.new("RGB", (th, th), (230, 230, 230))
    cd = ImageDraw.Draw(checker)
    for y in range(0, th, 12):
        for x in range(0, th, 12):
            if (x // 12 + y // 12) % 2:
                cd.rectangle((x, y, x + 11, y + 11), fill=(200, 200, 200))
    for i, n in enumerate(pics):
        x0, y0 = (i % cols) * cw, (i // cols) * ch + 40
        im = Image.open(os.path.join(outdir, n)).convert("RGBA")
        k = min(th / im.width, th / im.height, 1.0)
        im = im.resize((max(1, int(im.width * k)), max(1, int(im.height * k))), Image.LANCZOS)
        tile = checker.copy().convert("RGBA")
        tile.alpha_composite(im, ((th - im.width) // 2, (th - im.height) // 2))
        sheet.paste(tile.convert("RGB"), (x0 + (cw - th) // 2, y0 + 4))
        # wrap the name over up to three short lines
        label, lines = n, []
        while label and len(lines) < 3:
            cut = len(label)
            while d.textlength(label[:cut], font=f) > cw - 6:
                cut -= 1
            lines.append(label[:cut])
            label = label[cut:]
        for j, s in enumerate(lines):
            d.text((x0 + cw // 2, y0 + th + 12 + j * 11), s, fill=(30, 30, 30), font=f, anchor="mm")
    sheet = sheet.quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    sheet.save(path, optimize=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=os.path.join(ROOT, "assets"))
    ap.add_argument("--sheet", default=os.path.join(ROOT, "docs", "assets-contact-sheet.png"))
    ap.add_argument("--no-sound", action="store_true", help="keep the sounds already in --out")
    ap.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    names = make_pictures(a.out, a.jobs)
    names += make_particles(a.out)
    if not a.no_sound:
        with tempfile.TemporaryDirectory() as tmp:
            sounds.make_all(a.out, tmp)
    names += sounds.NAMES
    names = sorted(set(names))
    assert len(names) == len(set(names))
    # drop anything the generator no longer makes, so the folder matches the manifest
    for f in os.listdir(a.out):
        if f not in names and f != "MANIFEST.txt":
            os.remove(os.path.join(a.out, f))
    with open(os.path.join(a.out, "MANIFEST.txt"), "w", encoding="utf-8") as f:
        f.write("".join(n + "\n" for n in names))
    if a.sheet:
        os.makedirs(os.path.dirname(a.sheet), exist_ok=True)
        contact_sheet(a.out, names, a.sheet)
    print("%d files in %s" % (len(names), a.out))


if __name__ == "__main__":
    main()
