#!/usr/bin/env python3
"""Serves the web build's site on 127.0.0.1, as a static host would.

    tools/web/serve.py [FOLDER [PORT [QUERY]]]
        (default build-web/web, port 8070 or the next free one; QUERY, ?card=vga say, is
        added to the address printed)

The programs share memory between threads, which a browser allows only to a cross-origin
isolated page: this server sends Cross-Origin-Opener-Policy: same-origin and
Cross-Origin-Embedder-Policy: require-corp (a host that cannot has the page's service worker add
them). A file's precompressed .br or .gz beside it is sent when the browser takes that encoding.
A POST to /result (the page's report under ?test=1) is handed to `on_result`.
"""

import email.utils
import functools
import http.server
import os
import sys
from pathlib import Path


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".js": "text/javascript",
        ".wasm": "application/wasm",
        ".svg": "image/svg+xml",
    }
    on_result = None  # called with the body of a POST to /result
    quiet = False
    isolation_headers = True

    def end_headers(self):
        if self.isolation_headers:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def send_head(self):
        """A file's precompressed twin where the browser takes its encoding, else the file."""
        path = self.translate_path(self.path)
        accepted = {part.split(";")[0].strip()
                    for part in self.headers.get("Accept-Encoding", "").split(",")}
        if os.path.isfile(path):
            for encoding, suffix in (("br", ".br"), ("gzip", ".gz")):
                if encoding in accepted and os.path.isfile(path + suffix):
                    return self.send_encoded(path, path + suffix, encoding)
        return super().send_head()

    def send_encoded(self, path, encoded, encoding):
        file = open(encoded, "rb")
        try:
            stat = os.fstat(file.fileno())
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", encoding)
            self.send_header("Content-Length", str(stat.st_size))
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
            self.end_headers()
            return file
        except Exception:
            file.close()
            raise

    def do_POST(self):
        if self.path != "/result" or self.on_result is None:
            self.send_error(404)
            return
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        self.send_response(204)
        self.end_headers()
        self.on_result(body)

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


def make_server(folder, port, handler=PageHandler, tries=20):
    """A threading server on 127.0.0.1 at `port` or, when taken, one of the next ports."""
    bound = functools.partial(handler, directory=str(folder))
    for candidate in range(port, port + tries):
        try:
            return http.server.ThreadingHTTPServer(("127.0.0.1", candidate), bound)
        except OSError:
            if port == 0:
                raise
    raise OSError(f"no free port from {port} to {port + tries - 1}")


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "build-web/web")
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8070
    query = sys.argv[3] if len(sys.argv) > 3 else ""
    if not (folder / "index.html").is_file():
        sys.exit(f"serve: no page in {folder} (build it with ./demo web build)")
    server = make_server(folder, port)
    address = f"http://127.0.0.1:{server.server_address[1]}/{query}"
    print(f"serving {folder} at {address} (Ctrl+C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
