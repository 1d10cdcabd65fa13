"""Small drawing kit on top of PIL: supersampled canvas, outlines, gradients, text."""
import math
from PIL import Image, ImageDraw, ImageFont, features

SS = 3  # supersampling factor: draw big, shrink once for smooth edges

NOTO = "/usr/share/fonts/truetype/noto/"
CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
FONTS = {
    "latin": (NOTO + "NotoSans-Bold.ttf", 0),
    "arabic": (NOTO + "NotoSansArabic-Bold.ttf", 0),
    "deva": (NOTO + "NotoSansDevanagari-Bold.ttf", 0),
    "ja": (CJK, 0),
    "ko": (CJK, 1),
    "zh": (CJK, 2),
}
OUTLINE = (60, 40, 60, 255)


def dk(c, f=0.65):
    """Darker shade of a colour, keeping alpha."""
    a = c[3] if len(c) > 3 else 255
    return (int(c[0] * f), int(c[1] * f), int(c[2] * f), a)


def lt(c, f=0.45):
    """Lighter shade (mix towards white)."""
    a = c[3] if len(c) > 3 else 255
    return tuple(int(v + (255 - v) * f) for v in c[:3]) + (a,)


def rgba(c, a=255):
    return tuple(c[:3]) + (a,)


def font(kind, size):
    path, idx = FONTS[kind]
    engine = ImageFont.Layout.RAQM if features.check("raqm") else ImageFont.Layout.BASIC
    return ImageFont.truetype(path, size, index=idx, layout_engine=engine)


class Canvas:
    """RGBA drawing surface in output pixels; internally SS times larger."""

    def __init__(self, w, h, bg=(0, 0, 0, 0), ss=None):
        if ss is None:
            ss = SS if w * h <= 400000 else 2
        self.w, self.h, self.s = w, h, ss
        self.ox = 0  # x of the drawing's own origin: a wide background draws the same picture centred
        self.im = Image.new("RGBA", (w * ss, h * ss), bg)
        self.d = ImageDraw.Draw(self.im)

    def _b(self, box):
        x0, y0, x1, y1 = box
        s, o = self.s, self.ox
        return ((min(x0, x1) + o) * s, min(y0, y1) * s, (max(x0, x1) + o) * s, max(y0, y1) * s)

    def _pts(self, pts):
        return [((x + self.ox) * self.s, y * self.s) for x, y in pts]

    def _w(self, width):
        return max(1, int(round(width * self.s)))

    def rect(self, box, fill, outline=None, width=3, r=0):
        kw = dict(fill=fill)
        if outline:
            kw.update(outline=outline, width=self._w(width))
        if r:
            self.d.rounded_rectangle(self._b(box), radius=r * self.s, **kw)
        else:
            self.d.rectangle(self._b(box), **kw)

    def ellipse(self, box, fill, outline=None, width=3):
        kw = dict(fill=fill)
        if outline:
            kw.update(outline=outline, width=self._w(width))
        self.d.ellipse(self._b(box), **kw)

    def circle(self, cx, cy, r, fill, outline=None, width=3):
        self.ellipse((cx - r, cy - r, cx + r, cy + r), fill, outline, width)

    def poly(self, pts, fill, outline=None, width=3):
        self.d.polygon(self._pts(pts), fill=fill)
        if outline:
            p = self._pts(pts)
            self.d.line(p + [p[0]], fill=outline, width=self._w(width), joint="curve")

    def line(self, pts, fill, width=3, round_ends=True):
        p = self._pts(pts)
        w = self._w(width)
        self.d.line(p, fill=fill, width=w, joint="curve")
        if round_ends:
            for x, y in (p[0], p[-1]):
                self.d.ellipse((x - w / 2, y - w / 2, x + w / 2, y + w / 2), fill=fill)

    def arc(self, box, start, end, fill, width=3):
        self.d.arc(self._b(box), start, end, fill=fill, width=self._w(width))

    def pieslice(self, box, start, end, fill, outline=None, width=3):
        kw = dict(fill=fill)
        if outline:
            kw.update(outline=outline, width=self._w(width))
        self.d.pieslice(self._b(box), start, end, **kw)

    def vgrad(self, box, top, bottom, r=0):
        """Vertical gradient filling box (optionally rounded)."""
        x0, y0, x1, y1 = [int(v) for v in self._b(box)]
        w, h = max(1, x1 - x0), max(1, y1 - y0)
        col = Image.new("RGBA", (1, h))
        for y in range(h):
            t = y / max(1, h - 1)
            col.putpixel((0, y), tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(4)))
        g = col.resize((w, h))
        mask = Image.new("L", (w, h), 0)
        md = ImageDraw.Draw(mask)
        if r:
            md.rounded_rectangle((0, 0, w - 1, h - 1), radius=r * self.s, fill=255)
        else:
            md.rectangle((0, 0, w, h), fill=255)
        self.im.paste(g, (x0, y0), mask)

    def star(self, cx, cy, r_out, r_in, fill, outline=None, width=3, n=5, rot=-90):
        pts = []
        for i in range(n * 2):
            r = r_out if i % 2 == 0 else r_in
            a = math.radians(rot + i * 180 / n)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        self.poly(pts, fill, outline, width)

    def text(self, xy, s, size, fill, kind="latin", stroke=0, stroke_fill=OUTLINE, anchor="mm", direction=None):
        f = font(kind, int(size * self.s))
        kw = {}
        if direction:
            kw["direction"] = direction
        self.d.text(((xy[0] + self.ox) * self.s, xy[1] * self.s), s, font=f, fill=fill, anchor=anchor,
                    stroke_width=int(stroke * self.s), stroke_fill=stroke_fill, **kw)

    def text_width(self, s, size, kind="latin"):
        f = font(kind, int(size * self.s))
        b = self.d.textbbox((0, 0), s, font=f)
        return (b[2] - b[0]) / self.s

    def layer(self):
        """A transparent canvas of the same size, to be merged with merge()."""
        c = Canvas(self.w, self.h, ss=self.s)
        c.ox = self.ox
        return c

    def merge(self, other, opacity=1.0):
        im = other.im
        if opacity < 1.0:
            a = im.getchannel("A").point(lambda v: int(v * opacity))
            im = im.copy()
            im.putalpha(a)
        self.im.alpha_composite(im)

    def paste(self, img, x, y):
        """Paste an output-resolution RGBA image at output pixel (x, y)."""
        big = img.resize((img.width * self.s, img.height * self.s), Image.LANCZOS)
        self.im.alpha_composite(big, (int((x + self.ox) * self.s), int(y * self.s)))

    def clip_to(self, mask_canvas):
        """Keep only pixels where mask_canvas has alpha."""
        a = self.im.getchannel("A")
        m = mask_canvas.im.getchannel("A")
        from PIL import ImageChops
        self.im.putalpha(ImageChops.multiply(a, m))

    def result(self):
        return self.im.resize((self.w, self.h), Image.LANCZOS)


