#!/usr/bin/python3
"""web/serve.py as a browser and a hostile client meet it: revalidation by content (a build put
back with older dates is served fresh), cache headers by name, time limits on idle and slow
connections, a bound on threads and memory, and --lan (reached over loopback only).

    python3 tests/web/serve_test.py [-k NAME]      (ctest: serve.*)
"""
import concurrent.futures
import hashlib
import http.client
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SERVE = os.path.join(ROOT, "web", "serve.py")
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
SITE = os.environ.get("TRELVASK_WEB_SITE", os.path.join(ROOT, "build-web", "www"))


def hashed_name(stem, ext, data):
    return "%s.%s.%s" % (stem, hashlib.sha256(data).hexdigest()[:12], ext)


class Served:
    """serve.py on a free loopback port over `folder`, ended with the test."""

    def __init__(self, folder, *flags, command=None, env=None):
        self.errors = tempfile.TemporaryFile(mode="w+")  # never a pipe: a full one would stall the server
        self.proc = subprocess.Popen(command or [PYTHON, SERVE, folder, "--port", "0", "--quiet", *flags],
                                     stdout=subprocess.PIPE, stderr=self.errors, text=True,
                                     start_new_session=True, cwd=ROOT, env=env)
        self.out = []
        before = []  # what scripts/web prints before the server's lines (its build)
        for line in self.proc.stdout:
            m = re.match(r"http://127\.0\.0\.1:(\d+)/$", line.strip())
            if m:
                break
            before.append(line)
        else:
            self.proc.wait(10)
            self.errors.seek(0)
            raise AssertionError("no address printed: %s%s" % ("".join(before[-20:]), self.errors.read()))
        self.out.append(line.rstrip("\n"))
        self.port = int(m.group(1))

    def read_lines(self, until):
        """Reads printed lines until `until(line)` holds; returns them."""
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise AssertionError("serve.py ended after: %s" % self.out)
            self.out.append(line.rstrip("\n"))
            if until(line):
                return self.out

    def get(self, path, headers=None, method="GET"):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        try:
            c.request(method, path, headers=headers or {})
            r = c.getresponse()
            # ":version" beside the headers: 10 or 11, as the status line said.
            return r.status, {**{k.lower(): v for k, v in r.getheaders()}, ":version": r.version}, r.read()
        finally:
            c.close()

    def status(self, field):
        with open("/proc/%d/status" % self.proc.pid) as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        raise AssertionError("no %s in /proc" % field)

    def stop(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, 15)
            self.proc.wait(10)
        self.proc.stdout.close()
        self.errors.close()


