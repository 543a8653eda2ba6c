#!/bin/bash
# Playing on a PC: programs in a real X window under Xvfb, driven by key
# presses sent with xdotool; the pad trace (SORVEL_PAD_TRACE) shows what the
# pad read, screenshots show the window, and Esc ends each program with
# status 0.
#
#   window_keys.sh <sorvel_wiz> <window probe> <output dir> [<sorvel_gp2x>]
#
# The probe is the same program with a game that only shows the pad: every key
# of the table goes to it, and its screenshot must show the held buttons. The
# real game gets one key, Up, that none of its screens takes as an order to
# leave: what its menu does with Down and Start (end the game) is the game's
# business, not this test's. The F100/F200 program, when given, gets the same:
# its window is the emulated console's display, in which Esc is the power
# switch.
#
# Exits 0 on success, 1 on failure, 77 (skipped) when the X tools are missing.
# Every wait has a deadline, and the whole run is bounded by `timeout`.
set -uo pipefail

usage="usage: window_keys.sh <sorvel_wiz> <window probe> <output dir> [<sorvel_gp2x>]"
wiz=${1:?$usage}
probe=${2:?$usage}
out_dir=${3:?$usage}
gp2x=${4:-}
here=$(cd "$(dirname "$0")" && pwd)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# ---- Outside the X server: check the tools, start Xvfb around this script ----
if [ "${SORVEL_XVFB_INSIDE:-}" != 1 ]; then
    missing=()
    for tool in xvfb-run Xvfb xauth xdotool convert timeout; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    if ((${#missing[@]})); then
        echo "SKIP: not installed: ${missing[*]} (tools/setup.sh installs them)"
        exit 77
    fi
    [ -x "$wiz" ] || fail "no program at $wiz"
    [ -x "$probe" ] || fail "no program at $probe"
    [ -z "$gp2x" ] || [ -x "$gp2x" ] || fail "no program at $gp2x"
    mkdir -p "$out_dir" || fail "cannot create $out_dir"
    # The console's screen: 320x240 at 16 bits, so the window fills the screen
    # and the server keeps the program's RGB565 pixels as they are. No key
    # repeat (-r): a held key would otherwise come as a run of release and
    # press pairs, and a pad read between the two would see it released. No
    # reset when the last client leaves (-noreset): a program that connects
    # while the server resets finds no display.
    SORVEL_XVFB_INSIDE=1 timeout --kill-after=5 150 \
        xvfb-run -a -e "$out_dir/xvfb.log" -s "-screen 0 320x240x16 -r -noreset" \
        bash "$0" "$wiz" "$probe" "$out_dir" "$gp2x"
    status=$?
    [ $status = 124 ] && fail "the run did not finish within 150 s"
    exit $status
fi

# ---- Inside the X server -----------------------------------------------------

# A step of at most 10 s (X tools can block on a server that went away).
x() { timeout 10 "$@"; }

# Only this test's settings: none of the host layer's switches from outside
# (a pad script would hide the keyboard, a frame limit would end the run).
for name in $(compgen -e); do
    case $name in SORVEL_*) unset "$name" ;; esac
done
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# Under X11, libX11 keeps a few small blocks that LeakSanitizer reports at exit.
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

pid=
cleanup() {
    # Only the program this script started, by its id.
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null
        sleep 1
        kill -9 "$pid" 2>/dev/null
    fi
}
trap cleanup EXIT

running() { kill -0 "$pid" 2>/dev/null; }

show_run() {
    echo "--- pad trace ($trace):" >&2
    cat "$trace" >&2 2>/dev/null
    echo "--- $run_dir/stderr (last lines):" >&2
    tail -n 20 "$run_dir/stderr" >&2
}

# Starts program $1 with its files in $out_dir/$2 and waits (at most 20 s) for
# its window, which must have the console's size; gives it the keyboard.
start() {
    run_dir=$out_dir/$2
    trace=$run_dir/pad-trace.txt
    rm -rf "$run_dir"
    mkdir -p "$run_dir" || fail "cannot create $run_dir"
    SORVEL_PAD_TRACE=$trace SORVEL_JOURNAL=$run_dir/journal \
        "$1" >"$run_dir/stdout" 2>"$run_dir/stderr" &
    pid=$!
    window=
    for _ in $(seq 200); do
        running || { show_run; fail "$2 ended before its window appeared"; }
        # SDL names the program's pid on its window.
        window=$(x xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { show_run; fail "$2 showed no window within 20 s"; }
    local size
    size=$(x xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
    [ "$size" = 320x240 ] || fail "the window of $2 is '$size', not 320x240"
    # There is no window manager: give the window the keyboard ourselves.
    x xdotool windowfocus "$window" || fail "cannot focus the window of $2"
}

# The word the pad read last (0 before the first change).
last_word() {
    local line
    line=$(tail -n 1 "$trace" 2>/dev/null)
    echo $((${line#* }+0))
}

# Sends `xdotool $1`, then waits (at most 10 s) until the pad has read word $2.
# Keys are held until the pad has seen them: a press and a release within one
# frame never reach a pad that reads the key state once per frame.
press() {
    # shellcheck disable=SC2086  # the command's words
    x xdotool $1 || fail "xdotool $1 failed"
    for _ in $(seq 200); do
        [ "$(last_word)" = $(($2)) ] && return 0
        running || break
        sleep 0.05
    done
    show_run
    fail "after xdotool $1 the pad read $(printf 0x%08X "$(last_word)"), not $(printf 0x%08X $(($2)))"
}

# The pad words traced so far, one line.
traced_words() { cut -d ' ' -f 2 "$trace" | tr '\n' ' ' | sed 's/ $//'; }

screenshot() {
    rm -f "$1"
    if command -v import >/dev/null 2>&1; then
        x import -window root "$1"
    else
        x xwd -root -silent | x convert xwd:- "$1"
    fi || fail "screenshot $1 failed"
    [ "$(x convert "$1" -format %wx%h info:)" = 320x240 ] || fail "screenshot $1 is not 320x240"
}

# Esc ends the program through the quit path; waits at most 20 s for the end.
quit_with_esc() {
    x xdotool key Escape || fail "xdotool key Escape failed"
    for _ in $(seq 200); do
        running || break
        sleep 0.1
    done
    running && { show_run; fail "$1 still runs 20 s after Esc"; }
    local status=0
    wait "$pid" || status=$?
    pid=
    [ $status = 0 ] || { show_run; fail "$1 ended with status $status after Esc"; }
    ! grep -q "GPIO READ ERROR" "$run_dir/stdout" || fail "$1 could not read the pad"
}

# ---- The probe: every key of the table --------------------------------------
start "$probe" probe
steps=(
    "keydown Up"     0x00001  "keyup Up"     0
    "keydown Down"   0x00010  "keyup Down"   0
    "keydown Left"   0x00004  "keyup Left"   0
    "keydown Right"  0x00040  "keyup Right"  0
    "keydown Return" 0x00100  "keyup Return" 0
    "keydown x"      0x02000  "keyup x"      0
    "keydown space"  0x40000  "keyup space"  0
    # Two keys at once: the diagonal is both bits.
    "keydown Up"     0x00001  "keydown Right" 0x00041
)
expected=()
for ((i = 0; i < ${#steps[@]}; i += 2)); do
    press "${steps[i]}" "${steps[i + 1]}"
    expected+=("$(printf 0x%08X $((steps[i + 1])))")
done

# While Up and Right are held the screen shows cells 0 and 6 white, the other
# 17 blue (the probe draws the word one frame after reading it: retry a while).
shot=$out_dir/xvfb-probe-up-right.png
centres=
for i in $(seq 0 18); do
    centres+="%[hex:p{$((8 + 16 * i + 7)),120}] "
done
cells=
for _ in $(seq 20); do
    screenshot "$shot"
    cells=
    for pixel in $(x convert "$shot" -format "$centres" info:); do
        # White has red, blue has none; a channel from 5 or 6 bits reads 00
        # or F8..FF, as the tool widens it.
        case $pixel in
        FFFFFF* | F8FCF8* | F8F8F8* | FCFCFC*) cells+=1 ;;
        0000F8* | 0000FF*) cells+=0 ;;
        *) cells+="?" ;;
        esac
    done
    [ "$cells" = 1000001000000000000 ] && break
    sleep 0.1
done
[ "$cells" = 1000001000000000000 ] || fail "screenshot $shot shows cells $cells, not 1000001000000000000"
echo "screenshot of the probe, Up and Right held: $shot"

press "keyup Up" 0x00040
press "keyup Right" 0
expected+=(0x00000040 0x00000000)
# Nothing but these words in this order: no stray bits, no missed release.
[ "$(traced_words)" = "${expected[*]}" ] || {
    show_run
    fail "the probe's pad read $(traced_words), expected ${expected[*]}"
}
echo "probe pad words: $(traced_words)"
quit_with_esc probe

# ---- The real programs: a window, a key, a screenshot, Esc -------------------
play() {  # program, name
    start "$1" "$2"
    press "keydown Up" 0x00001
    press "keyup Up" 0
    shot=$out_dir/xvfb-$2.png
    screenshot "$shot"
    echo "screenshot of $2: $shot"
    [ "$(traced_words)" = "0x00000001 0x00000000" ] || {
        show_run
        fail "$2's pad read $(traced_words), expected 0x00000001 0x00000000"
    }
    quit_with_esc "$2"
}
play "$wiz" sorvel-wiz
[ -z "$gp2x" ] || play "$gp2x" sorvel-gp2x
echo "ok"
