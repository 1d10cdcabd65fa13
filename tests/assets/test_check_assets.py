#!/usr/bin/python3
"""The asset check must notice each kind of broken pack: every case damages a
fresh copy of assets/ in one way and expects a matching complaint."""
import os
import plistlib
import shutil
import subprocess
import sys
import tempfile
import unittest

try:
    from PIL import Image
except ImportError:
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "..", "assets")
sys.path.insert(0, HERE)
import check_assets  # noqa: E402


def rm(name):
    return lambda d: os.remove(os.path.join(d, name))


def write(name, data):
    def f(d):
        with open(os.path.join(d, name), "wb") as fh:
            fh.write(data)
    return f


def picture(name, fn):
    def f(d):
        p = os.path.join(d, name)
        # In RGBA, so that a crop past the edge is transparent whatever the file's palette holds.
        fn(Image.open(p).convert("RGBA")).save(p)
    return f


def plist(name, fn):
    def f(d):
        p = os.path.join(d, name)
        with open(p, "rb") as fh:
            v = plistlib.load(fh)
        fn(v)
        with open(p, "wb") as fh:
            plistlib.dump(v, fh)
    return f


def sound_gain(name, db):
    """The sound re-encoded `db` louder (or quieter)."""
    def f(d):
        p = os.path.join(d, name)
        tmp = p + ".wav"
        subprocess.run(["sox", "-V1", p, tmp, "gain", str(db)], check=True)
        subprocess.run(["sox", "-V1", tmp, p], check=True)
        os.remove(tmp)
    return f


def shifted(im, levels, box):
    """One patch `levels` brighter: too few pixels for the PSNR to notice, but a block visibly off."""
    im = im.convert("RGBA")
    patch = im.crop(box)
    r, g, b, a = patch.split()
    im.paste(Image.merge("RGBA", [c.point(lambda v: min(255, v + levels)) for c in (r, g, b)] + [a]), box[:2])
    return im


def posterised(im, colours):
    im = im.convert("RGBA")
    return im.quantize(colours, method=Image.Quantize.FASTOCTREE, dither=Image.Dither.NONE).convert("RGBA")


def hard_edged(im):
    im = im.convert("RGBA")
    im.putalpha(im.getchannel("A").point(lambda v: 255 if v >= 128 else 0))
    return im