class SiteCase(unittest.TestCase):
    """A small site: a page, a worker, an icon, and a file under its content's hash."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="trelvask-serve-")
        self.code = b"console.log('build a');\n" * 200
        self.code_name = hashed_name("trelvask", "js", self.code)
        self.write("index.html", b"<!doctype html><title>A</title><script src='%s'></script>\n" % self.code_name.encode())
        self.write("sw.js", b"self.addEventListener('fetch', () => {});\n")
        self.write("icon-192.png", b"\x89PNG\r\n\x1a\n" + b"\0" * 64)
        self.write(self.code_name, self.code)
        self.server = Served(self.dir)

    def tearDown(self):
        self.server.stop()
        shutil.rmtree(self.dir, ignore_errors=True)

    def write(self, name, data, mtime=None):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(data)
        if mtime is not None:
            os.utime(path, (mtime, mtime))
        return path


class Revalidation(SiteCase):
    def revalidate(self, path, first, extra=None):
        """Asks again as a browser does, with the validators the first answer gave."""
        headers = dict(extra or {})
        # Browsers send an ETag back only from an HTTP/1.1 answer (Chromium ignores HTTP/1.0's).
        if "etag" in first and first[":version"] >= 11:
            headers["If-None-Match"] = first["etag"]
        if "last-modified" in first:
            headers["If-Modified-Since"] = first["last-modified"]
        return self.server.get(path, headers)

    def test_unchanged_file_costs_a_304_with_its_tag(self):
        for name, encoding in [("/", {}), ("/", {"Accept-Encoding": "gzip"}), ("/icon-192.png", {"Accept-Encoding": "gzip"}),
                               ("/" + self.code_name, {"Accept-Encoding": "gzip, br"})]:
            with self.subTest(name=name, encoding=encoding):
                status, first, _ = self.server.get(name, encoding)
                self.assertEqual(status, 200)
                self.assertIn("etag", first)
                status, again, body = self.revalidate(name, first, encoding)
                self.assertEqual((status, body), (304, b""))
                self.assertEqual(again["etag"], first["etag"])
                self.assertEqual(again["cache-control"], first["cache-control"])

    def test_if_none_match_forms(self):
        _, first, _ = self.server.get("/sw.js")
        tag = first["etag"]
        for sent, expected in [(tag, 304), ("W/" + tag, 304), ('"x", %s' % tag, 304), ("*", 304),
                               ('"0000"', 200), (tag.replace('"', ""), 200), ("", 200)]:
            with self.subTest(sent=sent):
                status, _, _ = self.server.get("/sw.js", {"If-None-Match": sent})
                self.assertEqual(status, expected)

    def test_each_encoding_has_its_own_tag(self):
        _, plain, body = self.server.get("/")
        _, packed, gz = self.server.get("/", {"Accept-Encoding": "gzip"})
        self.assertEqual(packed.get("content-encoding"), "gzip")
        self.assertNotEqual(plain["etag"], packed["etag"])
        self.assertEqual(packed["vary"], "Accept-Encoding")
        # The compressed tag does not revalidate the plain body, nor the other way round.
        self.assertEqual(self.server.get("/", {"If-None-Match": packed["etag"]})[0], 200)
        self.assertEqual(self.server.get("/", {"If-None-Match": plain["etag"], "Accept-Encoding": "gzip"})[0], 200)

    def test_rollback_with_older_dates_is_served_fresh(self):
        # Build B is served and kept by the browser; build A is put back as `cp -a` or `rsync -a`
        # do, with its own older dates. Rows: older dates, the very same dates, and a second
        # rollback onto a page the server has already hashed.
        now = time.time()
        page_b = b"<!doctype html><title>B</title>\n"
        page_a = b"<!doctype html><title>A</title>\n"  # the same size as B's
        for label, dates_a in [("older dates", now - 86400), ("same dates", now - 60)]:
            with self.subTest(label):
                self.write("index.html", page_b, mtime=now - 60)
                for encoding in [{}, {"Accept-Encoding": "gzip"}]:
                    status, first, _ = self.server.get("/index.html", encoding)
                    self.assertEqual(status, 200)
                    self.write("index.html", page_a, mtime=dates_a)
                    status, _, body = self.revalidate("/index.html", first, encoding)
                    self.assertEqual(status, 200, "the rolled-back page was answered 304 (%s, %s)" % (label, encoding))
                    if not encoding:
                        self.assertEqual(body, page_a)
                    self.write("index.html", page_b, mtime=now - 60)

    def test_if_modified_since_alone_never_gives_304(self):
        status, _, body = self.server.get("/", {"If-Modified-Since": "Fri, 01 Jan 2100 00:00:00 GMT"})
        self.assertEqual(status, 200)
        self.assertTrue(body.startswith(b"<!doctype html>"))


class CacheHeaders(SiteCase):
    def test_cache_control_by_name(self):
        liar = hashed_name("page", "js", b"what the name says")
        self.write(liar, b"something else")
        for path, expected in [("/", "no-cache"), ("/index.html", "no-cache"), ("/sw.js", "no-cache"),
                               ("/icon-192.png", "no-cache"), ("/" + self.code_name, "public, max-age=31536000, immutable"),
                               # a name whose hash is not its content's
                               ("/" + liar, "no-cache")]:
            with self.subTest(path=path):
                status, headers, _ = self.server.get(path, {"Accept-Encoding": "gzip"})
                self.assertEqual(status, 200)
                self.assertEqual(headers.get("cache-control"), expected)
                if "immutable" not in expected:
                    self.assertNotIn("max-age", headers.get("cache-control"))
        # A hashed file missing (a deploy in progress) is never kept.
        status, headers, _ = self.server.get("/" + hashed_name("trelvask", "wasm", b"gone"))
        self.assertEqual(status, 404)
        self.assertNotIn("immutable", headers.get("cache-control", ""))

    def test_what_it_did_before_still_holds(self):
        # gzip where asked, types, HEAD, the 2 MiB request line, and a URL past it refused in one answer.
        status, headers, body = self.server.get("/" + self.code_name, {"Accept-Encoding": "gzip"})
        self.assertEqual((status, headers["content-encoding"], headers["content-type"]), (200, "gzip", "text/javascript"))
        self.assertLess(len(body), len(self.code))
        status, headers, body = self.server.get("/", method="HEAD")
        self.assertEqual((status, body, headers["content-length"]), (200, b"", str(os.path.getsize(os.path.join(self.dir, "index.html")))))
        self.assertEqual(self.server.get("/?seed=" + "1" * (2 * 1024 * 1024 - 64))[0], 200)
        self.assertEqual(self.server.get("/?seed=" + "1" * (2 * 1024 * 1024 + 16))[0], 414)


def quiet_client(port, payload, hold):
    """Connects, sends `payload`, then goes quiet; returns how long the server took to cut it
    (None: still open after `hold` seconds)."""
    t0 = time.monotonic()
    s = socket.create_connection(("127.0.0.1", port), timeout=hold)
    try:
        try:
            s.sendall(payload)
            while s.recv(65536):
                pass
        except (ConnectionError, BrokenPipeError):
            pass
        except socket.timeout:
            return None
        return time.monotonic() - t0
    finally:
        s.close()


class Connections(SiteCase):
    def test_idle_connection_is_closed(self):
        cut = quiet_client(self.server.port, b"", hold=15)
        self.assertIsNotNone(cut, "an idle connection was held for 15 s")
        self.assertLess(cut, 8)

    def test_trickled_head_is_cut(self):
        # A byte of the request line every half second: each arrives in time, the head never does.
        s = socket.create_connection(("127.0.0.1", self.server.port), timeout=15)
        t0 = time.monotonic()
        cut = None
        try:
            for c in b"GET /index.html HTTP/1.1\r\nHost: x\r\nX-Slow: " + b"a" * 100:
                s.sendall(bytes([c]))
                time.sleep(0.5)
                if time.monotonic() - t0 > 15:
                    break
        except (ConnectionError, BrokenPipeError):
            cut = time.monotonic() - t0
        finally:
            s.close()
        self.assertIsNotNone(cut, "a head trickled for 15 s was never cut")
        self.assertLess(cut, 9)

    def test_a_crowd_of_stalled_request_lines_is_cut_and_bounded(self):
        # 200 connections each send 1 MiB of a request line and go quiet.
        baseline_threads = self.server.status("Threads")
        baseline_rss = self.server.status("VmRSS")
        peak = {"threads": 0, "rss": 0}
        stop = threading.Event()

        def watch():
            while not stop.is_set():
                try:
                    peak["threads"] = max(peak["threads"], self.server.status("Threads"))
                    peak["rss"] = max(peak["rss"], self.server.status("VmRSS"))
                except (OSError, AssertionError):
                    pass
                time.sleep(0.05)

        watcher = threading.Thread(target=watch)
        watcher.start()
        payload = b"GET /?" + b"x" * (1 << 20)
        try:
            with concurrent.futures.ThreadPoolExecutor(200) as pool:
                cuts = list(pool.map(lambda _: quiet_client(self.server.port, payload, hold=20), range(200)))
        finally:
            stop.set()
            watcher.join()
        held = [c for c in cuts if c is None]
        self.assertEqual(held, [], "%d of 200 connections still held after 20 s" % len(held))
        self.assertLess(max(cuts), 12)
        self.assertLessEqual(peak["threads"] - baseline_threads, 40, "threads: %s" % peak)
        self.assertLess((peak["rss"] - baseline_rss) / 1024, 120, "memory in MB: %d -> %d" % (baseline_rss / 1024, peak["rss"] / 1024))
        # And the server still serves.
        self.assertEqual(self.server.get("/")[0], 200)
        deadline = time.monotonic() + 5
        while self.server.status("Threads") > baseline_threads and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertLessEqual(self.server.status("Threads"), baseline_threads)


def listening_address(port):
    """The address a socket of this machine listens on at `port` (from /proc/net/tcp)."""
    with open("/proc/net/tcp") as f:
        for line in f.readlines()[1:]:
            local, state = line.split()[1], line.split()[3]
            address, hexport = local.split(":")
            if state == "0A" and int(hexport, 16) == port:
                return socket.inet_ntoa(bytes.fromhex(address)[::-1])
    return None


def machine_addresses():
    """IPv4 addresses of this machine as iproute2 reports them (loopback left out)."""
    ip = shutil.which("ip") or "/usr/sbin/ip"
    if os.path.exists(ip):
        out = subprocess.run([ip, "-4", "-o", "addr", "show"], capture_output=True, text=True).stdout
        return set(re.findall(r"inet (\d+\.\d+\.\d+\.\d+)/", out)) - {"127.0.0.1"}
    out = subprocess.run(["hostname", "-I"], capture_output=True, text=True).stdout
    return {a for a in out.split() if re.fullmatch(r"\d+\.\d+\.\d+\.\d+", a)} - {"127.0.0.1"}


def same_build_env():
    """scripts/web configures the browser build again: with the options it has, so that nothing is
    rebuilt under the other tests."""
    env = dict(os.environ)
    cache = os.path.join(os.path.dirname(SITE), "CMakeCache.txt")
    if os.path.exists(cache):
        with open(cache) as f:
            m = re.search(r"^TRELVASK_WERROR:BOOL=(\w+)$", f.read(), re.M)
        if m:
            env["TRELVASK_WERROR"] = m.group(1)
    return env


class Lan(unittest.TestCase):
    def test_scripts_web_lan_prints_address_and_qr(self):
        if not os.path.isfile(os.path.join(SITE, "index.html")):
            self.skipTest("no browser build in %s (scripts/web --build)" % SITE)
        if not shutil.which("qrencode"):
            self.fail("qrencode is missing: scripts/deps --web installs it")
        plain = Served(SITE)
        try:
            self.assertEqual(listening_address(plain.port), "127.0.0.1", "without --lan")
        finally:
            plain.stop()
        server = Served(None, command=["bash", os.path.join(ROOT, "scripts", "web"), "--lan", "--port", "0"],
                        env=same_build_env())
        try:
            lines = server.read_lines(lambda l: "HTTPS or localhost" in l)
            urls = [l for l in lines if re.fullmatch(r"http://[\d.]+:\d+/", l)]
            self.assertEqual(urls[0], "http://127.0.0.1:%d/" % server.port)
            self.assertGreaterEqual(len(urls), 2, "no network address printed: %s" % lines)
            lan = re.match(r"http://([\d.]+):(\d+)/", urls[1])
            self.assertIn(lan.group(1), machine_addresses())
            self.assertEqual(int(lan.group(2)), server.port)
            self.assertEqual(listening_address(server.port), "0.0.0.0")
            # The QR code is qrencode's own for the first network address.
            qr = subprocess.run(["qrencode", "-t", "UTF8", "-m", "2", urls[1]], capture_output=True, text=True).stdout
            printed = "\n".join(lines[len(urls):-1]) + "\n"
            self.assertEqual(printed, qr)
            self.assertIn("adb reverse tcp:%d tcp:%d" % (server.port, server.port), lines[-1])
            # Reached over loopback only: the page, as a phone would get it.
            status, _, body = server.get("/")
            self.assertEqual(status, 200)
            self.assertIn(b"<html", body)
        finally:
            server.stop()


if __name__ == "__main__":
    unittest.main()
