"""Every picture of the game, by file name. pictures() returns an ordered list of
(name, maker) where maker() returns a PIL RGBA image."""
import math
import random
from PIL import Image
from .draw import Canvas, dk, lt, rgba, fit, OUTLINE as OL
from . import furniture as F

W, H = 1024, 768
# The keep-proportions layout shows 1024 x 768 at one scale, centred: a 2560 x 1080 window
# (64:27) sees 1820.4 design pixels across, so each full-screen background has a twin this wide.
WIDE = 1822
WHITE = (255, 255, 255, 255)
SKIN = (255, 214, 170, 255)
PINK = (255, 120, 170, 255)
BLUE = (80, 160, 240, 255)
GREEN = (90, 200, 110, 255)
YELLOW = (255, 210, 60, 255)
ORANGE = (255, 150, 50, 255)
RED = (235, 70, 70, 255)
PURPLE = (160, 110, 220, 255)
BROWN = (150, 100, 60, 255)

# six colourways (main, accent) and patterns; variant n uses entry n-1
PALETTE = [((255, 130, 170, 255), (130, 90, 200, 255)),
           ((90, 170, 240, 255), (255, 200, 70, 255)),
           ((110, 205, 140, 255), (240, 110, 90, 255)),
           ((255, 205, 80, 255), (80, 140, 220, 255)),
           ((180, 140, 230, 255), (90, 200, 190, 255)),
           ((255, 150, 100, 255), (120, 180, 90, 255))]
PATTERNS = ["stripes", "dots", "checks", "flowers", "zigzag", "plain"]
FLOOR_COLS = [(214, 160, 110, 255), (170, 200, 230, 255), (235, 205, 160, 255),
              (200, 170, 210, 255), (160, 205, 170, 255), (190, 130, 85, 255)]
WALL_COLS = [(255, 215, 225, 255), (205, 230, 250, 255), (220, 245, 215, 255),
             (255, 240, 190, 255), (230, 215, 250, 255), (255, 225, 200, 255)]


def item(drawer, w, h, col, acc, pat, **kw):
    def make():
        c = Canvas(w, h)
        drawer(c, 0, 0, w, h, col, acc, pat, **kw)
        return c.result()
    return make


# ---------------------------------------------------------------- decoration rooms
# stem: (drawer, w, h, kind); kind picks the colour source
LEVEL3 = [
    ("bed", F.bed, 340, 290, "item"),
    ("cher", F.armchair, 150, 190, "item"),
    ("floor", F.floor_planks, 1024, 460, "floor"),
    ("juomer", F.chandelier, 160, 130, "item"),
    ("kabet", F.wall_cabinet, 120, 160, "item"),
    ("karpet", F.rug, 420, 150, "item"),
    ("Locker", F.wardrobe, 140, 320, "item"),
    ("dressing-table", F.dressing_table, 230, 300, "item"),
    ("wall", F.wall_paper, 1032, 500, "wall"),  # wider than the window: its point is off centre
    ("windo", F.window, 220, 170, "item"),
]
LEVEL4 = [
    ("chair", F.stool, 140, 180, "item"),
    ("spa", F.spa_shelf, 260, 130, "item"),
    ("gendy", F.vanity, 200, 220, "item"),
    ("floor", F.tiles, 1024, 380, "floor"),
    ("mirror", F.mirror, 180, 200, "item"),
    ("tub", F.bathtub, 380, 220, "item"),
    ("carpet", F.bath_mat, 260, 110, "item"),
    ("wall", None, 1032, 580, "wall"),  # likewise
    ("light", F.ceiling_lamp, 140, 120, "item"),
    ("towel", F.towel_rail, 120, 200, "item"),
    ("window", F.round_window, 200, 200, "item"),
]
# positions of the items in the room (design points, y up) for composing thumbnails
LEVEL3_POS = [("floor", 511, 251, 1.1), ("wall", 513, 522, 1), ("karpet", 542, 165, 1), ("bed", 679, 418, 1),
              ("dressing-table", 144, 379, 1), ("juomer", 517, 709, 1), ("kabet", 446, 511, 1),
              ("Locker", 949, 428, 1), ("cher", 860, 187, 1), ("windo", 782, 670, 1)]
LEVEL4_POS = [("floor", 513, 187, 1.1), ("wall", 511, 478, 1), ("carpet", 716, 200, 1), ("chair", 903, 231, 1),
              ("spa", 527, 456, 1), ("mirror", 802, 618, 1), ("tub", 366, 198, 1), ("gendy", 802, 385, 1),
              ("light", 397, 705, 1), ("towel", 941, 517, 1), ("window", 251, 532, 1)]


def bath_wall(c, x0, y0, w, h, col, acc, pat):
    # bottom 60 px left clear so the floor shows below the wall line
    F.tiles(c, x0, y0, w, h - 60, col, acc, pat, step=56)
    c.rect((x0, y0 + h - 78, x0 + w, y0 + h - 60), dk(col, 0.8))


def variant_colours(kind, n):
    col, acc = PALETTE[n - 1]
    if kind == "floor":
        col = FLOOR_COLS[n - 1]
    elif kind == "wall":
        col = WALL_COLS[n - 1]
    return col, acc


def deco_item(stem, drawer, w, h, kind, n):
    col, acc = variant_colours(kind, n)
    return item(drawer, w, h, col, acc, PATTERNS[n - 1])


def category_button(drawer, w, h, kind, v, ring):
    """Round button with a small picture of the item (its default look)."""
    def make():
        c = Canvas(86, 86)
        c.circle(43, 44, 40, dk(ring, 0.8))
        c.circle(43, 42, 40, WHITE, ring, 5)
        col, acc = variant_colours(kind, v)
        if kind in ("floor", "wall"):
            sw = Canvas(56, 56)
            sub = Canvas(224, 224)
            drawer(sub, 0, 0, 224, 224, col, acc, PATTERNS[v - 1])
            icon = sub.result().resize((56, 56), Image.LANCZOS)
            m = Canvas(56, 56)
            m.rect((0, 0, 56, 56), WHITE, r=10)
            sw.paste(icon, 0, 0)
            sw.clip_to(m)
            sw.rect((0, 0, 56, 56), None, OL, 2, r=10)
            icon = sw.result()
        else:
            sub = Canvas(w, h)
            drawer(sub, 0, 0, w, h, col, acc, PATTERNS[v - 1])
            icon = fit(sub.result(), 58, 58)
        c.paste(icon, 43 - icon.width / 2, 42 - icon.height / 2)
        return c.result()
    return make


