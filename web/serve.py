#!/usr/bin/env python3
"""Serves the built page for development: on this machine only (127.0.0.1) unless --lan, gzip-compressed
where the browser accepts it, revalidated by content, with a time limit on every connection.

usage: serve.py FOLDER [--port N] [--lan] [--quiet] [--also /PREFIX/=DIR ...]
"""

import argparse
import array
import fcntl
import functools
import gzip
import hashlib
import http
import http.server
import io
import ipaddress
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import threading
import time

TYPES = {
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".js": "text/javascript",
    ".data": "application/octet-stream",
    ".pack": "application/octet-stream",
    ".txt": "text/plain; charset=utf-8",
}
# Already compressed: gzip would only cost time.
STORED = {".png", ".mp3", ".jpg"}
# The longest URL a browser sends (Chromium's 2 MB): any link a player has opens the page, which
# then says what it could not use. Python's own limit (64 KiB) answered 414 with no page at all.
MAX_REQUEST_LINE = 2 * 1024 * 1024

# A connection waits this long for the first byte of a request (a browser's idle keep-alive one
# too: it opens another), then the request line and headers must be in within HEAD_SECONDS,
# however slowly they trickle. Held connections cost a thread and their buffer each.
IDLE_SECONDS = 5.0
HEAD_SECONDS = 5.0
# An answer goes out in pieces; a reader that takes no piece in this long is cut.
SEND_PIECE = 256 * 1024
SEND_SECONDS = 20.0
# Connections served at once (a browser opens six per site); past it the answer is a 503.
MAX_CONNECTIONS = 32

# A name that carries its content's hash (build_site.py: sha256, 12 hex digits) never changes;
# one whose hash does not match what it holds is revalidated like any other file.
HASHED = re.compile(r"\.([0-9a-f]{8,64})\.[A-Za-z0-9]+$")
IMMUTABLE = "public, max-age=31536000, immutable"
REVALIDATE = "no-cache"


class FileFacts:
    """Each file's hash and gzip body, kept while the file stays the same one (same inode, size,
    dates, including the change time no copy can set back), at most one entry a path."""

    def __init__(self):
        self._lock = threading.Lock()
        self._entries = {}

    def get(self, path, st, data):
        key = (st.st_dev, st.st_ino, st.st_size, st.st_mtime_ns, st.st_ctime_ns)
        with self._lock:
            entry = self._entries.get(path)
            if entry is None or entry["key"] != key:
                entry = {"key": key, "hash": hashlib.sha256(data).hexdigest(), "gzip": None}
                self._entries[path] = entry
            return entry

    def gzipped(self, entry, data):
        with self._lock:
            if entry["gzip"] is None:
                entry["gzip"] = gzip.compress(data, 6)
            return entry["gzip"]


class HeadClock(io.RawIOBase):
    """The socket as the request reader sees it: IDLE_SECONDS for a request's first byte, then
    HEAD_SECONDS in all for the rest of its head; afterwards SEND_SECONDS a read or write."""

    def __init__(self, sock):
        super().__init__()
        self.sock = sock
        self.reading_head = False
        self.deadline = None

    def readable(self):
        return True

    def begin_head(self):
        self.reading_head = True
        self.deadline = None

    def end_head(self):
        self.reading_head = False
        self.sock.settimeout(SEND_SECONDS)

    def idle(self):
        """Timed out before any byte of a request came."""
        return self.reading_head and self.deadline is None

    def readinto(self, buffer):
        if not self.reading_head:
            return self.sock.recv_into(buffer)
        if self.deadline is None:
            wait = IDLE_SECONDS
        else:
            wait = self.deadline - time.monotonic()
            if wait <= 0:
                raise TimeoutError("the request's head took longer than %g s" % HEAD_SECONDS)
        self.sock.settimeout(wait)
        n = self.sock.recv_into(buffer)
        if n and self.deadline is None:
            self.deadline = time.monotonic() + HEAD_SECONDS
        return n


