#!/usr/bin/env bash
# ./demo record through ffmpeg, probed from outside: the size, rate and length of what it wrote
# against the program's platform time, frames against the capture frames the retiming names
# (exact when lossless, within the codec's error for upload), the sound against the picture on
# varnok's white flash and its crash, and Ctrl+C keeping what was finished.
#   record_test.sh DEMO BIN_DIR DATA_DIR
set -u
command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null || exit 77
source "$(dirname "$0")/demo_tree.sh"
demo_tree "$1" "$2" "$3"

# capture NAME PROGRAM KEYS QUIT: the PNG capture the recordings are checked against.
capture() {
    (cd "$tree/build/data" && DEMO_DISPLAY=headless DEMO_CAPTURE="$tree/$1" DEMO_KEYS="$3" \
        DEMO_QUIT_AFTER="$4" "$tree/build/bin/$2" </dev/null >/dev/null)
}
# record OUT PROGRAM QUIT FLAGS...: one program through the recording script of ./demo.
record() {
    local out=$1 program=$2 quit=$3
    shift 3
    (cd "$tree" && env "$@" DEMO_QUIT_AFTER="$quit" tools/record.sh build/bin build/data \
        "$tree/$out" "$program" 2>"$tree/$out.err" </dev/null)
}
frames_of() { ls "$tree/$1" | grep -c '^frame-'; }
# probe FILE: width,height,rate,frames and the seconds of sound it decodes to.
probe() {
    echo "$(ffprobe -v error -select_streams v -count_packets -show_entries \
        stream=width,height,r_frame_rate,nb_read_packets -of csv=p=0 "$1"),$(ffmpeg -nostdin \
        -loglevel error -i "$1" -map 0:a -ar 48000 -ac 1 -f s16le - | wc -c | awk '{ print $1 / 96000 }')"
}
# expect_probe FILE SIZE FPS CAPTURED_FRAMES: the frames the retiming gives and sound as long as
# the capture within a video frame (and the padding of AAC's last block of 1024 samples).
expect_probe() {
    local facts width height rate count sound
    facts=$(probe "$1")
    IFS=, read -r width height rate count sound <<<"$facts"
    local expected=$((($4 * $3 + 69) / 70))
    [ "${width}x${height}" = "$2" ] || fail "$1: ${width}x${height}, expected $2"
    [ "$rate" = "$3/1" ] || fail "$1: $rate fps, expected $3"
    [ "$count" = "$expected" ] || fail "$1: $count frames, expected $expected for $4 captured"
    awk -v s="$sound" -v c="$4" -v f="$3" \
        'BEGIN { exit !(s >= c / 70 - 1 / f && s <= c / 70 + 1 / f + 1024 / 48000) }' ||
        fail "$1: $sound s of sound for $4 frames of 1/70 s"
}
# psnr A B [FILTER_A [FILTER_B]]: the PSNR of two pictures as RGB after the filters.
psnr() {
    ffmpeg -nostdin -i "$1" -i "$2" \
        -lavfi "[0]${3:-null},format=rgb24[a];[1]${4:-null},format=rgb24[b];[a][b]psnr" -f null - 2>&1 |
        grep -o 'average:[0-9.inf]*' | cut -d: -f2
}
# frame FILE J OUT: video frame J as a PNG.
frame() {
    ffmpeg -nostdin -loglevel error -y -i "$1" -vf "select=eq(n\,$2)" -frames:v 1 "$3"
}

# Lossless at 1600x1200, five times 320x200 across and six down: a frame is the capture frame
# it names, enlarged by whole pixels, bit for bit.
capture ref4 tessel4 "" 1.2
record lossless tessel4 1.2 DEMO_RECORD_VIDEO=1600x1200 DEMO_RECORD_FPS=60 DEMO_RECORD_LOSSLESS=1 ||
    fail "lossless record: $(cat "$tree/lossless.err")"
