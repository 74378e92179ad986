# Sourced by ./demo and tools/record.sh: text from outside (an argument, a folder) as their
# messages show it, the same way the programs show theirs.

# shown TEXT [BYTES]: controls, C1 controls, malformed UTF-8 and the backslash as \xNN (\\ for
# the backslash), so that no newline or escape sequence reaches the terminal; cut after BYTES
# bytes (64, or $shown_path_bytes for a folder), never inside a character, "..." after the cut.
shown_path_bytes=256
shown() {
    local LC_ALL=C
    local text=$1 limit=${2:-64} out='' at=0 length piece
    while ((at < ${#text})); do
        printable_length "${text:at:4}" length
        if ((length > 0)); then
            piece=${text:at:length}
        elif [ "${text:at:1}" = "\\" ]; then
            piece="\\\\"
        else
            printf -v piece '\\x%02x' "'${text:at:1}"
        fi
        ((length > 0)) || length=1
        if ((at + length > limit)); then
            out+=...
            break
        fi
        out+=$piece
        ((at += length))
    done
    printf '%s' "$out"
}

# printable_length TEXT NAME: sets NAME to the bytes of the UTF-8 character that starts TEXT,
# 0 when it is not one a terminal shows as it is: a control, a C1 control (which some terminals
# obey), the backslash, a malformed one.
printable_length() {
    local LC_ALL=C
    local -a bytes=()
    local i count=0
    for ((i = 0; i < ${#1}; i++)); do
        printf -v 'bytes[i]' '%d' "'${1:i:1}"
    done
    local lead=${bytes[0]}
    if ((lead >= 0x20 && lead < 0x7f && lead != 0x5c)); then
        count=1
    elif ((lead >= 0xc2 && lead < 0xe0)); then
        count=2
    elif ((lead >= 0xe0 && lead < 0xf0)); then
        count=3
    elif ((lead >= 0xf0 && lead < 0xf5)); then
        count=4
    fi
    ((count <= ${#1})) || count=0
    for ((i = 1; i < count; i++)); do
        ((bytes[i] >= 0x80 && bytes[i] < 0xc0)) || count=0
    done
    ((lead != 0xc2 || count != 2 || bytes[1] >= 0xa0)) || count=0
    printf -v "$2" '%d' "$count"
}