class Handler(http.server.SimpleHTTPRequestHandler):
    # HTTP/1.1: browsers keep an ETag of an HTTP/1.0 answer but never send it back, so nothing
    # would revalidate. One request a connection still, as before (every answer says its length).
    protocol_version = "HTTP/1.1"
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    facts = FileFacts()
    quiet = False
    also = {}  # URL prefix -> folder (the tests' scripts)
    _count_lock = threading.Lock()
    served = 0  # body bytes sent, for the first-visit figure
    requests = 0

    def setup(self):
        super().setup()
        self.rfile.close()
        self.clock = HeadClock(self.connection)
        self.rfile = io.BufferedReader(self.clock)

    def translate_path(self, path):
        clean = path.split("?", 1)[0].split("#", 1)[0]
        for prefix, folder in self.also.items():
            if clean.startswith(prefix):
                rest = os.path.normpath("/" + clean[len(prefix):]).lstrip("/")
                return os.path.join(folder, rest)
        return super().translate_path(path)

    def copyfile(self, source, outputfile):
        data = source.read()
        for at in range(0, len(data), SEND_PIECE):
            outputfile.write(data[at:at + SEND_PIECE])
        with self._count_lock:
            Handler.served += len(data)
            Handler.requests += 1

    def do_GET(self):
        # How many bytes went out so far (GET /.served); the page never asks for it.
        if self.path == "/.served":
            body = ('{"bytes": %d, "requests": %d}' % (Handler.served, Handler.requests)).encode()
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def handle_one_request(self):
        self.clock.begin_head()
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
            self.clock.end_head()
            method = getattr(self, "do_" + self.command, None)
            if method is None:
                self.send_error(http.HTTPStatus.NOT_IMPLEMENTED, "Unsupported method (%r)" % self.command)
                return
            method()
            self.wfile.flush()
        except TimeoutError as e:
            self.close_connection = True
            if not self.clock.idle():
                self.log_error("connection cut: %s", e)

    def log_message(self, fmt, *args):
        if not self.quiet:
            super().log_message(fmt, *args)

    def end_headers(self):
        # Errors and redirects are never kept by a browser past a revalidation.
        if not getattr(self, "_cache_set", False):
            self.send_header("Cache-Control", REVALIDATE)
        self._cache_set = False
        self.send_header("Connection", "close")
        self.close_connection = True
        super().end_headers()

    def send_cache_control(self, value):
        self.send_header("Cache-Control", value)
        self._cache_set = True

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            index = os.path.join(path, "index.html")
            if not self.path.split("?", 1)[0].endswith("/") or not os.path.isfile(index):
                return super().send_head()  # its redirect to "DIR/", or the folder's listing
            path = index
        elif self.path.split("?", 1)[0].endswith("/"):
            self.send_error(http.HTTPStatus.NOT_FOUND, "File not found")
            return None
        try:
            with open(path, "rb") as f:
                st = os.fstat(f.fileno())
                data = f.read()
        except OSError:
            self.send_error(http.HTTPStatus.NOT_FOUND, "File not found")
            return None
        entry = self.facts.get(path, st, data)
        ext = os.path.splitext(path)[1].lower()
        compress = ext not in STORED and "gzip" in self.headers.get("Accept-Encoding", "")
        # Each encoding is its own representation, with its own tag.
        tag = '"%s%s"' % (entry["hash"][:32], "-gzip" if compress else "")
        match = HASHED.search(os.path.basename(path))
        cache = IMMUTABLE if match and entry["hash"].startswith(match.group(1)) else REVALIDATE
        # Only the content decides: a file put back with older dates is a new answer.
        if self.tag_matches(tag):
            self.send_response(http.HTTPStatus.NOT_MODIFIED)
            self.send_validators(tag, cache, ext)
            self.end_headers()
            return None
        body = self.facts.gzipped(entry, data) if compress else data
        self.send_response(http.HTTPStatus.OK)
        self.send_header("Content-Type", self.guess_type(path))
        if compress:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_validators(tag, cache, ext)
        self.end_headers()
        return io.BytesIO(body)

    def send_validators(self, tag, cache, ext):
        self.send_header("ETag", tag)
        if ext not in STORED:
            self.send_header("Vary", "Accept-Encoding")
        self.send_cache_control(cache)

    def tag_matches(self, tag):
        """If-None-Match, compared weakly (RFC 9110 13.1.2); If-Modified-Since is never asked."""
        wanted = self.headers.get("If-None-Match")
        if not wanted:
            return False
        for item in wanted.split(","):
            item = item.strip()
            if item == "*" or item.removeprefix("W/") == tag:
                return True
        return False