expect_probe "$tree/lossless/tessel4.mkv" 1600x1200 60 "$(frames_of ref4)"
for j in 0 40 70; do
    k=$((j * 70 / 60))
    frame "$tree/lossless/tessel4.mkv" "$j" "$tree/j.png"
    ffmpeg -nostdin -loglevel error -y -i "$(printf '%s/ref4/frame-%06d.png' "$tree" "$k")" \
        -vf scale=1600:1200:flags=neighbor "$tree/k.png"
    [ "$(psnr "$tree/j.png" "$tree/k.png")" = inf ] ||
        fail "lossless frame $j is not capture frame $k"
done

# Upload at 1080p60 of varnok to just after its white flash: frames of the capture within the
# codec's error, and the crash as far from the flash as in the capture, within a video frame.
capture ref0 varnok 1 8.6
record upload varnok 8.6 DEMO_RECORD_VIDEO=1080p DEMO_RECORD_FPS=60 ||
    fail "upload record: $(cat "$tree/upload.err")"
video=$tree/upload/varnok.mp4
expect_probe "$video" 1920x1080 60 "$(frames_of ref0)"
for j in 330 400; do
    k=$((j * 70 / 60))
    frame "$video" "$j" "$tree/j.png"
    # Back to the mode's pixels, where the sharp rule's blended edges average out.
    mine=$(psnr "$tree/j.png" "$(printf '%s/ref0/frame-%06d.png' "$tree" "$k")" \
        crop=1440:1080:240:0,scale=320:200:flags=area)
    next=$(psnr "$tree/j.png" "$(printf '%s/ref0/frame-%06d.png' "$tree" $((k + 2)))" \
        crop=1440:1080:240:0,scale=320:200:flags=area)
    awk -v m="$mine" -v n="$next" 'BEGIN { exit !(m >= 30 && m > n) }' ||
        fail "upload frame $j: $mine dB against capture frame $k, $next dB against $((k + 2))"
done
python3 - "$tree/ref0" "$video" <<'PYTHON' || fail "the sound moved against the picture"
import subprocess, sys, wave, array, glob

def first_white(gray, size):
    # The first frame whose mean grey is above 200: the flash.
    for i in range(len(gray) // size):
        if sum(gray[i * size:(i + 1) * size]) > 200 * size:
            return i
    raise SystemExit("no flash")

def onset(samples, rate, around):
    # Where the differenced (high-passed) signal's 5 ms envelope first reaches half its peak
    # near the flash, in 1 ms steps: a rise the encoder's rounding cannot move.
    step = rate // 1000
    lo = int((around - 0.15) * rate)
    envelope = [sum(abs(samples[i] - samples[i - 2]) for i in range(at, at + 5 * step, 2))
                for at in range(lo, lo + int(0.3 * rate), step)]
    peak = max(envelope)
    return (lo + next(i for i, e in enumerate(envelope) if e >= peak / 2) * step) / rate

def gray(args, crop="null"):
    return subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error"] + args +
                          ["-vf", crop + ",scale=32:24:flags=area", "-f", "rawvideo", "-pix_fmt", "gray", "-"],
                          stdout=subprocess.PIPE, check=True).stdout

def sound(path):
    raw = subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-i", path, "-ac", "1",
                          "-ar", "48000", "-f", "s16le", "-"], stdout=subprocess.PIPE, check=True).stdout
    return array.array("h", raw)

capture, video = sys.argv[1], sys.argv[2]
flash_capture = first_white(gray(["-framerate", "70", "-i", capture + "/frame-%06d.png"]), 32 * 24) / 70
flash_video = first_white(gray(["-i", video], "crop=1440:1080:240:0"), 32 * 24) / 60
crash_capture = onset(sound(capture + "/audio.wav"), 48000, flash_capture)
crash_video = onset(sound(video), 48000, flash_video)
print(f"flash {flash_capture:.4f} s crash {crash_capture:.4f} s in the capture; "
      f"flash {flash_video:.4f} s crash {crash_video:.4f} s in the video")
shift = (crash_video - flash_video) - (crash_capture - flash_capture)
sys.exit(0 if abs(shift) <= 1 / 60 else 1)
PYTHON

# 2160p at 50 fps: probed like the others.
capture ref1 tessel0 "" 0.6
record uhd tessel0 0.6 DEMO_RECORD_VIDEO=2160p DEMO_RECORD_FPS=50 ||
    fail "2160p record: $(cat "$tree/uhd.err")"
