#!/usr/bin/env python3
"""The two copies of the game's language list held to its catalogue (trelvask --catalogue): the
asset generator's LANGS (tools/assets/pictures.py) and the page's WORDS and DEVICE maps
(web/site/boot.js, the page's loader). Also: every picture the catalogue names is in the asset pack.

    check_languages.py TRELVASK ROOT
"""
import ast
import json
import os
import re
import subprocess
import sys


def catalogue(binary):
    out = subprocess.run([binary, "--catalogue"], check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def asset_languages(root):
    """LANGS of pictures.py, read without running the generator: [(font kind, own name, subtitle)]."""
    path = os.path.join(root, "tools", "assets", "pictures.py")
    tree = ast.parse(open(path, encoding="utf-8").read(), path)
    for node in tree.body:
        if isinstance(node, ast.Assign) and any(getattr(t, "id", "") == "LANGS" for t in node.targets):
            return ast.literal_eval(node.value)
    raise SystemExit("%s: no LANGS list" % path)


def page_maps(root):
    """WORDS' numbers and codes, DEVICE and the fallback number of the page's loader."""
    text = open(os.path.join(root, "web", "site", "boot.js"), encoding="utf-8").read()
    words = re.search(r"const WORDS = \{(.*?)\n  \};", text, re.S)
    device = re.search(r"const DEVICE = \{([^}]*)\};", text)
    fallback = re.search(r"return DEVICE\[[^;]*\] \|\| (\d+);", text)
    if not (words and device and fallback):
        raise SystemExit("boot.js: WORDS, DEVICE or the device fallback not found")
    numbered = {int(n): code for n, code in re.findall(r"^\s*(\d+): \[\"([a-z]+)\"", words.group(1), re.M)}
    by_code = {code: int(n) for code, n in re.findall(r"([a-z]+): (\d+)", device.group(1))}
    return numbered, by_code, int(fallback.group(1))


def pack_files(root):
    with open(os.path.join(root, "assets", "MANIFEST.txt"), encoding="utf-8") as f:
        return {line.strip() for line in f if line.strip()}


def faults(cat, langs, page, pack):
    rows = cat["languages"]
    found = []
    if [r["stored"] for r in rows] != list(range(1, len(rows) + 1)):
        found.append("the catalogue's stored numbers are not 1 to %d in order" % len(rows))
    names = [name for _, name, _ in langs]
    if names != [r["name"] for r in rows]:
        found.append("tools/assets LANGS %s != the catalogue's names %s" % (names, [r["name"] for r in rows]))
    numbered, by_code, fallback = page
    if numbered != {r["stored"]: r["code"] for r in rows}:
        found.append("boot.js WORDS %s != the catalogue's numbers and codes" % numbered)
    if by_code != {r["code"]: r["stored"] for r in rows if r["device"]}:
        found.append("boot.js DEVICE %s != the catalogue's device codes" % by_code)
    if fallback != cat["deviceFallback"]:
        found.append("boot.js falls back to %d, the game to %d" % (fallback, cat["deviceFallback"]))
    pictures = [r["title"] for r in rows] + [r["button"] for r in rows] + [l["thumbnail"] for l in cat["levels"]]
    found += ["%s: not in the asset pack" % p for p in pictures if p not in pack]
    return found


def main():
    binary, root = sys.argv[1], sys.argv[2]
    found = faults(catalogue(binary), asset_languages(root), page_maps(root), pack_files(root))
    for f in found:
        print("languages: " + f, file=sys.stderr)
    if not found:
        print("languages: %d, the same in the catalogue, tools/assets and page.js" % len(asset_languages(root)))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