def compose_room(level, scale=1.0):
    """The default decorated room as the game lays it out (for thumbnails)."""
    table, pos, v = (LEVEL3, LEVEL3_POS, 6) if level == 3 else (LEVEL4, LEVEL4_POS, 5)
    info = {t[0]: t for t in table}
    room = Image.new("RGBA", (W, H), (0, 0, 0, 255))
    for stem, x, y, s in pos:
        _, drawer, w, h, kind = info[stem]
        if drawer is None:
            drawer = bath_wall
        im = deco_item(stem, drawer, w, h, kind, v)()
        if s != 1:
            im = im.resize((int(w * s), int(h * s)), Image.LANCZOS)
        room.alpha_composite(im, (int(x - im.width / 2), int(H - y - im.height / 2)))
    return room


# ---------------------------------------------------------------- cleaning rooms

def wide_canvas(width):
    """A canvas `width` wide whose drawing origin sits where the 1024-wide picture's would, centred;
    returns it with the x range it covers in those coordinates."""
    c = Canvas(width, H)
    c.ox = (width - W) / 2
    return c, -c.ox, W + c.ox


def hotel_room(width=W):
    c, x0, x1 = wide_canvas(width)
    horizon = 408  # picture row of the wall/floor line
    # wall and floor run on across the whole width; the furniture stays where it is
    F.wall_paper(c, x0, 0, x1 - x0, horizon, (250, 232, 200, 255), (180, 120, 80, 255), "stripes")
    F.floor_planks(c, x0, horizon, x1 - x0, H - horizon, (170, 80, 80, 255), (120, 60, 60, 255), "dots")
    F.window(c, 90, 70, 260, 210, (120, 170, 220, 255), (70, 110, 170, 255), "plain")
    # painting over the bed
    c.rect((520, 60, 720, 180), (230, 190, 90, 255), OL, 4, r=6)
    c.vgrad((534, 74, 706, 166), (140, 210, 250, 255), (210, 240, 255, 255))
    c.poly([(534, 166), (600, 100), (650, 140), (680, 115), (706, 166)], (110, 190, 110, 255), OL, 3)
    F.bed(c, 450, 190, 400, 300, (110, 160, 220, 255), (140, 90, 60, 255), "plain")
    F.wardrobe(c, 890, 200, 120, 230, (200, 150, 100, 255), (240, 200, 80, 255), "plain")
    # bedside lamp and table
    c.rect((378, 350, 448, 440), (190, 130, 80, 255), OL, 4, r=6)
    c.rect((408, 300, 418, 350), OL)
    c.poly([(390, 300), (436, 300), (446, 262), (380, 262)], (255, 220, 120, 255), OL, 3)
    c.rect((380, 440, 392, 470), dk(BROWN), OL, 2)
    c.rect((434, 440, 446, 470), dk(BROWN), OL, 2)
    return c.result()


def kids_room(width=W):
    c, x0, x1 = wide_canvas(width)
    horizon = 430
    F.wall_paper(c, x0, 0, x1 - x0, horizon, (200, 230, 250, 255), (90, 140, 210, 255), "dots")
    F.floor_planks(c, x0, horizon, x1 - x0, H - horizon, (220, 170, 110, 255), (150, 100, 60, 255), "plain")
    F.window(c, 380, 60, 240, 200, (255, 170, 90, 255), (200, 90, 60, 255), "stripes")
    F.wall_cabinet(c, 120, 90, 130, 150, (120, 200, 140, 255), (255, 200, 70, 255), "plain")
    F.bed(c, 640, 240, 330, 250, (255, 140, 170, 255), (120, 90, 200, 255), "flowers")
    F.armchair(c, 260, 290, 130, 170, (255, 200, 80, 255), (90, 160, 230, 255), "dots")
    F.rug(c, 330, 520, 360, 110, (120, 190, 240, 255), (255, 200, 70, 255), "stripes")
    # toy shelf with a ball
    c.circle(925, 205, 28, RED, OL, 3)
    c.line([(900, 200), (950, 210)], WHITE, 5)
    return c.result()


# ---------------------------------------------------------------- trash, dirt, tools

def trash(kind):
    def make():
        c = Canvas(96, 96)
        if kind == "paper":
            pts = []
            rnd = random.Random(7)
            for i in range(14):
                a = i / 14 * 2 * math.pi
                r = 34 + rnd.uniform(-6, 6)
                pts.append((48 + r * math.cos(a), 50 + r * math.sin(a)))
            c.poly(pts, (245, 245, 235, 255), OL, 3)
            for a, b in [((30, 40), (55, 52)), ((45, 30), (50, 60)), ((58, 44), (70, 66)), ((28, 62), (48, 70))]:
                c.line([a, b], (180, 180, 170, 255), 3)
        elif kind == "can":
            c.rect((26, 14, 70, 84), RED, OL, 3, r=8)
            c.rect((26, 36, 70, 60), WHITE)
            c.text((48, 48), "FIZZ", 11, RED)
            c.rect((26, 14, 70, 84), None, OL, 3, r=8)
            c.ellipse((26, 8, 70, 22), (200, 200, 210, 255), OL, 3)
            c.line([(40, 30), (54, 26)], WHITE, 4)
        elif kind == "banana":
            # curved fruit, brown stalk on the right, dark tip on the left
            outer = [(48 + 40 * math.cos(math.radians(a)), 16 + 58 * math.sin(math.radians(a))) for a in range(15, 166, 10)]
            inner = [(48 + 30 * math.cos(math.radians(a)), 12 + 40 * math.sin(math.radians(a))) for a in range(165, 14, -10)]
            c.poly(outer + inner, (250, 215, 70, 255), OL, 3)
            c.line([(48 + 35 * math.cos(math.radians(a)), 14 + 49 * math.sin(math.radians(a))) for a in range(45, 136, 10)], (225, 180, 50, 255), 3, round_ends=False)
            c.circle(outer[-1][0] + 3, outer[-1][1] - 2, 5, (90, 60, 30, 255))
            c.poly([(outer[0][0], outer[0][1]), (outer[0][0] + 6, outer[0][1] - 16), (outer[0][0] - 2, outer[0][1] - 18), (inner[-1][0], inner[-1][1])], BROWN, OL, 2)
        elif kind == "bottle":
            c.rect((30, 36, 66, 90), (120, 210, 160, 200), OL, 3, r=10)
            c.rect((38, 14, 58, 40), (120, 210, 160, 200), OL, 3, r=4)
            c.rect((36, 6, 60, 16), BLUE, OL, 3, r=3)
            c.rect((30, 52, 66, 70), (255, 255, 255, 230))
            c.line([(38, 44), (38, 82)], (230, 255, 240, 255), 4)
        elif kind == "box":
            c.poly([(16, 34), (62, 24), (82, 38), (36, 50)], (225, 180, 120, 255), OL, 3)
            c.poly([(16, 34), (36, 50), (36, 88), (16, 72)], (190, 140, 90, 255), OL, 3)
            c.poly([(36, 50), (82, 38), (82, 76), (36, 88)], (210, 160, 105, 255), OL, 3)
            c.line([(56, 44), (56, 82)], (240, 220, 160, 255), 4)
        elif kind == "apple":
            c.ellipse((26, 10, 70, 34), RED, OL, 3)
            c.rect((36, 26, 60, 70), (250, 240, 200, 255), OL, 3, r=10)
            c.ellipse((26, 62, 70, 88), RED, OL, 3)
            c.rect((46, 2, 50, 14), BROWN)
            c.circle(44, 46, 3, BROWN)
            c.circle(52, 52, 3, BROWN)
        elif kind == "pizza":
            c.poly([(14, 22), (82, 22), (48, 88)], (255, 210, 100, 255), OL, 3)
            c.rect((10, 14, 86, 28), (210, 140, 60, 255), OL, 3, r=7)
            for x, y in ((34, 38), (58, 40), (48, 60)):
                c.circle(x, y, 6, RED, OL, 2)
        elif kind == "tissue":
            c.poly([(20, 70), (30, 30), (48, 44), (62, 22), (78, 62), (58, 84), (36, 82)], (235, 245, 255, 255), OL, 3)
            c.line([(40, 50), (56, 66)], (190, 200, 220, 255), 3)
            c.line([(52, 40), (64, 56)], (190, 200, 220, 255), 3)
        elif kind == "sock":
            c.poly([(36, 10), (62, 10), (62, 60), (82, 70), (78, 88), (40, 84), (36, 60)], (120, 190, 240, 255), OL, 3)
            c.rect((36, 10, 62, 22), WHITE, OL, 3)
            c.line([(38, 40), (60, 40)], YELLOW, 5)
        elif kind == "chips":
            c.poly([(22, 14), (74, 14), (80, 84), (16, 84)], ORANGE, OL, 3)
            c.line([(22, 20), (74, 20)], dk(ORANGE), 3)
            c.circle(48, 50, 16, YELLOW, OL, 2)
            c.text((48, 50), "!", 18, RED)
        return c.result()
    return make


