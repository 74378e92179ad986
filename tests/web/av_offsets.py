#!/usr/bin/env python3
"""Measures, in headless Chromium, how far the intro's pictures land from the music's rows: for
each cue the first frame drawn on the canvas that shows it, against the moment the worklet played
the cue's row (that row's place in the module after the ring frame where the sound began, as the
page's heard position reached it). Positive offsets are pictures after their row.

    av_offsets.py PAGE_DIR DATA_DIR [RUNS]

A measurement, not a test: the offsets depend on the machine's load.
"""

import struct
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ of the modules below beside the sources
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "web"))
import browser  # noqa: E402

# The sound set-up answered with the default device and rate, menu choice 1; it quits in the
# full grey picture.
kQuery = "program=varnok&summary=1&press=Enter@1,Enter@1.5,1@2&quit-after=22"
kFrameSeconds = 1 / 70
kMinWordPixels = 1000  # grey pixels in a band that a title word brings


def row_times(module_path, cues):
    """Seconds from the module's start to the start of each (position, row) in `cues`, following
    its speed (ticks a row) and tempo (a tick lasts 2.5/BPM s) effects, Fxx, and its pattern
    breaks, Dxx, to the next pattern's first row as the song has them."""
    data = Path(module_path).read_bytes()
    header_size = struct.unpack_from("<I", data, 60)[0]
    length, _, channels, pattern_count, _, _, speed, bpm = struct.unpack_from("<8H", data, 64)
    orders = data[80:80 + length]
    patterns = []
    at = 60 + header_size
    for _ in range(pattern_count):
        header_length, _, row_count, packed_size = struct.unpack_from("<IBHH", data, at)
        patterns.append(unpack_effects(data[at + header_length:at + header_length + packed_size],
                                       row_count, channels))
        at += header_length + packed_size
    times = {}
    now = 0.0
    for position, pattern in enumerate(orders):
        for row, effects in enumerate(patterns[pattern]):
            for effect, parameter in effects:
                if effect == 0x0F and parameter:
                    speed, bpm = (parameter, bpm) if parameter < 0x20 else (speed, parameter)
            if (position, row) in cues:
                times[(position, row)] = now
            now += speed * 2.5 / bpm
            if any(effect == 0x0D for effect, _ in effects):
                break
        if len(times) == len(cues):
            break
    return times


def unpack_effects(packed, row_count, channels):
    """Per row, the (effect, parameter) of each channel of an XM pattern."""
    rows = []
    at = 0
    for _ in range(row_count):
        row = []
        for _ in range(channels):
            if not packed:
                row.append((0, 0))
                continue
            flags = packed[at]
            if flags & 0x80:
                at += 1
                fields = []
                for bit in range(5):
                    fields.append(packed[at] if flags & (1 << bit) else 0)
                    at += bool(flags & (1 << bit))
            else:
                fields = list(packed[at:at + 5])
                at += 5
            row.append((fields[3], fields[4]))
        rows.append(row)
    return rows


def grey(frame, band):
    return frame["bands"][band][0]


def black_on_top(frame):
    return sum(frame["bands"][0]) == 0


def cue_frames(frames):
    """The index of the first frame of each cue, told from the frames' summaries: the three words
    (bands 0, 2 and 3 gain grey), the banner phase (no colour left), the tunnel (the top band
    lit again after the flash and the word on black) and the full grey picture (the first frame
    the next one repeats)."""
    def first(start, test):
        return next(i for i in range(start, len(frames) - 1) if test(i))

    words = [first(0, lambda i, band=band: grey(frames[i], band) > kMinWordPixels)
             for band in (0, 2, 3)]
    banner = first(words[-1], lambda i: all(colour == 0 for _, colour in frames[i]["bands"]))
    lit_again = lambda i: black_on_top(frames[i - 1]) and not black_on_top(frames[i])
    flash = first(banner + 1, lit_again)
    tunnel = first(flash + 1, lit_again)
    picture = first(tunnel, lambda i: frames[i]["hash"] == frames[i + 1]["hash"])
    return [*words, banner, tunnel, picture]


def heard_at(frames, heard):
    """The page time (ms) when the heard position reached `heard`, between the frames around it."""
    for before, after in zip(frames, frames[1:]):
        if before["heard"] < heard <= after["heard"]:
            share = (heard - before["heard"]) / (after["heard"] - before["heard"])
            return before["time"] + share * (after["time"] - before["time"])
    raise ValueError("the heard position never reached the cue")


CUES = [((0, 7), "first word"), ((0, 9), "second word"), ((0, 10), "third word"),
        ((0, 13), "banner"), ((1, 0), "tunnel"), ((1, 20), "grey picture")]


def measure(site, rows, profile):
    report = site.visit(kQuery, profile, headers=True)
    if report is None:
        sys.exit("av_offsets: no report from the page")
    run = report["runs"][0]
    frames = [frame for frame in run["summaries"] if frame["heard"] is not None]
    if run["firstSound"] < 0 or not frames:
        sys.exit("av_offsets: the page played no sound")
    offsets = []
    for (cue, _), frame in zip(CUES, cue_frames(frames)):
        row_heard = run["firstSound"] + rows[cue] * run["audioRate"]
        offsets.append((frames[frame]["time"] - heard_at(frames, row_heard)) / 1000)
    return offsets, run["underruns"]


def main():
    page_dir, data_dir = (Path(arg).resolve() for arg in sys.argv[1:3])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    rows = row_times(data_dir / "mordune.xm", [cue for cue, _ in CUES])
    site = browser.Site(page_dir)
    results = []
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as temp:
        for run in range(runs):
            results.append(measure(site, rows, Path(temp) / f"profile-{run}"))
    site.close()
    print(f"{'cue':<14}{'row':>10}{'row at':>9}  offsets in ms (picture after row), per run")
    for index, (cue, name) in enumerate(CUES):
        offsets = "  ".join(f"{1000 * offsets[index]:+6.1f}" for offsets, _ in results)
        print(f"{name:<14}{cue[0]:>5}:{cue[1]:<4}{rows[cue]:>8.3f}s  {offsets}")
    print("underruns per run:", " ".join(str(underruns) for _, underruns in results))
    print(f"(a frame is {1000 * kFrameSeconds:.1f} ms)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
