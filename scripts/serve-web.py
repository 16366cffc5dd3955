#!/usr/bin/env python3
"""Serves the web build (build-web/) for a browser: the right content types (WebAssembly must be
application/wasm for the browser to compile it while it downloads), the brotli or gzip copies the
build wrote for browsers that accept them (brotli first), and revalidation on every load so a new
build shows at once.

  scripts/serve-web.py [--dir build-web] [--host 127.0.0.1] [--port 8080] [--quiet]

Only files directly in the folder are served, nothing whose name starts with a dot.
"""
import argparse
import email.utils
import http.server
import os
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".txt": "text/plain; charset=utf-8",
}

# The compressed copies make_site.py writes, best first.
ENCODINGS = [("br", ".br"), ("gzip", ".gz")]


def accepted_encodings(header):
    """The content codings an Accept-Encoding header accepts (those not given q=0)."""
    accepted = set()
    for part in header.split(","):
        name, _, params = part.strip().partition(";")
        name = name.strip().lower()
        q = 1.0
        for param in params.split(";"):
            key, _, value = param.strip().partition("=")
            if key.strip().lower() == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            accepted.add(name)
    return accepted


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "stickdash-serve"
    protocol_version = "HTTP/1.1"
    root = "."
    quiet = False

    def log_message(self, fmt, *args):
        if not self.quiet:
            sys.stderr.write("serve: %s %s\n" % (self.address_string(), fmt % args))

    def do_HEAD(self):
        self.answer(body=False)

    def do_GET(self):
        self.answer(body=True)

    def fail(self, code, text):
        data = (text + "\n").encode()
        self.send_response(code)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def answer(self, body):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        name = path.lstrip("/") or "index.html"
        if "/" in name or "\\" in name or name.startswith("."):
            return self.fail(404, "not found")
        ext = os.path.splitext(name)[1]
        file = os.path.join(self.root, name)
        if ext not in TYPES or not os.path.isfile(file):
            return self.fail(404, "not found")

        encoding, served = None, file
        accepted = accepted_encodings(self.headers.get("Accept-Encoding", ""))
        for name, suffix in ENCODINGS:
            packed = file + suffix
            if (name in accepted and os.path.isfile(packed) and
                    os.path.getmtime(packed) >= os.path.getmtime(file)):
                encoding, served = name, packed
                break
        stat = os.stat(served)
        etag = '"%x-%x%s"' % (int(stat.st_mtime_ns), stat.st_size, "-" + encoding if encoding else "")

        if self.headers.get("If-None-Match") == etag:
            self.send_response(304)
            self.send_header("ETag", etag)
            self.send_header("Cache-Control", "no-cache")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return

        self.send_response(200)
        self.send_header("Content-Type", TYPES[ext])
        self.send_header("Content-Length", str(stat.st_size))
        self.send_header("Cache-Control", "no-cache")
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("X-Content-Type-Options", "nosniff")
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.end_headers()
        if body:
            with open(served, "rb") as f:
                while True:
                    chunk = f.read(1 << 16)
                    if not chunk:
                        break
                    self.wfile.write(chunk)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A browser that closes a connection early is no error of ours.
        if isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError)):
            return
        super().handle_error(request, client_address)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--dir", default="build-web")
    ap.add_argument("--host", default=os.environ.get("HOST", "127.0.0.1"))
    ap.add_argument("--port", type=int, default=int(os.environ.get("PORT", "8080")))
    ap.add_argument("--quiet", action="store_true", help="no line per request")
    args = ap.parse_args()
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        sys.exit(f"serve: {args.dir}/index.html is missing: run `make web` first")
    Handler.root = os.path.abspath(args.dir)
    Handler.quiet = args.quiet
    server = Server((args.host, args.port), Handler)
    host, port = server.server_address[:2]
    print(f"serve: {Handler.root} on http://{host}:{port}/ (Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