HOTEL_TRASH = ["paper", "can", "banana", "bottle", "box", "apple", "pizza", "tissue"]
ROOM_TRASH = ["bottle", "chips", "paper", "can", "banana", "sock", "box"]


def dirt(w, h, seed, col):
    m = 3  # every blot keeps this far from the edge, so the picture never cuts one off

    def inside(cx, cy, rx, ry):
        rx = min(rx, cx - m, w - m - cx)
        ry = min(ry, cy - m, h - m - cy)
        return (cx - rx, cy - ry, cx + rx, cy + ry)

    def make():
        rnd = random.Random(seed)
        c = Canvas(w, h)
        for i in range(9):
            rw = rnd.uniform(0.25, 0.45) * w
            rh = rnd.uniform(0.25, 0.45) * h
            cx = w / 2 + rnd.uniform(-0.22, 0.22) * w
            cy = h / 2 + rnd.uniform(-0.2, 0.2) * h
            c.ellipse(inside(cx, cy, rw, rh) if i == 0 else inside(cx, cy, rw / 2, rh / 2), rgba(col, 215))
        for i in range(8):
            a = rnd.uniform(0, 2 * math.pi)
            r = rnd.uniform(0.38, 0.46)
            x, y = w / 2 + math.cos(a) * r * w, h / 2 + math.sin(a) * r * h
            s = rnd.uniform(3, 7)
            c.ellipse(inside(x, y, s, s), rgba(col, 215))
        for i in range(5):
            x, y = rnd.uniform(0.3, 0.7) * w, rnd.uniform(0.3, 0.7) * h
            c.circle(x, y, rnd.uniform(4, 9), rgba(dk(col, 0.7), 200))
        return c.result()
    return make


def broom():
    c = Canvas(170, 230)
    # handle: top-right end held by the finger (anchor 0.9, 0.9 of the picture)
    c.line([(153, 23), (60, 150)], (190, 120, 70, 255), 12)
    c.line([(153, 23), (60, 150)], None or (220, 160, 100, 255), 5)
    c.circle(153, 23, 9, RED, OL, 3)
    head = [(56, 136), (80, 160), (46, 226), (4, 196)]
    c.poly(head, (240, 200, 90, 255), OL, 4)
    for i in range(1, 7):
        t = i / 7
        a = (56 + (80 - 56) * t, 136 + 24 * t)
        b = (4 + 42 * t, 196 + 30 * t)
        c.line([a, b], (200, 150, 50, 255), 3)
    c.poly([(50, 132), (86, 160), (80, 168), (44, 140)], RED, OL, 3)
    return c.result()


def mop():
    c = Canvas(170, 230)
    c.line([(153, 23), (66, 156)], OL, 14)
    c.line([(153, 23), (66, 156)], (90, 150, 230, 255), 9)
    c.circle(153, 23, 10, YELLOW, OL, 3)
    rnd = random.Random(3)
    strands = []
    for i in range(10):
        x = 34 + i * 7
        strands.append(((x, 168), (x - 20 + rnd.uniform(-8, 8), 222 + rnd.uniform(-6, 4))))
    for a, b in strands:
        c.line([a, b], OL, 11)
    for a, b in strands:
        c.line([a, b], (245, 245, 250, 255), 7)
    c.rect((30, 150, 104, 174), BLUE, OL, 3, r=8)
    return c.result()


def dustbin(part):
    # body spans x 10..140, rim top at row 27 (design y ~178, under the lid's hinge)
    def make():
        c = Canvas(150, 150)
        col = (80, 170, 110, 255)
        if part == "back":
            c.ellipse((8, 20, 142, 42), dk(col, 0.7), OL, 3)
            c.ellipse((16, 25, 134, 40), (40, 60, 50, 255))
        else:
            body = [(10, 31), (140, 31), (128, 146), (22, 146)]
            c.poly(body, col, OL, 4)
            for x in (45, 75, 105):
                c.line([(x, 45), (x - (x - 75) * 0.1, 132)], dk(col, 0.8), 6)
            c.rect((6, 26, 144, 40), lt(col, 0.2), OL, 4, r=7)
            # recycling mark
            c.circle(75, 92, 17, WHITE, OL, 2)
            for a in (90, 210, 330):  # three arrows chasing round: recycling
                ca, sa = math.cos(math.radians(a)), math.sin(math.radians(a))
                c.line([(75 + 10 * math.cos(math.radians(a - 50)), 92 + 10 * math.sin(math.radians(a - 50))), (75 + 10 * ca, 92 + 10 * sa)], col, 4)
                c.circle(75 + 10 * ca, 92 + 10 * sa, 3.5, col)
        return c.result()
    return make


