#!/usr/bin/env python3
"""Serves the built page on this machine only (127.0.0.1), gzip-compressed where the browser
accepts it, with validators so that a second visit costs only revalidations.

usage: serve.py FOLDER [--port N] [--quiet] [--also /PREFIX/=DIR ...]
"""

import argparse
import email.utils
import functools
import gzip
import http
import http.server
import io
import os
import sys
import threading

TYPES = {
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".js": "text/javascript",
    ".data": "application/octet-stream",
    ".txt": "text/plain; charset=utf-8",
}
# Already compressed: gzip would only cost time.
STORED = {".png", ".mp3", ".jpg"}
# The longest URL a browser sends (Chromium's 2 MB): any link a player has opens the page, which
# then says what it could not use. Python's own limit (64 KiB) answered 414 with no page at all.
MAX_REQUEST_LINE = 2 * 1024 * 1024


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    _gz_cache = {}
    _gz_lock = threading.Lock()
    quiet = False
    also = {}  # URL prefix -> folder (the tests' scripts)
    served = 0  # body bytes sent, for the first-visit figure
    requests = 0

    def translate_path(self, path):
        clean = path.split("?", 1)[0].split("#", 1)[0]
        for prefix, folder in self.also.items():
            if clean.startswith(prefix):
                rest = os.path.normpath("/" + clean[len(prefix):]).lstrip("/")
                return os.path.join(folder, rest)
        return super().translate_path(path)

    def copyfile(self, source, outputfile):
        data = source.read()
        outputfile.write(data)
        with self._gz_lock:
            Handler.served += len(data)
            Handler.requests += 1

    def do_GET(self):
        # How many bytes went out so far (GET /.served); the page never asks for it.
        if self.path == "/.served":
            body = ('{"bytes": %d, "requests": %d}' % (Handler.served, Handler.requests)).encode()
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def handle_one_request(self):
        try:
            self.raw_requestline = self.rfile.readline(MAX_REQUEST_LINE + 1)
            if len(self.raw_requestline) > MAX_REQUEST_LINE:
                self.requestline = self.request_version = self.command = ""
                self.send_error(http.HTTPStatus.REQUEST_URI_TOO_LONG)
                return
            if not self.raw_requestline:
                self.close_connection = True
                return
            if not self.parse_request():
                return
            method = getattr(self, "do_" + self.command, None)
            if method is None:
                self.send_error(http.HTTPStatus.NOT_IMPLEMENTED, "Unsupported method (%r)" % self.command)
                return
            method()
            self.wfile.flush()
        except TimeoutError as e:
            self.log_error("Request timed out: %r", e)
            self.close_connection = True

    def log_message(self, fmt, *args):
        if not self.quiet:
            super().log_message(fmt, *args)

    def end_headers(self):
        # Always revalidated: a rebuilt page shows at once; unchanged files cost a 304.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        ext = os.path.splitext(path)[1]
        if (not os.path.isfile(path) or ext in STORED
                or "gzip" not in self.headers.get("Accept-Encoding", "")):
            return super().send_head()
        st = os.stat(path)
        last = email.utils.formatdate(st.st_mtime, usegmt=True)
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                if int(st.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp():
                    self.send_response(304)
                    self.send_header("Last-Modified", last)
                    self.end_headers()
                    return None
            except (TypeError, ValueError):
                pass
        key = (path, st.st_mtime_ns, st.st_size)
        with self._gz_lock:
            body = self._gz_cache.get(key)
            if body is None:
                with open(path, "rb") as f:
                    body = gzip.compress(f.read(), 6)
                self._gz_cache[key] = body
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Last-Modified", last)
        self.end_headers()
        return io.BytesIO(body)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("folder")
    ap.add_argument("--port", type=int, default=8000)
    ap.add_argument("--quiet", action="store_true")
    ap.add_argument("--also", action="append", default=[], metavar="/PREFIX/=DIR")
    a = ap.parse_args()
    for item in a.also:
        prefix, _, folder = item.partition("=")
        Handler.also[prefix] = os.path.abspath(folder)
    if not os.path.isfile(os.path.join(a.folder, "index.html")):
        sys.exit("serve.py: %s holds no page: build it with scripts/web --build" % a.folder)
    Handler.quiet = a.quiet
    handler = functools.partial(Handler, directory=a.folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", a.port), handler)
    except OSError as e:
        # A port already taken is the common case: say so in one line, with the way out.
        sys.exit("serve.py: cannot listen on 127.0.0.1:%d (%s): choose another with --port N"
                 % (a.port, e.strerror or e))
    print("http://127.0.0.1:%d/" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
