#!/bin/sh
# Whole jobs through the program's windows (the e2e driver: the target menu, the source
# opened and probed, the encode button, the tool runs, the result check, the report)
# against tool 3 alone making the same target from the same file, in alternating pairs
# (the pairs take turns at going first), for DivX, H.264 AVI, DVD, MPEG-2 and WMV8 from a
# 40 s 1280x720 H.264 + AAC MP4. Prints, per target, the medians of the job's own "time
# taken" (from the report), of the driver's whole run (program start and source probe
# included) and of tool 3's run, and the ratios job / tool 3.
#
# The machine may be shared: a pair runs both sides back to back, so a change in load
# falls on both, and medians leave out the odd slow run; figures still move by 10-20 %
# from one bench to the next on a busy machine.
#
#   bench/bench_threads.sh [build folder] [pairs] [targets...]
#   ONE_CORE=1 bench/bench_threads.sh ...   every run, both sides, on core 0 (taskset -c 0)
#   BASELINE=<other build folder> bench/bench_threads.sh ...   each round also runs the
#       job through that build's driver (an older commit's), in turn with the others,
#       and prints its median and the ratio of this build's to it
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
pairs=${2:-5}
if [ $# -ge 2 ]; then shift 2; else shift $#; fi
targets=${*:-DivX H264 DVD MPEG2 WMV8}
driver=$build/tests/mavrell-e2e
baseline=${BASELINE:+$BASELINE/tests/mavrell-e2e}
for d in "$driver" $baseline; do
    if [ ! -x "$d" ]; then
        echo "build the target mavrell-e2e for $d first" >&2
        exit 1
    fi
done
[ -n "${XDG_RUNTIME_DIR:-}" ] || { XDG_RUNTIME_DIR=$(mktemp -d); chmod 700 "$XDG_RUNTIME_DIR"; export XDG_RUNTIME_DIR; }
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 LANG=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pin=""
if [ "${ONE_CORE:-0}" = 1 ]; then
    pin="taskset -c 0"
    echo "one core: every run on core 0"
fi

src=$work/hd40.mp4
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30 -f lavfi -i sine=frequency=440:sample_rate=48000 \
    -t 40 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "$src"

ms() { echo $(($(date +%s%N) / 1000000)); }

# The menu item of a target and tool 3's options for the same target: the program's
# picture size, frame rate, bit rates, key-frame interval and sound for this source.
item() {
    case $1 in
        DivX) echo "mnuSrcIsFileToAvi 2" ;;
        H264) echo "mnuSrcIsFileToAvi 3" ;;
        DVD) echo "mnuSrcIsFileToMpg 1" ;;
        MPEG2) echo "mnuSrcIsFileToMpg 4" ;;
        WMV8) echo "mnuSrcIsFileToWmv 1" ;;
    esac
}
ext() {
    case $1 in
        DivX | H264) echo avi ;;
        DVD) echo vob ;;
        MPEG2) echo mpg ;;
        WMV8) echo wmv ;;
    esac
}
tool3() {
    case $1 in
        DivX) echo "-c:v mpeg4 -vtag DX50 -b:v 1152k -g 18 -r 20 -c:a libmp3lame -b:a 64k -ar 22050 -ac 2 -f avi" ;;
        H264) echo "-c:v libx264 -b:v 1152k -g 18 -bf 0 -r 20 -c:a libmp3lame -b:a 64k -ar 22050 -ac 2 -f avi" ;;
        DVD) echo "-target ntsc-dvd -b:v 4800k -g 18 -b:a 320k" ;;
        MPEG2) echo "-c:v mpeg2video -b:v 1152k -maxrate 3456k -bufsize 1152k -g 21 -r 24000/1001 -c:a mp2 -b:a 96k -ar 22050 -ac 2 -f vob" ;;
        WMV8) echo "-c:v wmv2 -b:v 1152k -g 18 -r 20 -c:a wmav2 -b:a 64k -ar 22050 -ac 2 -f asf" ;;
    esac
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The job through the windows of driver $2; prints "<time taken in ms> <whole driver run in ms>".
job() {
    target=$1
    rm -f "$work/hd40.$(ext "$target")"
    start=$(ms)
    # shellcheck disable=SC2046
    $pin "$2" --answer ok,no $(item "$target") "$src" >"$work/out" 2>&1 || true
    whole=$(($(ms) - start))
    grep -q '^result: success' "$work/out" || { sed 's/^/  | /' "$work/out" >&2; echo "the job did not succeed" >&2; exit 1; }
    taken=$(sed -n 's/.*time taken \([0-9.]*\) seconds.*/\1/p' "$work/out" | tail -n 1)
    [ -n "$taken" ] || { sed 's/^/  | /' "$work/out" >&2; echo "no time in the report" >&2; exit 1; }
    echo "$(awk -v t="$taken" 'BEGIN { printf "%d", t * 1000 }') $whole"
}

bare() {
    start=$(ms)
    # shellcheck disable=SC2046
    $pin ffmpeg -nostdin -v error -y -i "$src" $(tool3 "$1") "$work/bare.$(ext "$1")" || { echo "tool 3 failed" >&2; exit 1; }
    echo $(($(ms) - start))
}

for target in $targets; do
    [ -n "$(item "$target")" ] || { echo "unknown target $target (DivX H264 DVD MPEG2 WMV8)" >&2; exit 1; }
    for f in taken whole bare old; do : >"$work/$f"; done
    i=0
    while [ "$i" -lt "$pairs" ]; do
        # The sides take turns at going first.
        if [ $((i % 2)) = 0 ]; then
            j=$(job "$target" "$driver")
            b=$(bare "$target")
            [ -z "$baseline" ] || o=$(job "$target" "$baseline")
        else
            [ -z "$baseline" ] || o=$(job "$target" "$baseline")
            b=$(bare "$target")
            j=$(job "$target" "$driver")
        fi
        echo "${j% *}" >>"$work/taken"
        echo "${j#* }" >>"$work/whole"
        echo "$b" >>"$work/bare"
        [ -z "$baseline" ] || echo "${o% *}" >>"$work/old"
        i=$((i + 1))
    done
    taken=$(median <"$work/taken")
    whole=$(median <"$work/whole")
    b=$(median <"$work/bare")
    awk -v t="$target" -v n="$pairs" -v j="$taken" -v w="$whole" -v b="$b" 'BEGIN {
        printf "%-6s %d pairs, medians: job (time taken) %5.0f ms, driver run %5.0f ms, tool 3 alone %5.0f ms; ratio job/tool 3 %.2f, driver run/tool 3 %.2f\n",
            t, n, j, w, b, j / b, w / b
    }'
    if [ -n "$baseline" ]; then
        o=$(median <"$work/old")
        awk -v t="$target" -v j="$taken" -v o="$o" 'BEGIN {
            printf "%-6s baseline build: job (time taken) %5.0f ms; ratio this build/baseline %.2f\n", t, o, j / o
        }'
    fi
done
