#!/usr/bin/env python3
"""The page in headless Chromium, as a visitor meets it: served by a static server that sends no
isolation headers (the page's service worker adds them) and once by one that does, started by a
click. Each program shows its first frames on the canvas (the same pixels as the native build's
capture), takes a key from the page, plays sound through the AudioWorklet (its frame count grows,
no underrun) and ends with status 0; a refused setting leaves its message and status in view;
hostile addresses load nothing and say so; the picture is whole and 4:3 in every window.

    browser_test.py PAGE_DIR NATIVE_BIN_DIR DATA_DIR

Chromium is the one on PATH or in $CHROMIUM.
"""

import base64
import os
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "web"))
import browser  # noqa: E402

# Each case: the page's address parameters; for a virtual-clock case the native run whose first
# frames the canvas must show; for a real-clock case the sound it must play. All are links
# ?program=NAME, started by one click on the page; the server sends no isolation headers but
# for the cases marked so.
CASES = [
    # As the native capture: the menu's key and the Esc of the last two phases at their virtual
    # times (a key from the page would come at no known virtual time).
    ("varnok frames", "program=varnok&clock=virtual&keys=1,esc@22,esc@28",
     {"program": "varnok", "keys": "1,esc@22,esc@28"}),
    ("tessel0 frames", "program=tessel0&clock=virtual&press=Escape@2",
     {"program": "tessel0", "keys": "esc@30"}),
    ("tessel4 frames", "program=tessel4&clock=virtual&press=Escape@2",
     {"program": "tessel4", "keys": ""}),
    # On the real clock the sound set-up comes first: the default device and rate (Enter, Enter),
    # here from the keypad as the menu's choice.
    ("varnok sound, isolation headers",
     "program=varnok&press=NumpadEnter@1,Enter@1.5,Numpad1@2&quit-after=8", None),
    ("tessel4 sound", "program=tessel4&press=Enter@1,Enter@1.5,Escape@6", None),
]
ISOLATION_HEADERS = {"varnok sound, isolation headers"}
# The data files each program reads, and so the page fetches for it.
DATA = {"varnok": {"mordune.xm", "dunmar.raw", "trippage.raw", "they.pcx", "are.pcx", "coming.pcx",
                   "brel.pcx", "oskit.pcx"},
        "tessel0": set(), "tessel4": {"mordune.xm"}}
# Addresses that must load nothing: another site's script, a global's name, paths.
HOSTILE = ["program=//127.0.0.2:1/evil", "program=alert", "program=../index",
           "program=tessel0.js", "program=tessel0&card=%0Avga"]
# Windows the page must fit: the picture whole, 4:3, the stop button inside.
WINDOWS = [(1366, 768), (1920, 1080), (800, 600), (390, 844)]
kTimeoutSeconds = 120
kFramesCompared = 3
kTextModeSize = (720, 400)
kAspectTolerance = 0.01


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
    data = {Path(url).name for url in report["resources"] if "/data/" in url}
    if data != DATA[run["name"]]:
        failures.append(f"{name}: fetched the data files {sorted(data)}")
    if native is not None:
        expected = native_frames(*native, work / name.replace(" ", "-"))
        shown = []
        for index, url in enumerate(run["firstFrames"]):
            shown.append(work / f"{name.replace(' ', '-')}-canvas-{index}.png")
            shown[-1].write_bytes(base64.b64decode(url.split(",", 1)[1]))
        failures += compare_first_frames(name, shown, expected)
    else:
        if run["audioPlayed"] <= 0 or run["frames"] <= 0:
            failures.append(f"{name}: the worklet played {run['audioPlayed']} frames, the "
                            f"canvas showed {run['frames']}")
        # The set-up's defaults, taken by its keys (a wrong key would pick another rate).
        if run["audioRate"] != 48000:
            failures.append(f"{name}: mixed at {run['audioRate']} Hz")
        if run["underruns"] != 0:
            failures.append(f"{name}: {run['underruns']} underruns")
        # The browser's one output, listed once, where the program shows the sound set-up.
        if "Output device:" in run["terminal"]:
            devices = run["terminal"].split("Output device:")[1].split("Choice")[0]
            if "  1  " not in devices or "  2  " in devices:
                failures.append(f"{name}: the sound set-up lists {devices!r}")
    print(f"{name}: status {run['status']}, {run['frames']} frames in {run['seconds']:.1f} s, "
          f"{run['audioPlayed']} audio frames played, {run['underruns']} underruns")
    return failures


