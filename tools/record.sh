#!/usr/bin/env bash
# ./demo record: the programs captured on the virtual clock, one after another, and encoded for
# a video site or an archive.
#
#   record.sh BIN_DIR DATA_DIR DIR PROGRAM...
#
# Settings (the flags of ./demo): DEMO_RECORD_VIDEO (960x720, 720p, 1080p, 1440p, 2160p or WxH),
# DEMO_RECORD_FPS (70, 60 or 50), DEMO_RECORD_LOSSLESS=1 (FFV1 and FLAC in Matroska), and the
# DEMO_* settings of the programs. With ffmpeg, frames flow from the program through a FIFO to
# the encoder, and only the sound is written first (audio.wav); without it, each program's
# frames stay as PNG files with its audio.wav for encoding by hand.
set -uo pipefail

bin=$(realpath -- "$1")
data=$(realpath -- "$2")
# The dot keeps a folder's own trailing newlines from the command substitution.
dir=$(realpath -m -- "$3" && echo .)
dir=${dir%.}
dir=${dir%$'\n'}
shift 3
programs=("$@")

# Keys that walk through the intro: menu choice 1, then Esc on the grey picture and the final
# one; tessel0 runs until Esc. With them, about this much platform time each (for the estimate).
declare -A keys=([varnok]="1,esc@22,esc@28" [tessel0]="esc@30" [tessel4]="")
declare -A expected_seconds=([varnok]=28.0 [tessel0]=30.0 [tessel4]=35.1)
# The status a program ends with when it waits for a key and none can ever come.
no_key_status=3
sample_bytes_per_second=$((48000 * 4)) # audio.wav: 48 kHz, 16-bit stereo

# shellcheck source=tools/script_helpers.sh
source "$(dirname -- "$0")/script_helpers.sh"
# shellcheck source=tools/shown_text.sh
source "$(dirname -- "$0")/shown_text.sh"
# The folder as the messages show it.
shown_dir=$(shown "$dir" "$shown_path_bytes")

case "${DEMO_RECORD_VIDEO:-960x720}" in
    720p) size=1280x720 ;;
    1080p) size=1920x1080 ;;
    1440p) size=2560x1440 ;;
    2160p) size=3840x2160 ;;
    *) size=${DEMO_RECORD_VIDEO:-960x720} ;;
esac
if ! [[ $size =~ ^([1-9][0-9]{1,3})x([1-9][0-9]{1,3})$ ]] || ((BASH_REMATCH[1] % 2 ||
    BASH_REMATCH[2] % 2 || BASH_REMATCH[1] < 16 || BASH_REMATCH[2] < 16 ||
    BASH_REMATCH[1] > 7680 || BASH_REMATCH[2] > 4320)); then
    fail "--video: bad value '$(shown "$size")' (accepted: 720p, 1080p, 1440p, 2160p, WxH even from 16x16 to 7680x4320)"
fi
fps=${DEMO_RECORD_FPS:-70}
[[ $fps =~ ^(70|60|50)$ ]] || fail "--video-fps: bad value '$(shown "$fps")' (accepted: 70, 60, 50)"
lossless=${DEMO_RECORD_LOSSLESS:-0}
capture_fps=${DEMO_FPS:-70}
[ -z "${DEMO_CAPTURE:-}" ] || fail "record makes its own captures: --capture is for the show and one program"

encode=0
command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null && encode=1
# Matroska keeps times in milliseconds, MP4 in the rate's own units: an H.264 stream goes in MP4
# from the start, so that its frames stay exactly 1/fps apart.
if [ "$lossless" = 1 ]; then
    extension=mkv
    format=matroska
    # FFV1 keeps the frames' own RGB; FLAC the samples.
    video_codec=(-c:v ffv1 -level 3 -g 1 -slices 16 -slicecrc 1)
    audio_codec=(-c:a flac)
else
    extension=mp4
    format=mp4
    # What video sites ask for: H.264 High, closed groups of half a second with two B-frames,
    # 4:2:0 in BT.709, the index first. The chroma of each 2x2 block is its average, so a block of
    # one colour keeps it exactly.
    video_codec=(-vf "scale=flags=area+accurate_rnd:out_color_matrix=bt709:out_range=tv,format=yuv420p"
        -c:v libx264 -profile:v high -preset medium -crf 17 -g $((fps / 2)) -bf 2 -flags +cgop
        -colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv)
    audio_codec=(-c:a aac -b:a 320k -movflags +faststart)
fi

ffmpeg_quiet=(ffmpeg -nostdin -hide_banner -loglevel error -y)
on_terminal=0
[ -t 2 ] && on_terminal=1

clock() {
    printf '%d:%02d' $(($1 / 60)) $(($1 % 60))
}

