#!/usr/bin/env python3
"""What a visitor of the site downloads and waits for, measured in headless Chromium:

    tools/web/measure.py [SITE_DIR [SCREENSHOT_DIR]]     (default build-web/web)

For each program and for the show: the bytes of the files the page loaded (as they lie in the
site, and as their precompressed .gz and .br), and the seconds from the click to the first
thing on the screen and to the first picture, on a link throttled to 10 Mbit/s with 40 ms of
latency (the prompts answered by scripted keys at once). With SCREENSHOT_DIR, screenshots of
the page at 1366x768 and in a phone's window (390x844) while tessel0 runs, and after a program
ended with an error.
"""

import json
import sys
import tempfile
import threading
import time
from pathlib import Path
from urllib.parse import urlparse

sys.path.insert(0, str(Path(__file__).resolve().parent))
import browser  # noqa: E402
import serve  # noqa: E402

kLink = (10_000_000, 0.040)
# The keys that answer the sound set-up (device, rate) and the intro's video menu at once.
kRuns = {
    "varnok": "program=varnok&keys=enter,enter,1&quit-after=4",
    "tessel0": "program=tessel0&quit-after=3",
    "tessel4": "program=tessel4&keys=enter,enter&quit-after=3",
    "show": "program=show&keys=enter,enter,1&quit-after=3",
}
kScreenshots = [("web-1366x768.png", (1366, 768), "program=tessel0&quit-after=4", 3),
                ("web-390x844.png", (390, 844), "program=tessel0&quit-after=4", 3),
                ("web-ended-1366x768.png", (1366, 768), "program=tessel0&card=bogus", 2)]


class Results:
    def __init__(self):
        self.reports = []
        self.done = threading.Event()

    def add(self, body):
        self.reports.append(json.loads(body))
        self.done.set()


def serve_site(site, results):
    handler = type("Handler", (serve.PageHandler,),
                   {"quiet": True, "on_result": staticmethod(results.add)})
    server = serve.make_server(site, 0, handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def sizes(site, resources):
    """Raw, gzip and brotli bytes of the site's files among `resources`."""
    totals = [0, 0, 0]
    for path in sorted({urlparse(url).path.lstrip("/") or "index.html" for url in resources}
                       | {"index.html"}):
        file = site / path
        if not file.is_file():
            continue
        for index, suffix in enumerate(("", ".gz", ".br")):
            candidate = file.with_name(file.name + suffix)
            totals[index] += (candidate if candidate.is_file() else file).stat().st_size
    return totals


def visit(site, port, results, query, window=(1366, 768), network=None, screenshot=None):
    results.reports.clear()
    results.done.clear()
    with tempfile.TemporaryDirectory() as profile, browser.Browser(profile, *window) as chromium:
        page = chromium.open(f"http://127.0.0.1:{port}/?test=1&{query}", network)
        chromium.click(page, "#start")
        if screenshot:
            path, seconds = screenshot
            time.sleep(seconds)
            chromium.screenshot(page, path)
        results.done.wait(180)
    return results.reports[0] if results.reports else None


def main():
    site = Path(sys.argv[1] if len(sys.argv) > 1 else "build-web/web").resolve()
    shots = Path(sys.argv[2]).resolve() if len(sys.argv) > 2 else None
    results = Results()
    server = serve_site(site, results)
    port = server.server_address[1]
    print("what          raw MB   gzip MB  brotli MB  first shown s  first picture s")
    for name, query in kRuns.items():
        report = visit(site, port, results, query, network=kLink)
        if report is None:
            print(f"{name}: no report")
            continue
        raw, gzip, brotli = sizes(site, report["resources"])
        runs = report["runs"]
        shown = runs[0]["firstShown"] if runs else None
        picture = next((run["firstPicture"] for run in runs if run["firstPicture"]), None)
        print(f"{name:12} {raw / 1e6:7.2f}  {gzip / 1e6:8.2f}  {brotli / 1e6:9.2f}  "
              f"{shown or 0:13.2f}  {picture or 0:15.2f}")
    if shots:
        shots.mkdir(parents=True, exist_ok=True)
        for file, window, query, seconds in kScreenshots:
            visit(site, port, results, query, window, screenshot=(shots / file, seconds))
            print(f"screenshot {shots / file}")
    server.shutdown()


if __name__ == "__main__":
    main()
