#!/usr/bin/python3
"""Checks the asset pack: python3 tests/assets/check_assets.py assets

Every file of MANIFEST.txt present and readable, nothing unlisted, pictures are
PNG (with alpha unless drawn opaque) and sized for the 1024 x 768 layouts, each as close to its lossless
drawing as tools/assets/likeness.py asks (the generator's drawing code re-draws it
in memory), sounds decode with sane durations, particle files carry every key with
the right type. Lists each problem and exits non-zero if there is any."""
import os
import sys

try:
    from PIL import Image
except ImportError:  # Debian's python3-pil lives with the system interpreter
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

import hashlib
import math
import multiprocessing
import plistlib
import re
import subprocess

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")

PICTURE_BYTES_MAX = 20 * 1024 * 1024
SOUND_BYTES_MAX = 5 * 1024 * 1024

FULL_WINDOW = {"Zenthor_Level_bg.png", "Loading_Background.png", "HotelRoomDecoration.png",
               "RoomCleaning_BG.png", "black_bg.png"}
STRIP_BUTTONS = {"Setting_Setting.png", "Setting_Rate-Us.png", "Setting_Sound-On.png", "Setting_Sound-Off.png",
                 "Setting_More.png", "Setting_Share.png", "Setting_Menu.png", "Setting_Home.png"}

# (name pattern, min w, min h, max w, max h): sizes the layouts leave room for
SIZE_RULES = [
    (r"Setting_(Setting|Rate-Us|Sound-On|Sound-Off|More|Share|Menu|Home)\.png", 40, 40, 90, 90),
    (r"(RoomDecoration|BathRoom)_.*_btn\.png", 40, 40, 90, 90),
    (r"LevelScreen_Level_\d+\.png", 150, 100, 340, 220),
    (r"Care_View_Snot\.png", 8, 8, 40, 40),
    (r"Language_\d+\.png", 120, 50, 330, 160),
    (r"Language_title_\d+\.png", 300, 120, 700, 320),
    (r"(Hotel_Cleaning_view_Trash_\d+|Cleaning_view_Trash \d+)\.png", 60, 60, 120, 120),
    (r"(HotelCleaning_Broom|Cleaning_view_Mop)\.png", 120, 180, 260, 280),
    (r"Cleaning_view_Dustbin(_Back)?\.png", 100, 120, 200, 180),
    (r"(boy|girl)\d+\.png", 60, 120, 220, 320),
    (r"(Hotel_Cleaning_view_Dust\d|Cleaning_view_Dust)\.png", 60, 50, 300, 220),
    (r"Multi_Button\.png", 40, 40, 120, 120),
    (r"RoomDecoration_floor_\d\.png", 1024, 400, 1024, 560),
    (r"BathRoom_floor_\d\.png", 1024, 300, 1024, 640),
    (r"RoomDecoration_wall_\d\.png", 1024, 400, 1040, 560),
    (r"BathRoom_wall_\d\.png", 1024, 300, 1040, 640),
]
# Room pictures that must reach both edges of the window at their design x and scale; a picture
# that stops short leaves a dark column at the edge.
SPANS_WINDOW = {r"RoomDecoration_wall_\d\.png": (513, 1.0), r"RoomDecoration_floor_\d\.png": (511, 1.1),
                r"BathRoom_wall_\d\.png": (511, 1.0), r"BathRoom_floor_\d\.png": (513, 1.1)}