class Server(http.server.ThreadingHTTPServer):
    """At most MAX_CONNECTIONS connections served at once, each on its own thread."""

    request_queue_size = 128

    def __init__(self, address, handler, limit=MAX_CONNECTIONS):
        self.slots = threading.BoundedSemaphore(limit)
        super().__init__(address, handler)

    def process_request(self, request, client_address):
        if not self.slots.acquire(blocking=False):
            self.refuse(request)
            return
        try:
            super().process_request(request, client_address)
        except Exception:
            self.slots.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.slots.release()

    def refuse(self, request):
        try:
            request.setblocking(False)
            request.send(b"HTTP/1.1 503 Service Unavailable\r\nRetry-After: 1\r\nContent-Length: 0\r\n"
                         b"Cache-Control: no-store\r\nConnection: close\r\n\r\n")
        except OSError:
            pass
        self.shutdown_request(request)

    def handle_error(self, request, client_address):
        # A browser that went away mid-answer is not the server's fault.
        if isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError)):
            return
        super().handle_error(request, client_address)


def interface_addresses():
    """This machine's IPv4 addresses, the default route's interface first, no loopback."""
    SIOCGIFADDR = 0x8915
    default = None
    try:
        with open("/proc/net/route") as f:
            for line in f.readlines()[1:]:
                fields = line.split()
                if len(fields) > 1 and fields[1] == "00000000":
                    default = fields[0]
                    break
    except OSError:
        pass
    found = []
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        for _, name in socket.if_nameindex():
            request = array.array("B", struct.pack("256s", name.encode()[:15]))
            try:
                fcntl.ioctl(s.fileno(), SIOCGIFADDR, request)
            except OSError:
                continue  # no IPv4 address
            address = ipaddress.ip_address(bytes(request[20:24]))
            if not address.is_loopback and not address.is_link_local:
                found.append((name != default, str(address)))
    return [address for _, address in sorted(found, key=lambda f: f[0])]


def announce_lan(port):
    """The network address, its QR code (Debian's qrencode) and what a phone needs for the rest."""
    addresses = interface_addresses()
    if not addresses:
        print("no network address found on this machine: the phone cannot reach it", flush=True)
        return
    for address in addresses:
        print("http://%s:%d/" % (address, port), flush=True)
    url = "http://%s:%d/" % (addresses[0], port)
    qrencode = shutil.which("qrencode")
    if qrencode:
        kind = "ANSIUTF8" if sys.stdout.isatty() else "UTF8"  # colours set: any terminal theme scans
        sys.stdout.flush()
        subprocess.run([qrencode, "-t", kind, "-m", "2", url], check=False)
    else:
        print("(no QR code: apt-get install qrencode)")
    print("Offline play and installing need HTTPS or localhost: on Android over USB, "
          "`adb reverse tcp:%d tcp:%d` and open http://127.0.0.1:%d/; or a real HTTPS host (docs/web.md)."
          % (port, port, port), flush=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("folder")
    ap.add_argument("--port", type=int, default=8000)
    ap.add_argument("--lan", action="store_true", help="listen on every address, for a phone on the same network")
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
    host = "0.0.0.0" if a.lan else "127.0.0.1"
    try:
        server = Server((host, a.port), handler)
    except OSError as e:
        # A port already taken is the common case: say so in one line, with the way out.
        sys.exit("serve.py: cannot listen on %s:%d (%s): choose another with --port N"
                 % (host, a.port, e.strerror or e))
    port = server.server_address[1]
    print("http://127.0.0.1:%d/" % port, flush=True)
    if a.lan:
        announce_lan(port)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