def dustbin_cap():
    # hinge at (0.1, 0.85): 15 px from the left, 7 px below the top
    c = Canvas(150, 48)
    col = (80, 170, 110, 255)
    c.rect((6, 3, 146, 17), lt(col, 0.25), OL, 4, r=7)
    c.rect((66, 0, 88, 6), dk(col, 0.8), OL, 2, r=3)
    c.circle(15, 7, 4, dk(col, 0.5))
    return c.result()


def hand():
    c = Canvas(90, 120)
    # pointing up; the game turns it towards the dustbin
    c.rect((34, 4, 54, 64), SKIN, OL, 3, r=10)
    c.rect((18, 50, 76, 104), SKIN, OL, 3, r=18)
    for x in (54, 66):
        c.rect((x - 2, 50, x + 12, 72), SKIN, OL, 3, r=7)
    c.rect((8, 60, 26, 90), SKIN, OL, 3, r=8)
    c.rect((22, 100, 72, 118), (90, 160, 240, 255), OL, 3, r=5)
    c.line([(38, 14), (38, 24)], WHITE, 3)
    return c.result()


def hint_ring():
    c = Canvas(130, 130)
    c.circle(65, 65, 58, (255, 240, 120, 90), (255, 200, 40, 255), 6)
    for a in range(0, 360, 45):
        x, y = 65 + 50 * math.cos(math.radians(a)), 65 + 50 * math.sin(math.radians(a))
        c.circle(x, y, 5, WHITE)
    return c.result()


def snot():
    c = Canvas(24, 24)
    c.circle(12, 12, 10, (160, 210, 90, 200), dk((160, 210, 90, 255)), 2)
    return c.result()


# ---------------------------------------------------------------- outdoor and characters

def sky_bg(ground=True, rays=False, width=W):
    c, x0, x1 = wide_canvas(width)
    c.vgrad((x0, 0, x1, H), (100, 190, 255, 255), (210, 240, 255, 255))
    if rays:
        ray = c.layer()
        for i in range(16):
            a0 = math.radians(i * 22.5)
            a1 = math.radians(i * 22.5 + 11)
            ray.poly([(512, 300), (512 + 1400 * math.cos(a0), 300 + 1400 * math.sin(a0)),
                      (512 + 1400 * math.cos(a1), 300 + 1400 * math.sin(a1))], (255, 255, 255, 255))
        c.merge(ray, 0.18)
    c.circle(150 if not rays else 900, 110, 60, (255, 230, 90, 255), (255, 190, 50, 255), 6)
    if ground:
        if x0 < 0:  # more hills behind, to the wide picture's edges
            c.ellipse((x0 - 250, 490, 60, 890), (120, 205, 105, 255), dk((120, 205, 105, 255), 0.85), 4)
            c.ellipse((980, 470, x1 + 250, 900), (125, 208, 108, 255), dk((125, 208, 108, 255), 0.85), 4)
        c.ellipse((-300, 480, 600, 900), (130, 210, 110, 255), dk((130, 210, 110, 255), 0.85), 4)
        c.ellipse((400, 500, 1350, 920), (110, 195, 100, 255), dk((110, 195, 100, 255), 0.85), 4)
        c.rect((x0, 600, x1, H), (100, 185, 90, 255))
        rnd = random.Random(11)
        flowers = [(rnd.uniform(0, W), rnd.uniform(610, 760)) for i in range(40)]
        if x0 < 0:
            more = random.Random(12)
            for i in range(30):
                x = more.uniform(x0, 0) if i % 2 else more.uniform(W, x1)
                flowers.append((x, more.uniform(610, 760)))
        for i, (x, y) in enumerate(flowers):
            col = [PINK, YELLOW, WHITE, PURPLE][i % 4]
            for a in range(0, 360, 72):
                c.circle(x + 6 * math.cos(math.radians(a)), y + 6 * math.sin(math.radians(a)), 5, col)
            c.circle(x, y, 4, ORANGE)
    return c.result()


def loading_bg(width=W):
    c, x0, x1 = wide_canvas(width)
    c.vgrad((x0, 0, x1, H), (90, 180, 250, 255), (200, 235, 255, 255))
    if x0 < 0:  # more hills behind, to the wide picture's edges
        c.ellipse((x0 - 250, 430, 40, 830), (112, 196, 102, 255), dk((112, 196, 102, 255), 0.85), 4)
        c.ellipse((1000, 420, x1 + 250, 840), (115, 198, 105, 255), dk((115, 198, 105, 255), 0.85), 4)
    c.ellipse((-200, 420, 560, 820), (120, 200, 110, 255), dk((120, 200, 110, 255), 0.85), 4)
    c.ellipse((380, 440, 1250, 860), (105, 190, 95, 255), dk((105, 190, 95, 255), 0.85), 4)
    c.rect((x0, 560, x1, H), (95, 180, 85, 255))
    # winding path
    c.poly([(420, 560), (600, 560), (760, 768), (260, 768)], (235, 210, 160, 255))
    rnd = random.Random(5)
    for i in range(30):
        x, y = rnd.uniform(0, W), rnd.uniform(580, 760)
        if 250 < x < 770 and y > 570:
            continue
        c.line([(x, y), (x - 4, y - 12)], (70, 150, 60, 255), 3)
        c.line([(x, y), (x + 4, y - 12)], (70, 150, 60, 255), 3)
    if x0 < 0:
        more = random.Random(6)
        for i in range(24):
            x = more.uniform(x0, 0) if i % 2 else more.uniform(W, x1)
            y = more.uniform(580, 760)
            c.line([(x, y), (x - 4, y - 12)], (70, 150, 60, 255), 3)
            c.line([(x, y), (x + 4, y - 12)], (70, 150, 60, 255), 3)
    return c.result()


CLOUD_MARGIN = 4  # transparent pixels all round: a bump that reached the edge was cut flat