def fit(img, w, h):
    """Scale img to fit inside w x h keeping aspect."""
    f = min(w / img.width, h / img.height)
    return img.resize((max(1, int(img.width * f)), max(1, int(img.height * f))), Image.LANCZOS)


def fill_pattern(c, box, kind, color, shape, step=24, width=4):
    """Pattern over box, clipped to what shape(layer) draws."""
    if kind == "plain":
        return
    pl = c.layer()
    pattern(pl, box, kind, color, step, width)
    ml = c.layer()
    shape(ml)
    pl.clip_to(ml)
    c.merge(pl)


def pattern(c, box, kind, color, step=24, width=4):
    """Decorative fill pattern over box: stripes, dots, checks, zigzag, flowers, plain."""
    x0, y0, x1, y1 = box
    if kind == "stripes":
        x = x0
        while x < x1:
            c.rect((x, y0, min(x + step / 2, x1), y1), color)
            x += step
    elif kind == "dots":
        j = 0
        y = y0 + step / 2
        while y < y1:
            x = x0 + step / 2 + (step / 2 if j % 2 else 0)
            while x < x1:
                c.circle(x, y, step / 5, color)
                x += step
            y += step
            j += 1
    elif kind == "checks":
        j = 0
        y = y0
        while y < y1:
            x = x0 + (step if j % 2 else 0)
            while x < x1:
                c.rect((x, y, min(x + step, x1), min(y + step, y1)), color)
                x += 2 * step
            y += step
            j += 1
    elif kind == "zigzag":
        y = y0 + step / 2
        while y < y1:
            pts = []
            x = x0
            k = 0
            while x <= x1 + step:
                pts.append((x, y + (step / 4 if k % 2 else -step / 4)))
                x += step / 2
                k += 1
            c.line(pts, color, width, round_ends=False)
            y += step
    elif kind == "flowers":
        j = 0
        y = y0 + step / 2
        while y < y1:
            x = x0 + step / 2 + (step / 2 if j % 2 else 0)
            while x < x1:
                r = step / 6
                for a in range(0, 360, 72):
                    c.circle(x + r * math.cos(math.radians(a)), y + r * math.sin(math.radians(a)), r * 0.8, color)
                c.circle(x, y, r * 0.6, (255, 230, 90, 255))
                x += step
            y += step
            j += 1
    elif kind == "waves":
        y = y0 + step / 2
        while y < y1:
            pts = [(x, y + math.sin((x - x0) / step * 2 * math.pi) * step / 5) for x in range(int(x0), int(x1) + 4, 4)]
            c.line(pts, color, width, round_ends=False)
            y += step