expect_probe "$tree/uhd/tessel0.mp4" 3840x2160 50 "$(frames_of ref1)"

# varnok without its module waits for a key nobody can press: told in one line, then the next.
mkdir "$tree/no-module"
for file in "$tree"/build/data/*; do
    [ "${file##*/}" = mordune.xm ] || ln -s "$(realpath "$file")" "$tree/no-module/"
done
(cd "$tree" && DEMO_RECORD_VIDEO=64x48 tools/record.sh build/bin "$tree/no-module" \
    "$tree/unattended" varnok tessel0 2>"$tree/unattended.err" </dev/null)
status=$?
[ "$status" = 1 ] || fail "varnok without its module: status $status, expected 1"
grep -qx "demo: varnok waited for a key that nobody could press, and ended; what it recorded stays in $tree/unattended/.varnok.part" \
    "$tree/unattended.err" || fail "varnok without its module: $(cat "$tree/unattended.err")"
[ -e "$tree/unattended/tessel0.mp4" ] || fail "varnok without its module: tessel0 was not recorded"

# A link planted where the file goes is replaced, its target left as it was.
mkdir -p "$tree/planted" "$tree/victim"
ln -s "$tree/victim" "$tree/planted/tessel0.mp4"
record planted tessel0 0.2 DEMO_RECORD_VIDEO=64x48 || fail "planted link: $(cat "$tree/planted.err")"
[ -z "$(ls -A "$tree/victim")" ] || fail "planted link: the recording was written through it"
[ -f "$tree/planted/tessel0.mp4" ] && [ ! -L "$tree/planted/tessel0.mp4" ] ||
    fail "planted link: no tessel0.mp4 of its own"

# Through ./demo: a bad size is one line and status 2, before anything runs.
err=$("$tree/demo" --video 1080x --quit-after 0.1 record "$tree/bad" 2>&1 >/dev/null </dev/null)
status=$?
[ "$status" = 2 ] || fail "--video 1080x: status $status"
[ "$err" = "demo: --video: bad value '1080x' (accepted: 720p, 1080p, 1440p, 2160p, WxH even from 16x16 to 7680x4320)" ] ||
    fail "--video 1080x: '$err'"

# Ctrl+C during the second program keeps the first one's file and ends with 130.
set -m
(cd "$tree" && DEMO_RECORD_VIDEO=320x240 DEMO_QUIT_AFTER=5 \
    tools/record.sh build/bin build/data "$tree/stopped" tessel0 tessel4 >/dev/null 2>"$tree/stopped.err" </dev/null) &
recording=$!
wait_for "$tree/stopped/.tessel4.part/audio.wav"
kill -INT -- -"$recording"
wait "$recording"
status=$?
[ "$status" = 130 ] || fail "Ctrl+C: status $status, expected 130"
[ -n "$(probe "$tree/stopped/tessel0.mp4" | cut -d, -f4)" ] || fail "Ctrl+C: tessel0.mp4 was not kept: $(cat "$tree/stopped.err")"
[ ! -e "$tree/stopped/tessel4.mp4" ] || fail "Ctrl+C: tessel4.mp4 written though stopped"
# TERM sent to the recording alone ends the program under way through its shut-down, then it.
(cd "$tree" && exec env DEMO_RECORD_VIDEO=64x48 DEMO_QUIT_AFTER=20 tools/record.sh build/bin \
    build/data "$tree/termed" tessel0 tessel4 >/dev/null 2>&1 </dev/null) &
recording=$!
wait_for "$tree/termed/.tessel0.part/progress"
kill -TERM "$recording"
wait "$recording"
status=$?
[ "$status" = 143 ] || fail "TERM: status $status, expected 143"
sound=$(stat -c %s "$tree/termed/.tessel0.part/audio.wav")
sleep 0.3
[ "$(stat -c %s "$tree/termed/.tessel0.part/audio.wav")" = "$sound" ] || fail "TERM: tessel0 runs on"
[ ! -e "$tree/termed/.tessel4.part" ] || fail "TERM: tessel4 started after it"

exit $((failures > 0))