def cloud(w, h, seed):
    """A cloud of five bumps on a rounded base, drawn as if on a w x h picture; the picture grows evenly
    on both sides of an axis where a bump or the shadow would come closer than CLOUD_MARGIN to its edge,
    so the cloud stays the size and at the centre it was."""
    rnd = random.Random(seed)
    bumps = []
    n = 5
    for i in range(n):
        cx = w * (0.18 + 0.64 * i / (n - 1))
        r = h * rnd.uniform(0.26, 0.42) * (1.2 if i in (1, 2) else 1)
        bumps.append((cx, h * 0.62 - r * 0.4, r))
    shadow = 6
    x0 = min(cx - r for cx, cy, r in bumps)
    x1 = max(cx + r for cx, cy, r in bumps)
    y0 = min(cy - r for cx, cy, r in bumps)
    y1 = max(max(cy + shadow + r for cx, cy, r in bumps), h * 0.92)
    px = math.ceil(max(0, CLOUD_MARGIN - x0, x1 - (w - CLOUD_MARGIN)))
    py = math.ceil(max(0, CLOUD_MARGIN - y0, y1 - (h - CLOUD_MARGIN)))

    def make():
        c = Canvas(w + 2 * px, h + 2 * py)
        c.ox = px

        def at(box):
            return (box[0], box[1] + py, box[2], box[3] + py)
        sh = c.layer()
        for cx, cy, r in bumps:
            sh.circle(cx, cy + py + shadow, r, (170, 200, 230, 255))
        sh.rect(at((w * 0.12, h * 0.5, w * 0.88, h * 0.92)), (170, 200, 230, 255), r=h * 0.2)
        c.merge(sh)
        for cx, cy, r in bumps:
            c.circle(cx, cy + py, r, WHITE)
        c.rect(at((w * 0.12, h * 0.45, w * 0.88, h * 0.86)), WHITE, r=h * 0.2)
        return c.result()
    return make


def tree(kind):
    def make():
        w, h = 200, 300
        c = Canvas(w, h)
        c.poly([(88, h), (112, h), (108, 150), (92, 150)], (140, 90, 50, 255), OL, 3)
        if kind == 1:
            for cx, cy, r in [(100, 80, 70), (55, 130, 50), (145, 130, 50), (100, 150, 55)]:
                c.circle(cx, cy, r, (80, 180, 80, 255), OL, 3)
            for cx, cy in [(70, 90), (130, 100), (100, 140), (80, 150)]:
                c.circle(cx, cy, 8, RED, OL, 2)
        elif kind == 2:
            for i, (y0, half) in enumerate([(10, 50), (60, 70), (110, 90)]):
                c.poly([(100, y0), (100 + half, y0 + 100), (100 - half, y0 + 100)], (60, 160, 90, 255), OL, 3)
        else:
            c.ellipse((25, 10, 175, 200), (130, 200, 80, 255), OL, 3)
            c.ellipse((50, 30, 110, 90), (160, 220, 110, 255))
        return c.result()
    return make


def bird(frame):
    def make():
        c = Canvas(80, 60)
        wing = [-45, -15, 15, 35, 0][frame]
        col = (255, 140, 80, 255)
        c.ellipse((14, 22, 60, 48), col, OL, 3)
        c.poly([(14, 34), (2, 26), (4, 42)], dk(col, 0.8), OL, 2)
        c.circle(60, 28, 12, col, OL, 3)
        c.poly([(70, 26), (80, 30), (70, 33)], YELLOW, OL, 2)
        c.circle(63, 25, 3, OL)
        a = math.radians(wing)
        tip = (34 - 20 * math.cos(a) * 0.4, 34 - 30 * math.sin(-a) - 4)
        tip = (30, 34 + 28 * math.sin(a))
        c.poly([(26, 32), (46, 32), tip], lt(col, 0.3), OL, 3)
        return c.result()
    return make


def kid(phase, girl, w=130, h=220, wave=False):
    """A child seen from the front; phase moves arms and legs for the walk."""
    def make():
        c = Canvas(w, h)
        s = w / 130
        bob = -abs(math.sin(phase)) * 5 * s
        cx = w / 2
        shirt = PINK if girl else BLUE
        pants = (90, 90, 200, 255) if not girl else (255, 200, 70, 255)
        sw = math.sin(phase)
        # legs
        for side, k in ((-1, sw), (1, -sw)):
            hx = cx + side * 12 * s
            lift = max(0, k) * 14 * s
            c.line([(hx, 150 * s + bob), (hx + side * 2 * s, 196 * s - lift + bob)], SKIN if girl else pants, 14 * s)
            c.ellipse((hx - 12 * s, 190 * s - lift + bob, hx + 14 * s, 206 * s - lift + bob), (120, 70, 50, 255), OL, 3)
        # body
        if girl:
            c.poly([(cx - 22 * s, 88 * s + bob), (cx + 22 * s, 88 * s + bob), (cx + 36 * s, 156 * s + bob), (cx - 36 * s, 156 * s + bob)], shirt, OL, 3)
            for i in range(4):
                c.circle(cx - 24 * s + i * 16 * s, 146 * s + bob, 4 * s, WHITE)
        else:
            c.rect((cx - 24 * s, 88 * s + bob, cx + 24 * s, 140 * s + bob), shirt, OL, 3, r=10 * s)
            c.rect((cx - 24 * s, 132 * s + bob, cx + 24 * s, 156 * s + bob), pants, OL, 3, r=6 * s)
            c.star(cx, 110 * s + bob, 10 * s, 4 * s, YELLOW)
        # arms hang from the shoulders and swing out and in with the step
        for side, k in ((-1, -sw), (1, sw)):
            sx, sy = cx + side * 22 * s, 96 * s + bob
            if wave and side == 1:
                ex, ey = sx + 30 * s, sy - 38 * s
            else:
                ang = math.radians(side * (14 + 16 * k))
                ex, ey = sx + 42 * s * math.sin(ang), sy + 42 * s * math.cos(ang)
            c.line([(sx, sy), (ex, ey)], shirt, 12 * s)
            c.circle(ex, ey, 7 * s, SKIN, OL, 2)
        # head
        hy = 52 * s + bob
        hair = (110, 60, 30, 255) if girl else (60, 40, 30, 255)
        if girl:
            c.ellipse((cx - 40 * s, hy - 36 * s, cx + 40 * s, hy + 44 * s), hair, OL, 3)
            for side in (-1, 1):
                c.circle(cx + side * 42 * s, hy + 4 * s, 12 * s, hair, OL, 3)
                c.circle(cx + side * 34 * s, hy - 8 * s, 6 * s, PINK, OL, 2)
        c.circle(cx, hy, 34 * s, SKIN, OL, 3)
        c.pieslice((cx - 36 * s, hy - 38 * s, cx + 36 * s, hy + 22 * s), 180, 360, hair, OL, 3)
        for side in (-1, 1):
            c.circle(cx + side * 12 * s, hy + 4 * s, 4.5 * s, OL)
            c.circle(cx + side * 11 * s, hy + 2.5 * s, 1.5 * s, WHITE)
            c.circle(cx + side * 22 * s, hy + 14 * s, 6 * s, (255, 160, 160, 160))
        c.arc((cx - 12 * s, hy + 6 * s, cx + 12 * s, hy + 22 * s), 20, 160, OL, 3)
        return c.result()
    return make


