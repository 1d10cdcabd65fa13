"""How far a shipped picture may stray from its lossless drawing: both composited over black and
over white within 40 dB PSNR over the pixels they cover, the alpha channel within 40 dB there too,
and no 8 x 8 block's mean off by more than 4 levels. Pillow only, so the check needs nothing more."""
import math

from PIL import Image, ImageChops

PSNR_MIN_DB = 40.0
BLOCK = 8
BLOCK_LEVELS_MAX = 4


def _covered(a, b):
    """Pixels drawn in either picture (alpha above zero)."""
    return ImageChops.lighter(a.getchannel("A"), b.getchannel("A")).point(lambda v: 255 if v else 0)


def _psnr(a, b, mask):
    """PSNR over the masked pixels of two same-mode pictures, all channels together."""
    hist = ImageChops.difference(a, b).histogram(mask=mask)
    bands = len(a.getbands())
    sq, n = 0, 0
    for band in range(bands):
        h = hist[band * 256:(band + 1) * 256]
        sq += sum(c * v * v for v, c in enumerate(h))
        n += sum(h)
    if n == 0 or sq == 0:
        return math.inf
    return 10 * math.log10(255.0 ** 2 * n / sq)


def _block_off(a, b):
    """The largest difference of one 8 x 8 block's mean, any channel."""
    ext = ImageChops.difference(a.reduce(BLOCK), b.reduce(BLOCK)).getextrema()
    return max(hi for _, hi in ext) if isinstance(ext[0], tuple) else ext[1]


def measure(shipped, drawn):
    """(worst PSNR over black or white, alpha PSNR, worst block mean difference), or None when the
    sizes differ."""
    shipped = shipped.convert("RGBA")
    drawn = drawn.convert("RGBA")
    if shipped.size != drawn.size:
        return None
    mask = _covered(shipped, drawn)
    worst_db, worst_block = math.inf, 0
    for ground in ((0, 0, 0, 255), (255, 255, 255, 255)):
        back = Image.new("RGBA", drawn.size, ground)
        a = Image.alpha_composite(back, shipped).convert("RGB")
        b = Image.alpha_composite(back, drawn).convert("RGB")
        worst_db = min(worst_db, _psnr(a, b, mask))
        worst_block = max(worst_block, _block_off(a, b))
    sa, da = shipped.getchannel("A"), drawn.getchannel("A")
    alpha_db = _psnr(sa, da, mask)
    worst_block = max(worst_block, _block_off(sa, da))
    return worst_db, alpha_db, worst_block


def faults(shipped, drawn):
    """What breaks the rule, in words; empty when the picture passes."""
    m = measure(shipped, drawn)
    if m is None:
        return ["%dx%d, drawn %dx%d" % (shipped.size + drawn.size)]
    colour_db, alpha_db, block = m
    out = []
    if colour_db < PSNR_MIN_DB:
        out.append("%.1f dB PSNR against its drawing, under %.0f dB" % (colour_db, PSNR_MIN_DB))
    if alpha_db < PSNR_MIN_DB:
        out.append("alpha %.1f dB PSNR against its drawing, under %.0f dB" % (alpha_db, PSNR_MIN_DB))
    if block > BLOCK_LEVELS_MAX:
        out.append("an 8x8 block's mean %d levels off its drawing, over %d" % (block, BLOCK_LEVELS_MAX))
    return out
