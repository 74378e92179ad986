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

import sys
import tempfile
from pathlib import Path
from urllib.parse import urlparse

sys.path.insert(0, str(Path(__file__).resolve().parent))
import browser  # noqa: E402

kLink = (10_000_000, 0.040)
kTimeoutSeconds = 180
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


def visit(pages, query, **options):
    """The page's report, from a fresh profile, served with the isolation headers."""
    with tempfile.TemporaryDirectory() as profile:
        return pages.visit(query, profile, headers=True, **options)


def main():
    site = Path(sys.argv[1] if len(sys.argv) > 1 else "build-web/web").resolve()
    shots = Path(sys.argv[2]).resolve() if len(sys.argv) > 2 else None
    pages = browser.Site(site, kTimeoutSeconds)
    print("what          raw MB   gzip MB  brotli MB  first shown s  first picture s")
    for name, query in kRuns.items():
        report = visit(pages, query, network=kLink)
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
            visit(pages, query, window=window, screenshot=(shots / file, seconds))
            print(f"screenshot {shots / file}")
    pages.close()


if __name__ == "__main__":
    main()
