"""Room items. Each drawer paints into box (x0, y0, w, h) of a canvas, so the same
code makes the decoration items, their buttons and the cleaning rooms."""
import math
from .draw import dk, lt, fill_pattern, OUTLINE

WOOD = (196, 140, 90, 255)
WHITE = (250, 250, 250, 255)
GLASS = (190, 230, 250, 255)
GOLD = (240, 196, 70, 255)
OL = OUTLINE


def _shape_rect(box, r=0):
    return lambda m: m.rect(box, (255, 255, 255, 255), r=r)


def _shape_ellipse(box):
    return lambda m: m.ellipse(box, (255, 255, 255, 255))


# ---------------------------------------------------------------- big surfaces

def floor_planks(c, x0, y0, w, h, col, acc, pat):
    c.rect((x0, y0, x0 + w, y0 + h), col)
    box = (x0, y0, x0 + w, y0 + h)
    if pat == "plain":
        # wooden boards in rows
        rows = 8
        for i in range(rows + 1):
            y = y0 + i * h / rows
            c.line([(x0, y), (x0 + w, y)], dk(col, 0.8), 3, round_ends=False)
            off = 0 if i % 2 else 90
            x = x0 + off
            while x < x0 + w:
                c.line([(x, y), (x, y + h / rows)], dk(col, 0.8), 3, round_ends=False)
                x += 180
    else:
        fill_pattern(c, box, pat, lt(col, 0.35) if pat != "checks" else dk(col, 0.85),
                     _shape_rect(box), step=max(40, h // 8), width=6)
    # soft shade near the wall line
    sh = c.layer()
    sh.vgrad((x0, y0, x0 + w, y0 + h * 0.25), (0, 0, 0, 70), (0, 0, 0, 0))
    c.merge(sh)


def wall_paper(c, x0, y0, w, h, col, acc, pat, base=True):
    c.rect((x0, y0, x0 + w, y0 + h), col)
    box = (x0, y0, x0 + w, y0 + h)
    fill_pattern(c, box, pat, lt(col, 0.4), _shape_rect(box), step=48, width=6)
    c.rect((x0, y0, x0 + w, y0 + 14), lt(acc, 0.3))
    c.rect((x0, y0 + 14, x0 + w, y0 + 18), dk(acc, 0.8))
    if base:
        c.rect((x0, y0 + h - 26, x0 + w, y0 + h), WHITE)
        c.rect((x0, y0 + h - 30, x0 + w, y0 + h - 26), dk(acc, 0.8))


def tiles(c, x0, y0, w, h, col, acc, pat, step=64):
    c.rect((x0, y0, x0 + w, y0 + h), col)
    box = (x0, y0, x0 + w, y0 + h)
    if pat != "plain":
        fill_pattern(c, box, pat, lt(col, 0.45), _shape_rect(box), step=step // 2 if pat != "checks" else step, width=5)
    gx = x0
    while gx <= x0 + w:
        c.line([(gx, y0), (gx, y0 + h)], lt(col, 0.7), 3, round_ends=False)
        gx += step
    gy = y0
    while gy <= y0 + h:
        c.line([(x0, gy), (x0 + w, gy)], lt(col, 0.7), 3, round_ends=False)
        gy += step


# ---------------------------------------------------------------- bedroom

def bed(c, x0, y0, w, h, col, acc, pat):
    # headboard
    hb = (x0 + 10, y0 + 4, x0 + w - 10, y0 + h * 0.62)
    c.rect(hb, acc, OL, 4, r=40)
    fill_pattern(c, hb, pat, lt(acc, 0.4), _shape_rect(hb, 40), step=30)
    c.rect(hb, None, OL, 4, r=40)
    # mattress and blanket
    c.rect((x0 + 4, y0 + h * 0.45, x0 + w - 4, y0 + h * 0.62), WHITE, OL, 4, r=14)
    for px in (x0 + w * 0.28, x0 + w * 0.72):
        c.ellipse((px - 55, y0 + h * 0.36, px + 55, y0 + h * 0.52), lt(col, 0.6), OL, 3)
    bl = (x0 + 4, y0 + h * 0.52, x0 + w - 4, y0 + h * 0.88)
    c.rect(bl, col, OL, 4, r=16)
    fill_pattern(c, bl, pat, lt(col, 0.45), _shape_rect(bl, 16), step=28)
    c.rect(bl, None, OL, 4, r=16)
    c.rect((x0 + 4, y0 + h * 0.52, x0 + w - 4, y0 + h * 0.58), lt(col, 0.6), OL, 3, r=8)
    # legs
    for lx in (x0 + 14, x0 + w - 34):
        c.rect((lx, y0 + h * 0.88, lx + 20, y0 + h - 2), dk(acc, 0.7), OL, 3, r=4)


def dressing_table(c, x0, y0, w, h, col, acc, pat):
    # oval mirror on a stand
    mx = x0 + w / 2
    c.rect((mx - 8, y0 + h * 0.40, mx + 8, y0 + h * 0.52), dk(col, 0.8), OL, 3)
    c.ellipse((mx - w * 0.32, y0 + 4, mx + w * 0.32, y0 + h * 0.46), acc, OL, 4)
    c.ellipse((mx - w * 0.25, y0 + 16, mx + w * 0.25, y0 + h * 0.42), GLASS, OL, 3)
    c.line([(mx - w * 0.12, y0 + 40), (mx - w * 0.02, y0 + 26)], WHITE, 6)
    # table with drawers
    tb = (x0 + 6, y0 + h * 0.52, x0 + w - 6, y0 + h * 0.86)
    c.rect(tb, col, OL, 4, r=10)
    fill_pattern(c, tb, pat, lt(col, 0.4), _shape_rect(tb, 10), step=26)
    c.rect(tb, None, OL, 4, r=10)
    c.rect((x0, y0 + h * 0.50, x0 + w, y0 + h * 0.56), dk(col, 0.85), OL, 3, r=6)
    for i in range(2):
        dy = y0 + h * (0.59 + i * 0.13)
        c.rect((x0 + 22, dy, x0 + w - 22, dy + h * 0.10), lt(col, 0.3), OL, 3, r=6)
        c.circle(x0 + w / 2, dy + h * 0.05, 5, GOLD, OL, 2)
    for lx in (x0 + 14, x0 + w - 30):
        c.rect((lx, y0 + h * 0.86, lx + 16, y0 + h - 2), dk(col, 0.6), OL, 3, r=4)


def chandelier(c, x0, y0, w, h, col, acc, pat):
    cx = x0 + w / 2
    c.line([(cx, y0), (cx, y0 + h * 0.35)], dk(acc, 0.6), 5)
    c.ellipse((cx - w * 0.45, y0 + h * 0.42, cx + w * 0.45, y0 + h * 0.62), acc, OL, 4)
    c.ellipse((cx - 16, y0 + h * 0.30, cx + 16, y0 + h * 0.50), col, OL, 3)
    for i in range(5):
        bx = x0 + w * (0.12 + i * 0.19)
        c.rect((bx - 7, y0 + h * 0.30, bx + 7, y0 + h * 0.50), WHITE, OL, 2, r=3)
        c.ellipse((bx - 7, y0 + h * 0.16, bx + 7, y0 + h * 0.32), (255, 220, 90, 255), OL, 2)
        c.line([(bx, y0 + h * 0.60), (bx, y0 + h * 0.80)], dk(acc, 0.7), 2)
        drop = col if pat != "plain" or i % 2 else lt(col, 0.4)
        c.poly([(bx, y0 + h * 0.78), (bx + 8, y0 + h * 0.88), (bx, y0 + h - 3), (bx - 8, y0 + h * 0.88)], drop, OL, 2)


def wall_cabinet(c, x0, y0, w, h, col, acc, pat):
    b = (x0 + 4, y0 + 4, x0 + w - 4, y0 + h - 4)
    c.rect(b, col, OL, 4, r=10)
    fill_pattern(c, b, pat, lt(col, 0.4), _shape_rect(b, 10), step=22)
    c.rect(b, None, OL, 4, r=10)
    c.rect((x0, y0, x0 + w, y0 + 16), dk(col, 0.8), OL, 3, r=6)
    mid = x0 + w / 2
    c.line([(mid, y0 + 18), (mid, y0 + h - 8)], OL, 3)
    for kx in (mid - 10, mid + 10):
        c.circle(kx, y0 + h * 0.55, 5, acc, OL, 2)
    # little plant on top
    c.rect((mid - 12, y0 - 2, mid + 12, y0 + 14), dk(acc, 0.8), OL, 2, r=3)


def wardrobe(c, x0, y0, w, h, col, acc, pat):
    b = (x0 + 4, y0 + 14, x0 + w - 4, y0 + h - 18)
    c.rect(b, col, OL, 4, r=8)
    fill_pattern(c, b, pat, lt(col, 0.4), _shape_rect(b, 8), step=26)
    c.rect(b, None, OL, 4, r=8)
    c.rect((x0, y0 + 2, x0 + w, y0 + 20), dk(col, 0.8), OL, 3, r=6)
    mid = x0 + w / 2
    c.line([(mid, y0 + 22), (mid, y0 + h - 22)], OL, 3)
    for kx in (mid - 12, mid + 12):
        c.rect((kx - 3, y0 + h * 0.45, kx + 3, y0 + h * 0.58), acc, OL, 2, r=2)
    for lx in (x0 + 10, x0 + w - 26):
        c.rect((lx, y0 + h - 20, lx + 16, y0 + h - 2), dk(col, 0.6), OL, 3, r=3)


def armchair(c, x0, y0, w, h, col, acc, pat):
    back = (x0 + 18, y0 + 4, x0 + w - 18, y0 + h * 0.62)
    c.rect(back, col, OL, 4, r=30)
    fill_pattern(c, back, pat, lt(col, 0.4), _shape_rect(back, 30), step=24)
    c.rect(back, None, OL, 4, r=30)
    c.rect((x0 + 16, y0 + h * 0.52, x0 + w - 16, y0 + h * 0.76), lt(col, 0.25), OL, 4, r=14)
    for ax in (x0 + 2, x0 + w - 32):
        c.rect((ax, y0 + h * 0.38, ax + 30, y0 + h * 0.80), dk(col, 0.85), OL, 4, r=14)
    for lx in (x0 + 14, x0 + w - 30):
        c.rect((lx, y0 + h * 0.78, lx + 16, y0 + h - 2), acc, OL, 3, r=4)


def window(c, x0, y0, w, h, col, acc, pat, curtains=True):
    fr = (x0 + w * 0.14, y0 + 8, x0 + w * 0.86, y0 + h * 0.86)
    c.rect(fr, WHITE, OL, 4, r=8)
    inner = (fr[0] + 10, fr[1] + 10, fr[2] - 10, fr[3] - 10)
    c.vgrad(inner, (120, 200, 255, 255), (200, 240, 255, 255))
    c.circle(inner[2] - 22, inner[1] + 22, 12, (255, 230, 100, 255))
    mx, my = (inner[0] + inner[2]) / 2, (inner[1] + inner[3]) / 2
    c.line([(mx, inner[1]), (mx, inner[3])], WHITE, 6, round_ends=False)
    c.line([(inner[0], my), (inner[2], my)], WHITE, 6, round_ends=False)
    c.rect(inner, None, OL, 3)
    c.rect((fr[0] - 8, fr[3] - 4, fr[2] + 8, fr[3] + 8), WHITE, OL, 3, r=4)
    if curtains:
        c.rect((x0, y0, x0 + w, y0 + 10), dk(acc, 0.7), OL, 3, r=5)
        for side in (0, 1):
            if side == 0:
                pts = [(x0 + 2, y0 + 8), (x0 + w * 0.30, y0 + 8), (x0 + w * 0.16, y0 + h * 0.55), (x0 + w * 0.24, y0 + h - 2), (x0 + 2, y0 + h - 2)]
            else:
                pts = [(x0 + w - 2, y0 + 8), (x0 + w * 0.70, y0 + 8), (x0 + w * 0.84, y0 + h * 0.55), (x0 + w * 0.76, y0 + h - 2), (x0 + w - 2, y0 + h - 2)]
            c.poly(pts, col, OL, 3)
            xs = [p[0] for p in pts]
            ys = [p[1] for p in pts]
            shape_pts = pts
            fill_pattern(c, (min(xs), min(ys), max(xs), max(ys)), pat, lt(col, 0.45),
                         lambda m, sp=shape_pts: m.poly(sp, (255, 255, 255, 255)), step=18, width=3)
            c.poly(pts, None, OL, 3)
            c.rect((xs[0] - 4 if side == 0 else x0 + w * 0.80, y0 + h * 0.52, x0 + w * 0.22 if side == 0 else x0 + w - 2, y0 + h * 0.58), acc, OL, 2, r=3)


def rug(c, x0, y0, w, h, col, acc, pat):
    b = (x0 + 4, y0 + 4, x0 + w - 4, y0 + h - 4)
    c.ellipse(b, acc, OL, 4)
    ib = (x0 + 22, y0 + 16, x0 + w - 22, y0 + h - 16)
    c.ellipse(ib, col, None)
    fill_pattern(c, ib, pat, lt(col, 0.45), _shape_ellipse(ib), step=26)
    c.ellipse(ib, None, dk(acc, 0.8), 3)


# ---------------------------------------------------------------- bathroom

def bath_mat(c, x0, y0, w, h, col, acc, pat):
    for i in range(int(x0 + 14), int(x0 + w - 10), 12):
        c.line([(i, y0 + 4), (i, y0 + h - 4)], lt(col, 0.5), 3)
    b = (x0 + 6, y0 + 12, x0 + w - 6, y0 + h - 12)
    c.rect(b, col, OL, 4, r=22)
    fill_pattern(c, b, pat, lt(col, 0.45), _shape_rect(b, 22), step=22)
    c.rect(b, None, OL, 4, r=22)
    c.rect((b[0] + 12, b[1] + 10, b[2] - 12, b[3] - 10), None, lt(col, 0.6), 3, r=14)


def stool(c, x0, y0, w, h, col, acc, pat):
    seat = (x0 + 6, y0 + 10, x0 + w - 6, y0 + h * 0.36)
    c.ellipse(seat, col, OL, 4)
    fill_pattern(c, seat, pat, lt(col, 0.45), _shape_ellipse(seat), step=18)
    c.ellipse(seat, None, OL, 4)
    c.rect((x0 + 10, y0 + h * 0.24, x0 + w - 10, y0 + h * 0.36), dk(col, 0.8), OL, 3, r=8)
    for lx, tx in ((x0 + 22, x0 + 10), (x0 + w - 22, x0 + w - 10)):
        c.line([(lx, y0 + h * 0.34), (tx, y0 + h - 6)], dk(acc, 0.8), 12)
    c.line([(x0 + w / 2, y0 + h * 0.34), (x0 + w / 2, y0 + h - 10)], dk(acc, 0.7), 12)
    c.line([(x0 + 20, y0 + h * 0.7), (x0 + w - 20, y0 + h * 0.7)], dk(acc, 0.7), 6)


def spa_shelf(c, x0, y0, w, h, col, acc, pat):
    c.rect((x0 + 2, y0 + h - 22, x0 + w - 2, y0 + h - 6), dk(acc, 0.8), OL, 3, r=5)
    # bottles, candles, rolled towels
    items = [(0.08, 0.18, 0.80, "bottle"), (0.30, 0.16, 0.55, "candle"), (0.48, 0.22, 0.45, "towel"),
             (0.72, 0.14, 0.75, "bottle"), (0.88, 0.10, 0.50, "candle")]
    for i, (fx, fw, fh, kind) in enumerate(items):
        bx, bw, bh = x0 + w * fx, w * fw, (h - 24) * fh
        base = y0 + h - 22
        colr = col if i % 2 == 0 else acc
        if kind == "bottle":
            c.rect((bx, base - bh, bx + bw, base), colr, OL, 3, r=10)
            c.rect((bx + bw * 0.3, base - bh - 16, bx + bw * 0.7, base - bh + 2), dk(colr, 0.7), OL, 3, r=3)
            lab = (bx + 4, base - bh * 0.7, bx + bw - 4, base - bh * 0.3)
            c.rect(lab, WHITE, OL, 2, r=3)
            fill_pattern(c, lab, pat, lt(colr, 0.3), _shape_rect(lab), step=10, width=2)
        elif kind == "candle":
            c.rect((bx, base - bh, bx + bw, base), lt(colr, 0.6), OL, 3, r=4)
            c.line([(bx + bw / 2, base - bh), (bx + bw / 2, base - bh - 6)], OL, 2)
            c.ellipse((bx + bw / 2 - 6, base - bh - 26, bx + bw / 2 + 6, base - bh - 6), (255, 190, 60, 255), (230, 120, 40, 255), 2)
        else:
            for k in range(2):
                tb = (bx + k * bw * 0.5, base - bh, bx + k * bw * 0.5 + bw * 0.5, base)
                c.ellipse(tb, lt(colr, 0.3), OL, 3)
                c.ellipse((tb[0] + bw * 0.12, tb[1] + bh * 0.25, tb[2] - bw * 0.12, tb[3] - bh * 0.25), dk(lt(colr, 0.3), 0.85), OL, 2)


def mirror(c, x0, y0, w, h, col, acc, pat):
    fr = (x0 + 4, y0 + 4, x0 + w - 4, y0 + h - 4)
    c.rect(fr, col, OL, 4, r=w * 0.4)
    fill_pattern(c, fr, pat, lt(col, 0.45), _shape_rect(fr, w * 0.4), step=16, width=3)
    c.rect(fr, None, OL, 4, r=w * 0.4)
    g = (x0 + 20, y0 + 20, x0 + w - 20, y0 + h - 20)
    c.rect(g, GLASS, OL, 3, r=w * 0.32)
    c.line([(x0 + w * 0.30, y0 + h * 0.30), (x0 + w * 0.45, y0 + h * 0.18)], WHITE, 8)
    c.line([(x0 + w * 0.32, y0 + h * 0.45), (x0 + w * 0.58, y0 + h * 0.22)], WHITE, 5)


def vanity(c, x0, y0, w, h, col, acc, pat):
    # basin on top of a wall-mounted cabinet
    c.ellipse((x0 + 10, y0 + h * 0.12, x0 + w - 10, y0 + h * 0.40), WHITE, OL, 4)
    c.ellipse((x0 + 30, y0 + h * 0.17, x0 + w - 30, y0 + h * 0.32), (200, 225, 240, 255), OL, 3)
    c.rect((x0 + w / 2 - 6, y0 + 6, x0 + w / 2 + 6, y0 + h * 0.20), (200, 200, 210, 255), OL, 3, r=3)
    c.rect((x0 + w / 2 - 6, y0 + 6, x0 + w / 2 + 22, y0 + 18), (200, 200, 210, 255), OL, 3, r=4)
    cb = (x0 + 14, y0 + h * 0.34, x0 + w - 14, y0 + h - 6)
    c.rect(cb, col, OL, 4, r=12)
    fill_pattern(c, cb, pat, lt(col, 0.45), _shape_rect(cb, 12), step=22)
    c.rect(cb, None, OL, 4, r=12)
    mid = x0 + w / 2
    c.line([(mid, cb[1] + 6), (mid, cb[3] - 6)], OL, 3)
    for kx in (mid - 12, mid + 12):
        c.circle(kx, (cb[1] + cb[3]) / 2, 6, acc, OL, 2)


def ceiling_lamp(c, x0, y0, w, h, col, acc, pat):
    cx = x0 + w / 2
    c.line([(cx, y0), (cx, y0 + h * 0.35)], OL, 4)
    c.ellipse((cx - 26, y0 + h * 0.78, cx + 26, y0 + h - 2), (255, 240, 150, 255), (230, 180, 60, 255), 3)
    shade = [(cx - 14, y0 + h * 0.32), (cx + 14, y0 + h * 0.32), (x0 + w - 6, y0 + h * 0.84), (x0 + 6, y0 + h * 0.84)]
    c.poly(shade, col, OL, 4)
    fill_pattern(c, (x0, y0 + h * 0.3, x0 + w, y0 + h * 0.86), pat, lt(col, 0.45),
                 lambda m: m.poly(shade, (255, 255, 255, 255)), step=16, width=3)
    c.poly(shade, None, OL, 4)
    c.rect((x0 + 4, y0 + h * 0.80, x0 + w - 4, y0 + h * 0.88), acc, OL, 3, r=4)


def towel_rail(c, x0, y0, w, h, col, acc, pat):
    c.rect((x0 + 2, y0 + 10, x0 + w - 2, y0 + 24), (210, 210, 220, 255), OL, 3, r=7)
    for bx in (x0 + 4, x0 + w - 18):
        c.rect((bx, y0 + 2, bx + 14, y0 + 20), (180, 180, 195, 255), OL, 3, r=4)
    t = (x0 + 16, y0 + 16, x0 + w - 16, y0 + h - 6)
    c.rect(t, col, OL, 4, r=10)
    fill_pattern(c, t, pat, lt(col, 0.45), _shape_rect(t, 10), step=18)
    c.rect((t[0], t[3] - 28, t[2], t[3] - 16), acc)
    c.rect(t, None, OL, 4, r=10)
    c.rect((x0 + 16, y0 + 16, x0 + w - 16, y0 + 40), dk(col, 0.85), OL, 3, r=8)


def round_window(c, x0, y0, w, h, col, acc, pat):
    fr = (x0 + 6, y0 + 6, x0 + w - 6, y0 + h - 14)
    c.rect(fr, col, OL, 4, r=w * 0.45)
    fill_pattern(c, fr, pat, lt(col, 0.45), _shape_rect(fr, w * 0.45), step=16, width=3)
    c.rect(fr, None, OL, 4, r=w * 0.45)
    g = (x0 + 22, y0 + 22, x0 + w - 22, y0 + h - 30)
    c.vgrad(g, (130, 205, 255, 255), (215, 245, 255, 255), r=w * 0.38)
    c.rect(g, None, OL, 3, r=w * 0.38)
    mx = x0 + w / 2
    c.line([(mx, g[1] + 2), (mx, g[3] - 2)], WHITE, 6, round_ends=False)
    c.line([(g[0] + 2, y0 + h * 0.55), (g[2] - 2, y0 + h * 0.55)], WHITE, 6, round_ends=False)
    c.rect((x0, y0 + h - 20, x0 + w, y0 + h - 4), acc, OL, 3, r=5)


def bathtub(c, x0, y0, w, h, col, acc, pat):
    # bubbles
    for i, (fx, fy, r) in enumerate([(0.2, 0.22, 20), (0.32, 0.14, 26), (0.46, 0.2, 18), (0.6, 0.12, 24), (0.74, 0.2, 20), (0.85, 0.26, 14)]):
        c.circle(x0 + w * fx, y0 + h * fy + 10, r, (235, 250, 255, 255), (150, 190, 220, 255), 2)
    body = [(x0 + 6, y0 + h * 0.30), (x0 + w - 6, y0 + h * 0.30), (x0 + w - 30, y0 + h * 0.86), (x0 + 30, y0 + h * 0.86)]
    c.poly(body, col, OL, 4)
    fill_pattern(c, (x0, y0 + h * 0.3, x0 + w, y0 + h * 0.9), pat, lt(col, 0.45),
                 lambda m: m.poly(body, (255, 255, 255, 255)), step=26)
    c.poly(body, None, OL, 4)
    c.rect((x0, y0 + h * 0.26, x0 + w, y0 + h * 0.36), WHITE, OL, 4, r=10)
    for fx in (x0 + 40, x0 + w - 70):
        c.ellipse((fx, y0 + h * 0.82, fx + 30, y0 + h - 4), GOLD, OL, 3)
    # tap
    c.rect((x0 + w - 60, y0 + h * 0.10, x0 + w - 48, y0 + h * 0.28), (200, 200, 210, 255), OL, 3, r=3)
    c.rect((x0 + w - 90, y0 + h * 0.08, x0 + w - 48, y0 + h * 0.15), (200, 200, 210, 255), OL, 3, r=4)