def loading_bar(frame):
    def make():
        w, h = 420, 70
        c = Canvas(w, h)
        c.rect((4, 8, w - 4, h - 4), (110, 70, 160, 255), OL, 4, r=28)
        c.rect((14, 18, w - 14, h - 14), (70, 40, 110, 255), r=18)
        fill = 14 + (w - 28) * (frame + 1) / 4
        c.rect((14, 18, fill, h - 14), (255, 200, 70, 255), r=18)
        st = c.layer()
        for i in range(-2, 20):
            x = 14 + i * 28 + frame * 7
            st.poly([(x, 18), (x + 14, 18), (x - 2, h - 14), (x - 16, h - 14)], (255, 240, 150, 255))
        m = c.layer()
        m.rect((14, 18, fill, h - 14), WHITE, r=18)
        st.clip_to(m)
        c.merge(st)
        c.rect((22, 22, fill - 8 if fill > 40 else 30, 28), (255, 255, 255, 140), r=3)
        return c.result()
    return make


# ---------------------------------------------------------------- titles and languages

# (font kind, own name, subtitle), in the order of the game's stored numbers: the catalogue's
# language rows (Classes/Catalogue.cpp), held to them by tools/check_languages.py.
LANGS = [
    ("arabic", "العربية", "نظّف وزيّن"),
    ("zh", "中文", "打扫和装饰"),
    ("latin", "English", "Clean & Decorate"),
    ("latin", "Français", "Nettoie et décore"),
    ("latin", "Deutsch", "Putzen & Dekorieren"),
    ("deva", "हिन्दी", "सफ़ाई और सजावट"),
    ("latin", "Bahasa Indonesia", "Bersihkan & Hias"),
    ("ja", "日本語", "おそうじとかざりつけ"),
    ("ko", "한국어", "청소하고 꾸미기"),
    ("latin", "Русский", "Уборка и украшение"),
    ("latin", "Español", "Limpia y decora"),
]
NAME = "Trelvask"
LABEL_SIZE = 52  # a language button's name
LABEL_SIZE_TWO_LINES = 48  # what two lines leave room for in the button's face
TITLE_COLS = [PINK, BLUE, ORANGE, PURPLE, GREEN, (255, 110, 90, 255), (60, 190, 200, 255), (240, 80, 140, 255)]


def game_name(c, cx, cy, size):
    x = cx - c.text_width(NAME, size) / 2
    for i, ch in enumerate(NAME):
        cw = c.text_width(ch, size)
        c.text((x + cw / 2, cy + (4 if i % 2 else -4)), ch, size, TITLE_COLS[i % len(TITLE_COLS)], stroke=size / 10, stroke_fill=WHITE)
        x += cw + 1


def title_picture(i):
    def make():
        kind, _, sub = LANGS[i]
        w, h = 560, 250
        c = Canvas(w, h)
        c.rect((10, 150, w - 10, 232), (255, 255, 255, 235), OL, 4, r=36)
        game_name(c, w / 2, 80, 104)
        size = 40
        while c.text_width(sub, size, kind) > w - 60 and size > 16:
            size -= 2
        c.text((w / 2, 190), sub, size, (120, 70, 170, 255), kind=kind)
        c.star(40, 40, 22, 9, YELLOW, OL, 3)
        c.star(w - 40, 52, 18, 7, YELLOW, OL, 3)
        return c.result()
    return make


def language_button(i):
    def make():
        kind, name, _ = LANGS[i]
        w, h = 300, 120
        c = Canvas(w, h)
        col = PALETTE[i % 6][0]
        c.rect((6, 12, w - 6, h - 4), dk(col, 0.75), r=36)
        c.rect((6, 6, w - 6, h - 12), col, OL, 4, r=36)
        c.rect((22, 14, w - 22, 30), (255, 255, 255, 90), r=8)
        # A name too long for one line at the others' size goes on two, so its letters stay as tall.
        lines = [name]
        if c.text_width(name, LABEL_SIZE, kind) > w - 40 and " " in name:
            lines = name.split(" ", 1)
        size = LABEL_SIZE if len(lines) == 1 else LABEL_SIZE_TWO_LINES
        while max(c.text_width(t, size, kind) for t in lines) > w - 40 and size > 16:
            size -= 2
        step = size * 0.9  # from one line's middle to the next's
        top = h / 2 - 4 - step * (len(lines) - 1) / 2
        for k, t in enumerate(lines):
            c.text((w / 2, top + k * step), t, size, WHITE, kind=kind, stroke=3, stroke_fill=dk(col, 0.5))
        return c.result()
    return make


def salon_title():
    c = Canvas(520, 200)
    c.poly([(10, 90), (60, 70), (60, 170), (10, 150), (30, 120)], dk(PINK, 0.8), OL, 3)
    c.poly([(510, 90), (460, 70), (460, 170), (510, 150), (490, 120)], dk(PINK, 0.8), OL, 3)
    c.rect((40, 40, 480, 180), (255, 245, 250, 255), OL, 5, r=40)
    game_name(c, 260, 108, 96)
    for x, y, r in ((70, 40, 18), (450, 40, 18), (260, 186, 14)):
        c.star(x, y, r, r * 0.42, YELLOW, OL, 3)
    return c.result()


# ---------------------------------------------------------------- buttons and popups

def round_button(icon, col, size=86):
    def make():
        c = Canvas(size, size)
        r = size / 2 - 4
        c.circle(size / 2, size / 2 + 3, r, dk(col, 0.7))
        c.circle(size / 2, size / 2, r, col, OL, 4)
        c.ellipse((size * 0.25, size * 0.14, size * 0.75, size * 0.36), (255, 255, 255, 80))
        icon(c, size / 2, size / 2, size / 86)
        return c.result()
    return make


def ic_gear(c, x, y, s):
    for a in range(0, 360, 45):
        ca, sa = math.cos(math.radians(a)), math.sin(math.radians(a))
        c.line([(x + 14 * s * ca, y + 14 * s * sa), (x + 30 * s * ca, y + 30 * s * sa)], WHITE, 11 * s, round_ends=False)
    c.circle(x, y, 22 * s, WHITE)
    c.circle(x, y, 9 * s, PURPLE)


def ic_star(c, x, y, s):
    c.star(x, y + 2 * s, 28 * s, 12 * s, YELLOW, OL, 3)


