#!/usr/bin/env python3
"""Serves the web build's page on 127.0.0.1 with the headers it needs.

    tools/web/serve.py [FOLDER [PORT [QUERY]]]
        (default build-web/web, port 8070 or the next free one; QUERY, ?card=vga say, is
        added to the address printed)

The programs share memory between threads, which a browser allows only to a cross-origin
isolated page: Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy:
require-corp. A POST to /result (the page's report under ?test=1) is handed to `on_result`.
"""

import functools
import http.server
import sys
from pathlib import Path


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".js": "text/javascript",
        ".wasm": "application/wasm",
    }
    on_result = None  # called with the body of a POST to /result
    quiet = False

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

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