def framed_across(im, top, bottom):
    """A band of the board's frame colour across the picture between rows `top` and `bottom`."""
    im = im.convert("RGBA")
    frame = im.getpixel((8, im.height // 2))
    im.paste(Image.new("RGBA", (im.width, bottom - top), frame), (0, top))
    return im


def shrunk(im, f):
    """The whole picture drawn `f` times as large in the middle of a clear one of the same size."""
    im = im.convert("RGBA")
    out = Image.new("RGBA", im.size, (0, 0, 0, 0))
    small = im.resize((int(im.width * f), int(im.height * f)), Image.LANCZOS)
    out.alpha_composite(small, ((im.width - small.width) // 2, (im.height - small.height) // 2))
    return out


def copy(src, dst):
    return lambda d: shutil.copy(os.path.join(d, src), os.path.join(d, dst))


CASES = [  # (what is broken, damage, words expected in a complaint)
    ("file gone", rm("Cleaning_view_Trash 3.png"), "Cleaning_view_Trash 3.png: missing"),
    ("file not listed", write("extra.png", b"x"), "extra.png: in assets/ but not in MANIFEST"),
    ("no alpha", picture("Bird-3.png", lambda im: im.convert("RGB")), "Bird-3.png: no alpha"),
    ("not a PNG", write("Level_lock.png", b"GIF89a...."), "Level_lock.png: not a PNG"),
    ("button too wide", picture("Setting_Share.png", lambda im: im.resize((120, 86))), "Setting_Share.png: 120x86"),
    ("category button too tall", picture("BathRoom_towel_btn.png", lambda im: im.resize((86, 130))), "BathRoom_towel_btn.png: 86x130"),
    ("background not window-sized", picture("RoomCleaning_BG.png", lambda im: im.resize((800, 600))), "must be 1024x768"),
    ("thumbnail too big", picture("LevelScreen_Level_2.png", lambda im: im.resize((400, 260))), "LevelScreen_Level_2.png: 400x260"),
    ("variants alike", copy("RoomDecoration_bed_2.png", "RoomDecoration_bed_3.png"), "look the same"),
    ("variant of another size", picture("BathRoom_tub_2.png", lambda im: im.resize((300, 200))), "BathRoom_tub: variants differ in size"),
    ("sound garbage", write("good.mp3", b"\0" * 100), "good.mp3"),
    ("praise too long", copy("Baby_care.mp3", "nice.mp3"), "nice.mp3: lasts"),
    ("key missing", plist("dress.plist", lambda v: v.pop("lifeVariance")), "dress.plist: missing key 'lifeVariance'"),
    ("count not an integer", plist("yanhua.plist", lambda v: v.update(count=40.0)), "'count' has the wrong type"),
    ("colour array short", plist("ExplodingRing.plist", lambda v: v.update(endColor=[1.0, 1.0, 1.0])), "'endColor' has the wrong type or length"),
    ("texture absent", plist("Tool_Completion.plist", lambda v: v.update(texture="nope.png")), "texture 'nope.png'"),
    ("burst too long", plist("Tool_Completion.plist", lambda v: v.update(duration=3.0)), "must end within 2 s"),
    ("wrong format tag", plist("Orlix_bg.plist", lambda v: v.update(format="other")), "format is 'other'"),
    ("unknown key", plist("dress.plist", lambda v: v.update(emitterMode=0)), "unknown key 'emitterMode'"),
    ("wide background gone", rm("Zenthor_Level_bg_wide.png"), "Zenthor_Level_bg_wide.png: missing, the wide twin of"),
    ("wide floor too narrow", picture("BathRoom_floor_2_wide.png", lambda im: im.resize((1300, im.height))),
     "short of the keep layout"),
    ("wide room not painted to its edges", picture("HotelRoomDecoration_wide.png",
                                                   lambda im: im.crop((-40, 0, im.width - 40, im.height))),
     "not painted to its side edges"),
    ("wall short of the window", picture("RoomDecoration_wall_3.png", lambda im: im.resize((1024, im.height))), "short of the window"),
    ("cloud cut flat at the top", picture("Cloud-1.png", lambda im: im.crop((0, 12, im.width, im.height + 12))),
     "Cloud-1.png: cut by its edge"),
    ("cloud cut at its sides", picture("Cloud-2.png", lambda im: im.crop((12, 0, im.width - 12, im.height))),
     "Cloud-2.png: cut by its edge"),
    # the board's frame (a band of its colour) across the top row, whose buttons stand at 650 +- 36
    ("board's frame on the top row", picture("popup.png", lambda im: framed_across(im, im.height // 2 - 300, im.height // 2 - 270)),
     "popup.png: the board's frame reaches the top row"),
    ("board too short for the top row", picture("popup.png", lambda im: im.resize((im.width, 600))),
     "reaches past the board's edge"),
    ("a name's letters small", picture("Language_7.png", lambda im: shrunk(im, 0.55)), "Language_7.png: its letters"),
    ("dirt cut by its edge", picture("Cleaning_view_Dust.png", lambda im: im.crop((20, 0, 20 + im.width, im.height))), "Cleaning_view_Dust.png: cut by its edge"),
    ("words too loud over the glitter", sound_gain("Fantastic!.mp3", 6), "Fantastic!.mp3 + music peak"),
    ("music over the words", sound_gain("Baby_care.mp3", 5.5), "not 6 dB under the words"),
    ("word too quiet", sound_gain("Perfect.mp3", -6), "Perfect.mp3: loudest 50 ms"),
    # how far a written picture may stray from its drawing
    ("a patch a few levels off", picture("LevelScreen_Level_2.png", lambda im: shifted(im, 8, (136, 96, 152, 112))),
     "LevelScreen_Level_2.png: an 8x8 block's mean"),
    ("too few colours", picture("LevelScreen_Level_1.png", lambda im: posterised(im, 6)), "LevelScreen_Level_1.png: %s"),
    ("outline's soft edge lost", picture("Cloud-1.png", hard_edged), "Cloud-1.png: alpha"),
    ("another picture's drawing", copy("Language_title_2.png", "Language_title_3.png"), "Language_title_3.png: %s"),
]


class CheckAssetsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def test_pack_in_repo_passes(self):
        self.assertEqual(check_assets.check(ASSETS), [])

    def test_each_fault_is_reported(self):
        for what, damage, expect in CASES:
            with self.subTest(what):
                d = os.path.join(self.tmp, "pack")
                shutil.rmtree(d, ignore_errors=True)
                shutil.copytree(ASSETS, d)
                damage(d)
                problems = check_assets.check(d)
                if "%s" in expect:  # a PSNR under the rule's, whatever its figure
                    head = expect.split("%s")[0]
                    hit = any(p.startswith(head) and "dB PSNR against its drawing" in p for p in problems)
                else:
                    hit = any(expect in p for p in problems)
                self.assertTrue(hit, "%s: got %s" % (what, problems))


if __name__ == "__main__":
    unittest.main()