# progress PROGRAM WORK START: one line of how far the program and its encoder are. Platform
# time is what audio.wav holds (the sound kit writes it as virtual time passes); encoded frames
# are what ffmpeg's -progress file last said.
last_plain=0
progress() {
    local program=$1 work=$2 start=$3 final=${4:-0}
    local bytes=0 encoded=0 seconds_ms total_ms elapsed=$((SECONDS - start)) left='?' line
    [ -e "$work/audio.wav" ] && bytes=$(($(stat -c %s "$work/audio.wav") - 44))
    [ -e "$work/progress" ] && encoded=$(grep -o '^frame=[0-9]*' "$work/progress" | tail -1)
    encoded=${encoded#frame=}
    encoded=${encoded:-0}
    seconds_ms=$((bytes > 0 ? bytes * 1000 / sample_bytes_per_second : 0))
    ((encoded * 1000 / fps > seconds_ms)) && seconds_ms=$((encoded * 1000 / fps))
    total_ms=${expected_seconds[$program]:-60}
    total_ms=$((${total_ms%.*} * 1000 + ${total_ms#*.} * 100))
    ((seconds_ms > total_ms || final)) && total_ms=$seconds_ms
    local percent=$((total_ms > 0 ? seconds_ms * 100 / total_ms : 0))
    ((seconds_ms > 0)) && left=$(clock $((elapsed * (total_ms - seconds_ms) / seconds_ms)))
    local captured=$(((seconds_ms * capture_fps + 500) / 1000))
    local bar=$(printf '%*s' $((percent / 5)) '' | tr ' ' '#')$(printf '%*s' $((20 - percent / 5)) '')
    line=$(printf '%-7s [%s] %3d%%  %d frames captured, %s encoded  %d.%d/%s%d.%d s  %s elapsed, %s left' \
        "$program" "$bar" "$percent" "$captured" "$([ "$encode" = 1 ] && echo "$encoded" || echo none)" \
        $((seconds_ms / 1000)) $((seconds_ms % 1000 / 100)) "$( ((final)) || echo '~')" \
        $((total_ms / 1000)) $((total_ms % 1000 / 100)) "$(clock "$elapsed")" "$left")
    if [ "$on_terminal" = 1 ]; then
        printf '\r\033[K%s' "$line" >&2
        ((final)) && echo >&2
    elif ((final || SECONDS - last_plain >= 10)); then
        last_plain=$SECONDS
        echo "$line" >&2
    fi
}

# Ctrl+C, TERM and HUP end the program being recorded through its own shut-down, then the
# recording. The program, a background subshell's, keeps the terminal's SIGINT: Ctrl+C reaches
# it with the script, as a TERM or HUP sent to the whole group (a closed terminal) does; the
# signal is passed on as TERM.
stopped=0
program_pid=
encoder_pid=
stop() {
    stopped=$1
    [ -z "$program_pid" ] || pass_on "$program_pid" TERM
}
trap 'stop 130' INT
trap 'stop 143' TERM
trap 'stop 129' HUP

# check PROGRAM FILE WORK: what ffmpeg wrote, against the program's platform time (audio.wav's
# length): the size, the rate, the video's duration within a frame and the sound's within a
# frame and the padding of AAC's last block of 1024 samples.
check() {
    local program=$1 file=$2 work=$3 platform video audio
    platform=$(($(stat -c %s "$work/audio.wav") - 44))
    video=$(ffprobe -v error -select_streams v -count_packets \
        -show_entries stream=width,height,r_frame_rate,nb_read_packets -of csv=p=0 "$file" 2>/dev/null)
    # The sound as long as it decodes, in bytes of 48 kHz mono.
    audio=$("${ffmpeg_quiet[@]}" -i "$file" -map 0:a -ar 48000 -ac 1 -f s16le - | wc -c)
    awk -v video="$video" -v audio="$((audio / 2))" -v platform="$platform" -v size="$size" \
        -v fps="$fps" -v rate="$sample_bytes_per_second" -v program="$program" 'BEGIN {
        split(video, v, ",")
        seconds = platform / rate
        length_s = v[4] / fps
        audio /= 48000
        if (v[1] "x" v[2] == size && v[3] == fps "/1" && (length_s - seconds) ^ 2 <= 1 / fps ^ 2 &&
            audio >= seconds - 1 / fps && audio <= seconds + 1 / fps + 1024 / 48000) exit 0
        printf "demo: %s: ffmpeg wrote %sx%s at %s fps, %.3f s of video and %.3f s of sound for %.3f s of the program\n",
            program, v[1], v[2], v[3], length_s, audio, seconds > "/dev/stderr"
        exit 1
    }'
}

# record_one PROGRAM: 0 when its file is written; the program's own status otherwise.
record_one() {
    local program=$1 work="$dir/.$program.part" status=0 encoded=0 start=$SECONDS
    local file="$dir/$program.$extension"
    rm -rf "$work"
    mkdir "$work" || return 1
    local settings=(DEMO_DISPLAY="${DEMO_DISPLAY:-headless}" DEMO_CLOCK=virtual
        DEMO_KEYS="${keys[$program]}")
    if [ "$encode" = 1 ]; then
        mkfifo "$work/frames" || return 1
        "${ffmpeg_quiet[@]}" -f rawvideo -pix_fmt bgr0 -s "$size" -r "$fps" -i "$work/frames" \
            "${video_codec[@]}" -an -progress "$work/progress" -f "$format" "$work/video.$extension" \
            </dev/null &
        encoder_pid=$!
        (cd "$data" && exec env "${settings[@]}" DEMO_CAPTURE="$work" DEMO_VIDEO_FD=3 \
            DEMO_VIDEO_SIZE="$size" DEMO_VIDEO_FPS="$fps" "$bin/$program" </dev/null \
            >"$work/output.txt" 3>"$work/frames") &
    else
        # A link planted as the program's folder is removed, not captured through.
        [ ! -L "$dir/$program" ] || rm -f -- "$dir/$program"
        mkdir -p "$dir/$program" || return 1
        (cd "$data" && exec env "${settings[@]}" DEMO_CAPTURE="$dir/$program" "$bin/$program" \
            </dev/null >"$dir/$program/output.txt") &
        work="$dir/$program"
    fi
    program_pid=$!
    while kill -0 "$program_pid" 2>/dev/null; do
        progress "$program" "$work" "$start"
        # An encoder that has gone takes no more frames: the program need not run on.
        if [ -n "$encoder_pid" ] && ! kill -0 "$encoder_pid" 2>/dev/null; then
            kill -TERM "$program_pid" 2>/dev/null
        fi
        sleep 0.5
    done
    wait_child "$program_pid"
    status=$?
    program_pid=
    if [ -n "$encoder_pid" ]; then
        wait_child "$encoder_pid"
        encoded=$?
        encoder_pid=
    fi
    progress "$program" "$work" "$start" 1
    rm -f "$work/frames" "$work/progress"
    # A refused setting: its one line is all there is to say.
    if [ "$status" = 2 ]; then
        rm -rf "$work"
        return 2
    fi
    if [ "$stopped" != 0 ]; then
        echo "demo: stopped; what $program had recorded stays in $shown_dir/${work##*/}" >&2
        return "$stopped"
    fi
    if [ "$status" = "$no_key_status" ]; then
        echo "demo: $program waited for a key that nobody could press, and ended; what it recorded stays in $shown_dir/${work##*/}" >&2
        return "$status"
    fi
    if [ "$status" != 0 ]; then
        echo "demo: $program ended with status $status; what it recorded stays in $shown_dir/${work##*/}" >&2
        return "$status"
    fi
    [ "$encode" = 1 ] || return 0
    if [ "$encoded" != 0 ]; then
        echo "demo: ffmpeg could not encode $program's frames; its sound stays in $shown_dir/${work##*/}" >&2
        return 1
    fi
    # The sound joins the video, which is copied as it is.
    if ! "${ffmpeg_quiet[@]}" -i "$work/video.$extension" -i "$work/audio.wav" -map 0:v -map 1:a \
        -c:v copy "${audio_codec[@]}" -f "$format" "$work/$program.$extension" </dev/null ||
        ! check "$program" "$work/$program.$extension" "$work"; then
        echo "demo: ffmpeg could not finish $program.$extension; its video and sound stay in $shown_dir/${work##*/}" >&2
        return 1
    fi
    # -T: a link planted as the file is replaced, never followed into a folder it names.
    mv -fT "$work/$program.$extension" "$file" && rm -rf "$work" || return 1
    echo "demo: wrote $shown_dir/${file##*/} ($(du -h "$file" | cut -f1))" >&2
}

mkdir -p "$dir" || exit 1
failed=0
for program in "${programs[@]}"; do
    [ "$encode" = 1 ] && echo "demo: recording $program into $shown_dir/$program.$extension ($size at $fps fps)" >&2 ||
        echo "demo: recording $program into $shown_dir/$program" >&2
    record_one "$program"
    status=$?
    [ "$stopped" = 0 ] || exit "$stopped"
    # As in the show, one program's failure does not stop the others, but a refused setting
    # would be refused by every program alike.
    [ "$status" != 2 ] || exit 2
    [ "$status" = 0 ] || failed=1
done
if [ "$encode" = 0 ]; then
    echo "demo: ffmpeg is not installed: the frames and audio.wav are in $shown_dir/NAME/. Encode with" >&2
    echo "  ffmpeg -framerate $capture_fps -i $shown_dir/NAME/frame-%06d.png -i $shown_dir/NAME/audio.wav" \
        "-vf scale=960:720:flags=neighbor -pix_fmt yuv420p NAME.mp4" >&2
fi
exit $failed