def ic_speaker(off):
    def f(c, x, y, s):
        c.poly([(x - 24 * s, y - 10 * s), (x - 12 * s, y - 10 * s), (x + 2 * s, y - 24 * s), (x + 2 * s, y + 24 * s), (x - 12 * s, y + 10 * s), (x - 24 * s, y + 10 * s)], WHITE, OL, 2)
        if off:
            c.line([(x + 10 * s, y - 10 * s), (x + 28 * s, y + 10 * s)], RED, 7 * s)
            c.line([(x + 10 * s, y + 10 * s), (x + 28 * s, y - 10 * s)], RED, 7 * s)
        else:
            c.arc((x - 4 * s, y - 14 * s, x + 18 * s, y + 14 * s), -55, 55, WHITE, 5 * s)
            c.arc((x - 6 * s, y - 26 * s, x + 30 * s, y + 26 * s), -55, 55, WHITE, 5 * s)
    return f


def ic_more(c, x, y, s):
    for dx in (-12, 12):
        for dy in (-12, 12):
            c.rect((x + dx * s - 9 * s, y + dy * s - 9 * s, x + dx * s + 9 * s, y + dy * s + 9 * s), WHITE, OL, 2, r=4 * s)


def ic_share(c, x, y, s):
    pts = [(x + 16 * s, y - 18 * s), (x - 16 * s, y), (x + 16 * s, y + 18 * s)]
    c.line([pts[0], pts[1], pts[2]], WHITE, 5 * s)
    for px, py in pts:
        c.circle(px, py, 9 * s, WHITE, OL, 2)


def ic_menu(c, x, y, s):
    for dy in (-14, 0, 14):
        c.rect((x - 22 * s, y + dy * s - 4 * s, x + 22 * s, y + dy * s + 4 * s), WHITE, OL, 2, r=3 * s)


def ic_home(c, x, y, s):
    c.poly([(x, y - 26 * s), (x + 26 * s, y - 2 * s), (x - 26 * s, y - 2 * s)], WHITE, OL, 2)
    c.rect((x - 18 * s, y - 4 * s, x + 18 * s, y + 22 * s), WHITE, OL, 2)
    c.rect((x - 6 * s, y + 6 * s, x + 6 * s, y + 22 * s), (240, 150, 80, 255), OL, 2)


def ic_globe(c, x, y, s):
    c.circle(x, y, 26 * s, (110, 190, 255, 255), OL, 3)
    c.poly([(x - 14 * s, y - 18 * s), (x + 2 * s, y - 20 * s), (x + 4 * s, y - 4 * s), (x - 10 * s, y + 6 * s), (x - 20 * s, y - 4 * s)], GREEN)
    c.poly([(x + 8 * s, y + 4 * s), (x + 22 * s, y + 2 * s), (x + 14 * s, y + 20 * s)], GREEN)
    c.ellipse((x - 12 * s, y - 26 * s, x + 12 * s, y + 26 * s), None, WHITE, 2)
    c.line([(x - 26 * s, y), (x + 26 * s, y)], WHITE, 2, round_ends=False)
    c.circle(x, y, 26 * s, None, OL, 3)


def ic_play(c, x, y, s):
    c.poly([(x - 18 * s, y - 26 * s), (x + 28 * s, y), (x - 18 * s, y + 26 * s)], WHITE, OL, 3)


def video_ads():
    c = Canvas(120, 100)
    c.rect((6, 14, 114, 94), (255, 90, 110, 255), OL, 4, r=18)
    c.rect((16, 24, 104, 72), (60, 40, 80, 255), r=8)
    c.poly([(50, 32), (74, 48), (50, 64)], WHITE)
    c.text((60, 84), "FREE", 14, WHITE)
    c.star(104, 16, 14, 6, YELLOW, OL, 2)
    return c.result()


def padlock():
    c = Canvas(90, 110)
    c.arc((20, 6, 70, 66), 180, 360, (170, 170, 185, 255), 12)
    c.line([(26, 36), (26, 50)], (170, 170, 185, 255), 12, round_ends=False)
    c.line([(64, 36), (64, 50)], (170, 170, 185, 255), 12, round_ends=False)
    c.arc((20, 6, 70, 66), 180, 360, OL, 2)
    c.rect((8, 46, 82, 106), YELLOW, OL, 4, r=12)
    c.circle(45, 70, 9, OL)
    c.rect((41, 72, 49, 92), OL, r=3)
    return c.result()


def level_thumb(i):
    def make():
        w, h = 300, 200
        if i == 1:
            room = hotel_room()
        elif i == 2:
            room = kids_room()
        else:
            room = compose_room(i)
        c = Canvas(w, h)
        col = [BLUE, GREEN, PINK, PURPLE][i - 1]
        c.rect((4, 8, w - 4, h - 2), dk(col, 0.7), r=22)
        c.rect((4, 4, w - 4, h - 6), col, OL, 4, r=22)
        pic = room.resize((260, 158), Image.LANCZOS)
        inner = Canvas(w, h)
        inner.paste(pic, 20, 18)
        m = inner.layer()
        m.rect((20, 18, 280, 176), WHITE, r=14)
        inner.clip_to(m)
        c.merge(inner)
        c.rect((20, 18, 280, 176), None, WHITE, 4, r=14)
        c.circle(36, 30, 24, YELLOW, OL, 3)
        c.text((36, 29), str(i), 30, OL)
        return c.result()
    return make


def black_bg(width=W):
    return Image.new("RGBA", (width, H), (0, 0, 0, 160))


def board(w, h, col, ribbon=None):
    def make():
        c = Canvas(w, h)
        c.rect((6, 14, w - 6, h - 2), dk(col, 0.6), r=40)
        c.rect((6, 6, w - 6, h - 10), col, OL, 5, r=40)
        c.rect((26, 26, w - 26, h - 30), (255, 250, 240, 255), dk(col, 0.8), 4, r=28)
        if ribbon:
            c.rect((w / 2 - 150, 0, w / 2 + 150, 50), YELLOW, OL, 4, r=20)
            c.text((w / 2, 25), ribbon, 28, (120, 70, 20, 255))
        return c.result()
    return make


def close_button():
    c = Canvas(80, 80)
    c.circle(40, 43, 34, dk(RED, 0.7))
    c.circle(40, 40, 34, RED, OL, 4)
    c.line([(26, 26), (54, 54)], WHITE, 9)
    c.line([(26, 54), (54, 26)], WHITE, 9)
    return c.result()


def rate_title():
    c = Canvas(420, 100)
    c.text((210, 30), "Do you like " + NAME + "?", 34, (120, 60, 170, 255), stroke=3, stroke_fill=WHITE)
    for k in range(5):
        c.star(110 + k * 50, 76, 22, 9, YELLOW, OL, 3)
    return c.result()