# The keep-proportions layout shows the 1024 x 768 layout at one scale, centred; a 2560 x 1080 window
# (64:27) sees 768 * 64 / 27 = 1820.4 design pixels across. Each full-screen background has a twin
# "<name>_wide.png" of the same height reaching both of those edges at its design x and scale.
KEEP_VIEW = 768 * 64 / 27
WIDE_AT = dict({n: (512, 1.0) for n in FULL_WINDOW}, **SPANS_WINDOW)
# Pictures drawn whole inside the picture, never cut by its edge: the blots on the floor and the
# loading screen's clouds (a cut shows as a straight hard line).
WHOLE_INSIDE = r"(Hotel_Cleaning_view_Dust\d|Cleaning_view_Dust|Cloud-\d)\.png"
# The language popup at 1024 x 768: the board centred at (512, 384), the top row of buttons (pictures
# 1 to 3) at these points, pulsing up to this scale. The board behind the row, and this share of the
# board's height above it, is its plain panel: no frame, no title ribbon.
BOARD = "popup.png"
BOARD_AT = (512, 384)
TOP_ROW = [(1, 310, 650), (2, 510, 650), (3, 710, 650)]
BUTTON_SCALE_MAX = 0.6
BOARD_SPARE = 0.02
# Language buttons whose names are in Latin or Cyrillic letters: each one's tallest letter at least
# this share of their median (a long name goes on two lines rather than shrinking).
LATIN_LABELS = [3, 4, 5, 7, 10, 11]
LABEL_HEIGHT_MIN = 0.85

PARTICLE_KEYS = {  # key -> kind
    "format": "str", "texture": "str", "count": "int", "duration": "real", "rate": "real",
    "life": "real", "lifeVariance": "real", "speed": "real", "speedVariance": "real",
    "angle": "real", "angleVariance": "real", "gravity": 2, "spread": 2,
    "startSize": "real", "startSizeVariance": "real", "endSize": "real", "endSizeVariance": "real",
    "startColor": 4, "startColorVariance": 4, "endColor": 4, "endColorVariance": 4, "blend": "str",
}
PARTICLE_OPTIONAL = {"startSpin": "real", "endSpin": "real"}
SHORT_EFFECTS = {"yanhua.plist", "dress.plist", "ExplodingRing.plist", "Tool_Completion.plist"}
WIDE_EFFECTS = {"Orlix_bg.plist"}

PRAISE = {"I like it.mp3", "good.mp3", "nice.mp3", "nice1.mp3", "owsome.mp3", "Cool!.mp3",
          "Fantastic!.mp3", "Perfect.mp3"}
DURATIONS = {"Tap sound.mp3": (0.01, 0.5), "Baby_care.mp3": (20.0, 40.0), "PLay_button.wav": (0.03, 1.0),
             "spa_glitter.mp3": (0.2, 4.0), "Zenthor_Puzzle_Title.mp3": (0.5, 6.0)}
DURATIONS.update({p: (0.3, 3.0) for p in PRAISE})

# The loudest moments the game makes: sounds it starts in one frame (the praise routine: the glitter
# and a word; the title: its jingle and the strip's tap), each over the music at its in-game volume.
TOGETHER = [("spa_glitter.mp3", p) for p in sorted(PRAISE)] + [("Zenthor_Puzzle_Title.mp3", "Tap sound.mp3")]
MUSIC = "Baby_care.mp3"
MUSIC_IN_GAME = 0.3
MIX_CEILING_DB = -1.0   # the mixer's limiter starts here: in play it should have nothing to do
EFFECT_PEAK_MAX_DB = -3.0
PRAISE_LOUDNESS_DB = (-16.0, -10.0)  # loudest 50 ms RMS of a word: about -12 dBFS
MUSIC_UNDER_DB = 6.0     # in game, the music's loudest 50 ms stays this far under the quietest word


