#!/usr/bin/env python3
"""The page in headless Chromium: each program starts, shows its first frames on the canvas (the
same pixels as the native build's capture), takes a key from the page, plays sound through the
AudioWorklet (its frame count grows, no underrun) and ends with status 0.

    browser_test.py PAGE_DIR NATIVE_BIN_DIR DATA_DIR

Chromium is the one on PATH or in $CHROMIUM.
"""

import base64
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "web"))
import serve  # noqa: E402

# Each case: the page's address parameters; for a virtual-clock case the native run whose first
# frames the canvas must show; for a real-clock case the sound it must play.
CASES = [
    # As the native capture: the menu's key and the Esc of the last two phases at their virtual
    # times (a key from the page would come at no known virtual time).
    ("varnok frames", "program=varnok&clock=virtual&keys=1,esc@22,esc@28",
     {"program": "varnok", "keys": "1,esc@22,esc@28"}),
    ("tessel0 frames", "program=tessel0&clock=virtual&press=Escape@2",
     {"program": "tessel0", "keys": "esc@30"}),
    ("tessel4 frames", "program=tessel4&clock=virtual&press=Escape@2",
     {"program": "tessel4", "keys": ""}),
    # On the real clock the sound set-up comes first: the default device and rate (Enter, Enter).
    ("varnok sound", "program=varnok&press=Enter@1,Enter@1.5,1@2&quit-after=8", None),
    ("tessel4 sound", "program=tessel4&press=Enter@1,Enter@1.5,Escape@6", None),
]
kTimeoutSeconds = 120
kFramesCompared = 3
kTextModeSize = (720, 400)


def chromium():
    path = os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    if not path:
        sys.exit("browser_test: no chromium on PATH (set CHROMIUM)")
    return path


def run_page(browser, port, query, profile):
    """Loads the page with `query`; returns its report, or None after the time-out."""
    results = []
    done = threading.Event()
    flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--disable-quic",
             "--autoplay-policy=no-user-gesture-required", f"--user-data-dir={profile}"]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium refuses to start as root otherwise

    def on_result(body):
        results.append(json.loads(body))
        done.set()

    serve.PageHandler.on_result = staticmethod(on_result)
    # In a process group of its own, so that its helper processes end with it.
    process = subprocess.Popen([browser, *flags, f"http://127.0.0.1:{port}/?test=1&{query}"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        done.wait(kTimeoutSeconds)
    finally:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
    return results[0] if results else None


def native_frames(native_bin, data_dir, program, keys, folder):
    """The native capture's first frames in graphics: the page draws no text mode (the capture's
    black 720x400, as the ray tracers show while they calibrate their clock)."""
    env = dict(os.environ, DEMO_DISPLAY="headless", DEMO_CLOCK="virtual", DEMO_CAPTURE=str(folder),
               DEMO_KEYS=keys, DEMO_QUIT_AFTER="2")
    subprocess.run([str(Path(native_bin) / program)], cwd=data_dir, env=env, check=True,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    frames = sorted(folder.glob("frame-*.png"))
    graphics = [frame for frame in frames if png_size(frame) != kTextModeSize]
    return graphics[:kFramesCompared]


def png_size(path):
    """Width and height from a PNG's header chunk."""
    with open(path, "rb") as file:
        header = file.read(24)
    return int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")


def differing_pixels(a, b):
    """Pixels that differ between two PNG files (ImageMagick's compare)."""
    result = subprocess.run(["compare", "-metric", "AE", str(a), str(b), "null:"],
                            capture_output=True, text=True)
    try:
        return int(float(result.stderr.split()[0]))
    except (IndexError, ValueError):
        return -1


def compare_first_frames(name, shown, expected):
    """The native capture's first frames must be the canvas's, from its first or its second: a
    capture keeps the screen as each 1/70 s ends, so not a first picture that the next replaced
    within the same 1/70 s (the mode set's black screen, the ray tracers' calibration frame),
    which the canvas showed."""
    if len(shown) < kFramesCompared + 1:
        return [f"{name}: {len(shown)} frames on the canvas"]
    differences = [[differing_pixels(canvas, png) for canvas, png in zip(shown[first:], expected)]
                   for first in (0, 1)]
    if any(not any(differ != 0 for differ in run) for run in differences):
        return []
    return [f"{name}: canvas frame {first + index} differs from native frame {index} in {differ} "
            f"pixels" for first, run in enumerate(differences)
            for index, differ in enumerate(run) if differ != 0]


def check(name, report, native, work):
    failures = []
    if report is None:
        return [f"{name}: no report from the page within {kTimeoutSeconds} s"]
    run = report["runs"][0]
    if run["status"] != 0:
        failures.append(f"{name}: status {run['status']}; terminal: {run['terminal']!r}")
    if native is not None:
        expected = native_frames(*native, work / name.replace(" ", "-"))
        shown = []
        for index, url in enumerate(run["firstFrames"]):
            shown.append(work / f"{name.replace(' ', '-')}-canvas-{index}.png")
            shown[-1].write_bytes(base64.b64decode(url.split(",", 1)[1]))
        failures += compare_first_frames(name, shown, expected)
    else:
        if run["audioPlayed"] <= 0:
            failures.append(f"{name}: the worklet played no frames")
        if run["underruns"] != 0:
            failures.append(f"{name}: {run['underruns']} underruns")
    print(f"{name}: status {run['status']}, {run['frames']} frames in {run['seconds']:.1f} s, "
          f"{run['audioPlayed']} audio frames played, {run['underruns']} underruns")
    return failures


def main():
    page_dir, native_bin, data_dir = (str(Path(arg).resolve()) for arg in sys.argv[1:4])
    browser = chromium()
    serve.PageHandler.quiet = True
    server = serve.make_server(page_dir, 0)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    failures = []
    passed = 0
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as temp:
        work = Path(temp)
        for index, (name, query, native) in enumerate(CASES):
            profile = work / f"profile-{index}"
            report = run_page(browser, server.server_address[1], query, profile)
            native_run = None if native is None else (native_bin, data_dir, native["program"],
                                                      native["keys"])
            case_failures = check(name, report, native_run, work)
            failures += case_failures
            passed += not case_failures
    server.shutdown()
    for failure in failures:
        print("FAILED", failure)
    print(f"{passed} passed, {len(CASES) - passed} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