def text_button(label, col, w=220, h=90):
    def make():
        c = Canvas(w, h)
        c.rect((4, 10, w - 4, h - 2), dk(col, 0.7), r=30)
        c.rect((4, 4, w - 4, h - 8), col, OL, 4, r=30)
        c.rect((20, 12, w - 20, 24), (255, 255, 255, 90), r=6)
        c.text((w / 2, h / 2 - 2), label, 36, WHITE, stroke=3, stroke_fill=dk(col, 0.5))
        return c.result()
    return make


def particle_tex(kind):
    def make():
        size = {"star": 64, "dot": 32, "confetti": 24, "ring": 64}[kind]
        c = Canvas(size, size)
        m = size / 2
        if kind == "star":
            glow = c.layer()
            glow.circle(m, m, m * 0.6, (255, 255, 255, 90))
            c.merge(glow)
            c.star(m, m, m - 2, m * 0.36, WHITE, n=4, rot=-90)
        elif kind == "dot":
            for k in range(8, 0, -1):
                c.circle(m, m, m * k / 8, (255, 255, 255, int(255 * (1 - k / 9) ** 1.5 + 20)))
        elif kind == "confetti":
            c.rect((2, 6, size - 2, size - 6), WHITE, r=2)
        else:
            c.circle(m, m, m - 4, None, WHITE, 6)
        return c.result()
    return make


# ---------------------------------------------------------------- the list

def pictures():
    out = []
    add = lambda n, f: out.append((n, f))
    # decoration rooms
    for stems, v, prefix, ring in ((LEVEL3, 6, "RoomDecoration_", PINK), (LEVEL4, 5, "BathRoom_", BLUE)):
        for stem, drawer, w, h, kind in stems:
            if drawer is None:
                drawer = bath_wall
            for n in range(1, v + 1):
                add("%s%s_%d.png" % (prefix, stem, n), deco_item(stem, drawer, w, h, kind, n))
            if kind in ("floor", "wall"):  # the room runs on under the keep-proportions layout
                ww = math.ceil(WIDE / 1.1) + 2 if kind == "floor" else WIDE + (w - W)
                for n in range(1, v + 1):
                    add("%s%s_%d_wide.png" % (prefix, stem, n), deco_item(stem, drawer, ww, h, kind, n))
            add("%s%s_btn.png" % (prefix, stem), category_button(drawer, w, h, kind, v, ring))
    # cleaning rooms
    add("HotelRoomDecoration.png", hotel_room)
    add("RoomCleaning_BG.png", kids_room)
    add("HotelRoomDecoration_wide.png", lambda: hotel_room(WIDE))
    add("RoomCleaning_BG_wide.png", lambda: kids_room(WIDE))
    for i, k in enumerate(HOTEL_TRASH, 1):
        add("Hotel_Cleaning_view_Trash_%d.png" % i, trash(k))
    for i, k in enumerate(ROOM_TRASH, 1):
        add("Cleaning_view_Trash %d.png" % i, trash(k))
    add("Hotel_Cleaning_view_Dust1.png", dirt(130, 100, 21, (150, 110, 70)))
    add("Hotel_Cleaning_view_Dust2.png", dirt(120, 110, 22, (130, 120, 90)))
    add("Hotel_Cleaning_view_Dust3.png", dirt(140, 96, 23, (160, 100, 60)))
    add("Cleaning_view_Dust.png", dirt(220, 140, 24, (130, 95, 60)))
    add("HotelCleaning_Broom.png", broom)
    add("Cleaning_view_Mop.png", mop)
    add("Cleaning_view_Dustbin.png", dustbin("front"))
    add("Cleaning_view_Dustbin_Back.png", dustbin("back"))
    add("Cleaning_view_Dusbin-Cap.png", dustbin_cap)
    add("Indication_Hand.png", hand)
    add("Surgery_hint.png", hint_ring)
    add("Care_View_Snot.png", snot)
    # loading screen
    add("Loading_Background.png", loading_bg)
    add("Loading_Background_wide.png", lambda: loading_bg(WIDE))
    add("Cloud-1.png", cloud(220, 110, 1))
    add("Cloud-2.png", cloud(180, 90, 2))
    add("Cloud-3.png", cloud(260, 120, 3))
    for k in (1, 2, 3):
        add("Tree-%d.png" % k, tree(k))
    for f in range(5):
        add("Bird-%d.png" % (f + 1), bird(f))
    for f in range(4):
        add("Loading-%d.png" % (f + 1), loading_bar(f))
    for f in range(10):
        add("boy%d.png" % (f + 1), kid(2 * math.pi * f / 10, False))
        add("girl%d.png" % (f + 1), kid(2 * math.pi * f / 10, True))
    add("Loding_Salon_Title.png", salon_title)
    # main and level screens
    add("Zenthor_Level_bg.png", lambda: sky_bg(rays=True))
    add("Zenthor_Level_bg_wide.png", lambda: sky_bg(rays=True, width=WIDE))
    add("Level_character.png", kid(0.6, True, 260, 440, wave=True))
    for i in range(len(LANGS)):
        add("Language_title_%d.png" % (i + 1), title_picture(i))
        add("Language_%d.png" % (i + 1), language_button(i))
    for i in range(1, 5):
        add("LevelScreen_Level_%d.png" % i, level_thumb(i))
    add("Level_lock.png", padlock)
    add("Setting_Setting.png", round_button(ic_gear, PURPLE))
    add("Setting_Rate-Us.png", round_button(ic_star, ORANGE))
    add("Setting_Sound-On.png", round_button(ic_speaker(False), GREEN))
    add("Setting_Sound-Off.png", round_button(ic_speaker(True), (150, 150, 160, 255)))
    add("Setting_More.png", round_button(ic_more, BLUE))
    add("Setting_Share.png", round_button(ic_share, (60, 190, 200, 255)))
    add("Setting_Menu.png", round_button(ic_menu, PINK))
    add("Setting_Home.png", round_button(ic_home, PINK))
    add("Multi_Button.png", round_button(ic_globe, ORANGE))
    add("Setting_Play-Button.png", round_button(ic_play, GREEN, 200))
    add("Setting_Video-Ads.png", video_ads)
    # popups
    add("black_bg.png", black_bg)
    add("black_bg_wide.png", lambda: black_bg(WIDE))
    add("popup.png", board(680, 740, PURPLE, "Language"))
    add("PopUp_Close.png", close_button)
    add("rate_popup.png", board(560, 400, ORANGE))
    add("rate_title.png", rate_title)
    add("rateus_button.png", text_button("RATE", GREEN))
    add("cancel.png", text_button("LATER", RED))
    # particle textures
    for k in ("star", "dot", "confetti", "ring"):
        add("particle_%s.png" % k, particle_tex(k))
    return out