def check_hostile(query, report):
    if report is None:
        return [f"{query}: no report from the page"]
    failures = []
    if not report.get("refused") or "refused" not in report.get("message", ""):
        failures.append(f"{query}: no refusal shown (message {report.get('message')!r})")
    loaded = [name for name in report["resources"] if "programs." in name or "/data/" in name
              or not name.startswith("http://127.0.0.1:")]
    if report["runs"] or loaded:
        failures.append(f"{query}: ran {len(report['runs'])} programs, loaded {loaded}")
    return failures


def check_layout(window, report, fullscreen=False):
    """The picture whole and 4:3 in the page's window, the stop button in it; in fullscreen the
    picture alone, as large as the screen allows."""
    if report is None:
        return [f"{window}: no report from the page"]
    width, height = report["layout"]["width"], report["layout"]["height"]
    box, stop = report["layout"]["screen"], report["layout"]["stop"]
    failures = []
    inside = lambda r: r["left"] >= 0 and r["top"] >= 0 and r["right"] <= width and \
        r["bottom"] <= height  # noqa: E731
    if not inside(box):
        failures.append(f"{window}: picture {box} not whole in the window")
    aspect = (box["right"] - box["left"]) / (box["bottom"] - box["top"])
    if abs(aspect / (4 / 3) - 1) > kAspectTolerance:
        failures.append(f"{window}: picture aspect {aspect:.3f}, not 4:3")
    if not fullscreen and not inside(stop):
        failures.append(f"{window}: stop button {stop} outside the window")
    filled = max((box["right"] - box["left"]) / width, (box["bottom"] - box["top"]) / height)
    if fullscreen and filled < 1 - kAspectTolerance:
        failures.append(f"{window}: the picture fills {filled:.0%} of the screen")
    print(f"{window}: picture {box['right'] - box['left']:.0f}x{box['bottom'] - box['top']:.0f} "
          f"at {box['left']:.0f},{box['top']:.0f}, aspect {aspect:.3f}")
    return failures


def check_refused_setting(report):
    """A setting the program refuses: its one line and the status stay in view, not under the
    menu."""
    if report is None or not report["runs"]:
        return ["refused setting: no report from the page"]
    run = report["runs"][0]
    failures = []
    if run["status"] != 2 or "DEMO_CARD" not in run["terminal"]:
        failures.append(f"refused setting: status {run['status']}, terminal {run['terminal']!r}")
    if not report["terminalInView"] or "status 2" not in report["message"]:
        failures.append(f"refused setting: terminal in view {report['terminalInView']}, "
                        f"message {report['message']!r}")
    return failures


def check_show_stopped(report):
    """Stop in the show ends the show, as Ctrl+C does natively, not only its program."""
    if report is None:
        return ["show stopped: no report from the page"]
    names = [run["name"] for run in report["runs"]]
    if names != ["varnok"] or report["message"] != "stopped":
        return [f"show stopped: ran {names}, message {report['message']!r}"]
    return []


def check_no_isolation(report):
    """No headers and no service worker to add them: one sentence, nothing loaded, no reload
    after reload."""
    if report is None:
        return ["no isolation: no report from the page"]
    loaded = [name for name in report["resources"] if "programs." in name]
    if "shared memory" not in report.get("error", "") or report["runs"] or loaded:
        return [f"no isolation: error {report.get('error')!r}, loaded {loaded}"]
    return []


def main():
    page_dir, native_bin, data_dir = (str(Path(arg).resolve()) for arg in sys.argv[1:4])
    site = browser.Site(page_dir, kTimeoutSeconds)
    failures = []
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as temp:
        work = Path(temp)
        profiles = (work / f"profile-{index}" for index in range(1000))
        for name, query, native in CASES:
            report = site.visit(query, next(profiles), headers=name in ISOLATION_HEADERS)
            native_run = None if native is None else (native_bin, data_dir, native["program"],
                                                      native["keys"])
            failures += check(name, report, native_run, work)
        failures += check_refused_setting(site.visit("program=tessel0&card=bogus",
                                                     next(profiles)))
        failures += check_show_stopped(site.visit("program=show&clock=virtual&keys=1",
                                                  next(profiles), stop_at=1))
        failures += check_no_isolation(site.visit("program=tessel0", next(profiles), click=False,
                                                  service_workers=False))
        for query in HOSTILE:
            failures += check_hostile(query, site.visit(query, next(profiles), click=False))
        for window in WINDOWS:
            failures += check_layout(window, site.visit("test=layout", next(profiles),
                                                        window=window, click=False))
        # Fullscreen shows the picture alone, 4:3 with black bars.
        failures += check_layout("fullscreen", site.fullscreen_layout(next(profiles), WINDOWS[0]),
                                 fullscreen=True)
    site.close()
    for failure in failures:
        print("FAILED", failure)
    print("passed" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