def is_real(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


def check_picture(path, name, problems):
    try:
        with open(path, "rb") as f:
            if f.read(8) != b"\x89PNG\r\n\x1a\n":
                problems.append("%s: not a PNG file" % name)
                return None
        with Image.open(path) as src:
            src.load()
            im = src.copy()
            im.info = dict(src.info)
    except Exception as e:  # any decoder failure is a broken file
        problems.append("%s: does not decode (%s)" % (name, e))
        return None
    w, h = im.size
    if name in FULL_WINDOW and (w, h) != (1024, 768):
        problems.append("%s: %dx%d, a full-window picture must be 1024x768" % (name, w, h))
    for pat, w0, h0, w1, h1 in SIZE_RULES:
        if re.fullmatch(pat, name) and not (w0 <= w <= w1 and h0 <= h <= h1):
            problems.append("%s: %dx%d outside %dx%d..%dx%d" % (name, w, h, w0, h0, w1, h1))
    for pat, (x, scale) in SPANS_WINDOW.items():
        half = w * scale / 2
        if re.fullmatch(pat, name) and not (x - half <= 0 and x + half >= 1024):
            problems.append("%s: spans %.1f..%.1f at x %d, short of the window's 0..1024" % (name, x - half, x + half, x))
    if im.mode != "RGBA":
        im = im.convert("RGBA")
    alpha = im.getchannel("A")
    if re.fullmatch(WHOLE_INSIDE, name):
        edge = [alpha.getpixel((x, y)) for x in range(w) for y in (0, h - 1)] + \
               [alpha.getpixel((x, y)) for y in range(h) for x in (0, w - 1)]
        if max(edge) > 8:
            problems.append("%s: cut by its edge (%d edge pixels drawn)" % (name, sum(1 for a in edge if a > 8)))
    lo, hi = alpha.getextrema()
    if hi == 0:
        problems.append("%s: fully transparent" % name)
    wide_twin = name.endswith("_wide.png")
    if name != "black_bg.png" and name not in FULL_WINDOW and lo == 255 and not re.search(r"_(floor|wall)_\d", name) \
            and not wide_twin:
        problems.append("%s: no transparent pixels around the item" % name)
    if name == "black_bg.png":
        a = sum(alpha.getdata()) / (w * h)
        r, g, b = [sum(ch.getdata()) / (w * h) for ch in im.split()[:3]]
        if not (40 <= a <= 230) or max(r, g, b) > 40:
            problems.append("black_bg.png: should be translucent black (mean alpha %.0f)" % a)
    return im


def check_wide(pics, problems):
    """Every full-screen background has its wide twin: as tall, spanning the widest window the
    keep-proportions layout serves, and painted to its side edges (the wall, floor, sky run on)."""
    for name in sorted(pics):
        rule = next(((x, s) for pat, (x, s) in WIDE_AT.items() if re.fullmatch(pat, name)), None)
        if rule is None or pics[name] is None:
            continue
        twin = name[:-4] + "_wide.png"
        im = pics.get(twin)
        if im is None:
            problems.append("%s: missing, the wide twin of %s" % (twin, name))
            continue
        x, scale = rule
        w, h = im.size
        half, need = w * scale / 2, KEEP_VIEW / 2
        if h != pics[name].size[1]:
            problems.append("%s: %d tall, its picture %d" % (twin, h, pics[name].size[1]))
        if not (x - half <= 512 - need and x + half >= 512 + need):
            problems.append("%s: spans %.1f..%.1f at x %d, short of the keep layout's %.1f..%.1f"
                            % (twin, x - half, x + half, x, 512 - need, 512 + need))
        if name != "black_bg.png":
            alpha = im.convert("RGBA").getchannel("A")
            # each row as opaque at both side edges as in the middle (a wall may leave room below it)
            if any(min(alpha.getpixel((0, y)), alpha.getpixel((w - 1, y))) < alpha.getpixel((w // 2, y)) - 8
                   for y in range(h)):
                problems.append("%s: not painted to its side edges" % twin)


def drawn_box(im):
    """The box of a picture's drawn pixels (alpha above 8): (x0, y0, x1, y1), rows from the top."""
    return im.convert("RGBA").getchannel("A").point(lambda v: 255 if v > 8 else 0).getbbox()


def check_language_board(pics, problems):
    """The board's frame and ribbon stay clear of the top row of language buttons."""
    board = pics.get(BOARD)
    if board is None:
        return
    board = board.convert("RGBA")
    bw, bh = board.size
    px = board.load()
    panel = px[bw // 2, bh // 2]
    spare = BOARD_SPARE * bh
    for k, x, y in TOP_ROW:
        button = pics.get("Language_%d.png" % k)
        if button is None:
            continue
        box = drawn_box(button)
        if box is None:
            continue
        w, h = button.size
        s = BUTTON_SCALE_MAX
        # the drawn box in the board's pixels (the board's rows run down from its top edge)
        left = x - BOARD_AT[0] + bw / 2 - (w / 2 - box[0]) * s
        right = x - BOARD_AT[0] + bw / 2 + (box[2] - w / 2) * s
        top = bh / 2 - (y - BOARD_AT[1]) - (h / 2 - box[1]) * s - spare
        bottom = bh / 2 - (y - BOARD_AT[1]) + (box[3] - h / 2) * s
        if top < 0 or left < 0 or right > bw:
            problems.append("%s: the top row's Language_%d.png (and %.0f%% of the board's height above it) "
                            "reaches past the board's edge" % (BOARD, k, BOARD_SPARE * 100))
            continue
        off = [(i, j) for j in range(int(top), int(math.ceil(bottom))) for i in range(int(left), int(math.ceil(right)))
               if px[i, j][3] < 250 or max(abs(px[i, j][c] - panel[c]) for c in range(3)) > 12]
        if off:
            problems.append("%s: the board's frame reaches the top row's Language_%d.png (%d pixels not the "
                            "plain panel within %.0f%% of the board's height above the button)"
                            % (BOARD, k, len(off), BOARD_SPARE * 100))


def letter_height(im):
    """Height of a picture's tallest letter: the tallest connected patch of white fill."""
    im = im.convert("RGBA")
    w, h = im.size
    px = im.load()
    white = {(x, y) for y in range(h) for x in range(w)
             if px[x, y][3] >= 250 and min(px[x, y][:3]) >= 235}
    best = 0
    while white:
        stack = [white.pop()]
        lo = hi = stack[0][1]
        while stack:
            x, y = stack.pop()
            lo, hi = min(lo, y), max(hi, y)
            for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if n in white:
                    white.remove(n)
                    stack.append(n)
        best = max(best, hi - lo + 1)
    return best


def check_label_heights(pics, problems):
    """The language buttons' names in Latin letters are written about as tall as one another."""
    heights = {k: letter_height(pics[n]) for k in LATIN_LABELS
               for n in ["Language_%d.png" % k] if pics.get(n) is not None}
    if len(heights) < 2:
        return
    median = sorted(heights.values())[len(heights) // 2]
    for k, v in sorted(heights.items()):
        if v < LABEL_HEIGHT_MIN * median:
            problems.append("Language_%d.png: its letters %d pixels tall, under %.0f%% of the other names' %d"
                            % (k, v, LABEL_HEIGHT_MIN * 100, median))


def check_variants(pics, problems):
    """Variants of one decoration category share a size and differ visibly."""
    groups = {}
    for name, im in pics.items():
        m = re.fullmatch(r"((?:RoomDecoration|BathRoom)_.+)_(\d)\.png", name)
        if m and im is not None:
            groups.setdefault(m.group(1), []).append((int(m.group(2)), name, im))
    for stem, items in sorted(groups.items()):
        items.sort()
        sizes = {im.size for _, _, im in items}
        if len(sizes) > 1:
            problems.append("%s: variants differ in size %s" % (stem, sorted(sizes)))
        small = [(n, im.convert("RGBA").resize((32, 32), Image.BILINEAR).tobytes()) for _, n, im in items]
        for i in range(len(small)):
            for j in range(i + 1, len(small)):
                a, b = small[i][1], small[j][1]
                diff = sum(abs(x - y) for x, y in zip(a, b)) / len(a)
                if diff < 4:
                    problems.append("%s and %s look the same" % (small[i][0], small[j][0]))


_DRAWINGS = None  # name -> drawing function, read before the workers fork
_LIKENESS = {}    # (name, file digest) -> faults: a check run again only redoes changed files


def _drawings():
    global _DRAWINGS
    if _DRAWINGS is None:
        sys.dont_write_bytecode = True
        if TOOLS not in sys.path:
            sys.path.insert(0, TOOLS)
        from assets import pictures  # noqa: E402
        _DRAWINGS = dict(pictures.pictures())
    return _DRAWINGS


def _likeness_of(job):
    name, path = job
    from assets import likeness  # noqa: E402
    try:
        drawn = _DRAWINGS[name]()
    except OSError as e:  # the drawing kit's fonts
        return ["cannot re-draw it (%s): scripts/deps installs the fonts" % e]
    try:
        with Image.open(path) as im:
            out = likeness.faults(im, drawn)
            # Opaque pictures may be written without alpha; the others need it.
            if not (im.mode in ("RGBA", "LA", "PA") or "transparency" in im.info) and drawn.getchannel("A").getextrema()[0] < 255:
                out.insert(0, "no alpha channel (mode %s) where its drawing is transparent" % im.mode)
            return out
    except Exception as e:
        return ["does not decode (%s)" % e]


def check_likeness(root, names, problems):
    """Each picture within the likeness rule of the picture the generator draws for it."""
    drawings = _drawings()
    jobs, keys = [], {}
    for n in names:
        p = os.path.join(root, n)
        if n not in drawings:
            problems.append("%s: the generator draws no such picture" % n)
            continue
        with open(p, "rb") as f:
            keys[n] = (n, hashlib.sha256(f.read()).hexdigest())
        if keys[n] not in _LIKENESS:
            jobs.append((n, p))
    if len(jobs) > 4:
        with multiprocessing.get_context("fork").Pool(min(8, os.cpu_count() or 1)) as pool:
            found = pool.map(_likeness_of, jobs, chunksize=1)
    else:
        found = [_likeness_of(j) for j in jobs]
    for (n, _), f in zip(jobs, found):
        _LIKENESS[keys[n]] = f
    for n in sorted(keys):
        problems.extend("%s: %s" % (n, f) for f in _LIKENESS[keys[n]])


def check_sound(path, name, problems):
    try:
        out = subprocess.run(["soxi", "-D", path], capture_output=True, text=True, timeout=20)
        dur = float(out.stdout.strip())
    except Exception:
        problems.append("%s: soxi cannot read it" % name)
        return
    lo, hi = DURATIONS.get(name, (0.05, 10.0))
    if not lo <= dur <= hi:
        problems.append("%s: lasts %.2f s, expected %.2f..%.2f s" % (name, dur, lo, hi))
    want = "WAVE" if name.endswith(".wav") else "MP3"
    with open(path, "rb") as f:
        hdr = f.read(12)
    if want == "WAVE" and not (hdr[:4] == b"RIFF" and hdr[8:12] == b"WAVE"):
        problems.append("%s: not a WAV file" % name)
    if want == "MP3" and not (hdr[:3] == b"ID3" or (hdr[0] == 0xFF and hdr[1] & 0xE0 == 0xE0)):
        problems.append("%s: not an MP3 file" % name)
    # decode it all: catches truncated or silent files
    dec = subprocess.run(["sox", "-V1", path, "-t", "s16", "-c", "1", "-r", "22050", "-"], capture_output=True, timeout=30)
    if dec.returncode != 0 or len(dec.stdout) < 200:
        problems.append("%s: does not decode" % name)
        return
    data = memoryview(dec.stdout).cast("h")
    peak = max(max(data), -min(data))
    if peak < 0.05 * 32767:
        problems.append("%s: silent (peak %d)" % (name, peak))
    if name == "Baby_care.mp3":
        edge = max(abs(v) for v in list(data[:50]) + list(data[-50:]))
        if edge > 0.05 * 32767:
            problems.append("Baby_care.mp3: loop does not start and end near silence (edge %d)" % edge)


def decode(path):
    """Mono float samples at 44.1 kHz, or None."""
    import array
    dec = subprocess.run(["sox", "-V1", path, "-t", "f32", "-c", "1", "-r", "44100", "-"], capture_output=True, timeout=30)
    if dec.returncode != 0 or len(dec.stdout) < 400:
        return None
    a = array.array("f")
    a.frombytes(dec.stdout[:len(dec.stdout) // 4 * 4])
    return a


def db(v):
    import math
    return 20 * math.log10(max(v, 1e-9))


def loudest_rms(a, window=2205):
    """RMS of the loudest 50 ms."""
    best, acc = 0.0, 0.0
    sq = [x * x for x in a]
    for i, v in enumerate(sq):
        acc += v
        if i >= window:
            acc -= sq[i - window]
        best = max(best, acc)
    return (best / min(window, len(a))) ** 0.5


def check_mix(root, problems):
    """Headroom: what plays together stays under full scale; the words loud, the music under them."""
    names = sorted({n for pair in TOGETHER for n in pair} | {MUSIC})
    sounds = {}
    for n in names:
        a = decode(os.path.join(root, n))
        if a is None:
            return  # check_sound has said why
        sounds[n] = a
    music_peak = MUSIC_IN_GAME * max(abs(x) for x in sounds[MUSIC])
    for n, a in sounds.items():
        if n != MUSIC and db(max(abs(x) for x in a)) > EFFECT_PEAK_MAX_DB:
            problems.append("%s: peaks at %.1f dBFS, above %.0f dBFS" % (n, db(max(abs(x) for x in a)), EFFECT_PEAK_MAX_DB))
    for a_name, b_name in TOGETHER:
        a, b = sounds[a_name], sounds[b_name]
        both = max(abs((a[i] if i < len(a) else 0.0) + (b[i] if i < len(b) else 0.0)) for i in range(max(len(a), len(b))))
        # The music may be at its peak at that moment: counted in full.
        if db(both + music_peak) > MIX_CEILING_DB:
            problems.append("%s + %s + music peak at %.1f dBFS, above %.0f dBFS" % (a_name, b_name, db(both + music_peak), MIX_CEILING_DB))
    quietest = None
    for p in sorted(PRAISE):
        loud = db(loudest_rms(sounds[p]))
        quietest = loud if quietest is None else min(quietest, loud)
        if not PRAISE_LOUDNESS_DB[0] <= loud <= PRAISE_LOUDNESS_DB[1]:
            problems.append("%s: loudest 50 ms at %.1f dBFS RMS, expected %.0f..%.0f" % (p, loud, PRAISE_LOUDNESS_DB[0], PRAISE_LOUDNESS_DB[1]))
    music_loud = db(MUSIC_IN_GAME * loudest_rms(sounds[MUSIC]))
    if quietest is not None and music_loud > quietest - MUSIC_UNDER_DB:
        problems.append("%s: %.1f dBFS RMS in game, not %.0f dB under the words (%.1f)" % (MUSIC, music_loud, MUSIC_UNDER_DB, quietest))


def check_particle(path, name, present, problems):
    try:
        with open(path, "rb") as f:
            head = f.read(200)
            f.seek(0)
            d = plistlib.load(f)
    except Exception as e:
        problems.append("%s: not a property list (%s)" % (name, e))
        return
    if not head.startswith(b"<?xml") or b"<!DOCTYPE plist" not in head:
        problems.append("%s: not an XML property list" % name)
    if not isinstance(d, dict):
        problems.append("%s: top level is not a dict" % name)
        return
    for k in sorted(set(d) - set(PARTICLE_KEYS) - set(PARTICLE_OPTIONAL)):
        problems.append("%s: unknown key %r" % (name, k))
    for k, kind in list(PARTICLE_KEYS.items()) + list(PARTICLE_OPTIONAL.items()):
        if k not in d:
            if k in PARTICLE_KEYS:
                problems.append("%s: missing key %r" % (name, k))
            continue
        v = d[k]
        ok = {"str": lambda: isinstance(v, str),
              "int": lambda: isinstance(v, int) and not isinstance(v, bool),
              "real": lambda: is_real(v)}.get(kind, lambda: isinstance(v, list) and len(v) == kind and all(map(is_real, v)))()
        if not ok:
            problems.append("%s: %r has the wrong type or length (%r)" % (name, k, v))
    if any(p.startswith(name + ":") for p in problems):
        return
    if d["format"] != "trelvask-particles-1":
        problems.append("%s: format is %r" % (name, d["format"]))
    if d["blend"] not in ("additive", "normal"):
        problems.append("%s: blend is %r" % (name, d["blend"]))
    if d["texture"] not in present or not d["texture"].endswith(".png"):
        problems.append("%s: texture %r is not a picture of the pack" % (name, d["texture"]))
    for k in ("startColor", "startColorVariance", "endColor", "endColorVariance"):
        if not all(0.0 <= c <= 1.0 for c in d[k]):
            problems.append("%s: %s outside 0..1" % (name, k))
    for k in ("rate", "life", "lifeVariance", "speedVariance", "angleVariance", "startSize", "startSizeVariance",
              "endSize", "endSizeVariance"):
        if d[k] < 0:
            problems.append("%s: %s is negative" % (name, k))
    if not 10 <= d["count"] <= 300:
        problems.append("%s: count %d is not modest" % (name, d["count"]))
    if d["life"] <= 0 or d["rate"] <= 0:
        problems.append("%s: emits nothing" % name)
    span = d["duration"] + d["life"] + d["lifeVariance"]
    if name in SHORT_EFFECTS and not (d["duration"] > 0 and span < 2.0):
        problems.append("%s: lasts %.2f s, must end within 2 s" % (name, span))
    if name in WIDE_EFFECTS and not (d["duration"] > 0 and 2.0 <= span <= 10.0 and min(d["spread"]) >= 200):
        problems.append("%s: should cover the room for a few seconds" % name)


def check(root):
    problems = []
    man_path = os.path.join(root, "MANIFEST.txt")
    if not os.path.isfile(man_path):
        return ["MANIFEST.txt missing in %s" % root]
    with open(man_path, encoding="utf-8") as f:
        names = [n for n in f.read().split("\n") if n]
    if names != sorted(names) or len(set(names)) != len(names):
        problems.append("MANIFEST.txt: not sorted or has duplicates")
    present = set(os.listdir(root)) - {"MANIFEST.txt"}
    for n in sorted(present - set(names)):
        problems.append("%s: in assets/ but not in MANIFEST.txt" % n)
    pics, pic_bytes, snd_bytes = {}, 0, 0
    for n in names:
        p = os.path.join(root, n)
        if n not in present or not os.path.isfile(p):
            problems.append("%s: missing" % n)
            continue
        if n.endswith(".png"):
            pic_bytes += os.path.getsize(p)
            pics[n] = check_picture(p, n, problems)
        elif n.endswith((".mp3", ".wav")):
            snd_bytes += os.path.getsize(p)
            check_sound(p, n, problems)
        elif n.endswith(".plist"):
            check_particle(p, n, present, problems)
        else:
            problems.append("%s: unexpected kind of file" % n)
    check_variants(pics, problems)
    check_wide(pics, problems)
    check_language_board(pics, problems)
    check_label_heights(pics, problems)
    check_likeness(root, sorted(n for n, im in pics.items() if im is not None), problems)
    check_mix(root, problems)
    if pic_bytes > PICTURE_BYTES_MAX:
        problems.append("pictures total %.1f MB, limit 20 MB" % (pic_bytes / 2 ** 20))
    if snd_bytes > SOUND_BYTES_MAX:
        problems.append("sounds total %.1f MB, limit 5 MB" % (snd_bytes / 2 ** 20))
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")
    problems = check(root)
    for p in problems:
        print("FAIL " + p)
    if problems:
        print("%d problem(s) in %s" % (len(problems), root))
        return 1
    print("asset pack OK: %s" % root)
    return 0


if __name__ == "__main__":
    sys.exit(main())
