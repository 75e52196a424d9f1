#!/bin/sh
# Opening a source through the main window against the player tool's bare identify
# run, and whole jobs through the main window (from the encode button's click to the
# report, the result check included) against the plain tool command a user would type
# for the same job (tool 2 reading the source itself, with the job's range and rates;
# printed under each job) and against the program's own command run bare: an encode, a
# repair, a cut of 10 s at the end and a volume change of the whole. The last run's target
# is removed before each job: replacing a 2 GB file costs its deletion (about a second on
# this machine's file system), which neither tool command pays. Runs them in alternating
# pairs and prints, for each,
# the tools the program started and the median extra time of a pair (the fixed cost of
# the job), besides the means, and the result check alone as the job runs it (with the
# source). Every figure is warm: the sources are written here just before, and a 2 GB
# source stays in memory on a machine with room for it; a cold first read is not timed.
#
# The sources are AVI files with MP2 sound of about 30 MB and 2 GB, made here from one
# clip repeated (tool 3's -stream_loop and a stream copy), so that the cost that grows
# with the file shows against the one that does not. A large source is encoded over 10 s
# only, ending a second before its end.
#
#   bench/bench_job.sh [build folder] [pairs] [sizes, of "30M" "2G"]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
pairs=${2:-5}
if [ $# -ge 2 ]; then shift 2; else shift $#; fi
sizes=${*:-30M 2G}
prog=$build/tests/mainwin_test_conversion_bench
if [ ! -x "$prog" ]; then
    echo "build the target mainwin_test_conversion_bench in $build first" >&2
    exit 1
fi
[ -n "${XDG_RUNTIME_DIR:-}" ] || { XDG_RUNTIME_DIR=$(mktemp -d); chmod 700 "$XDG_RUNTIME_DIR"; export XDG_RUNTIME_DIR; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 30 s of a moving picture at 640x360, a key frame each second: about 14 MB. The sound
# at 48 kHz ends with the picture (1250 MP2 frames of 24 ms), so the clip repeated keeps
# both streams the same length, as a recording does; at 44.1 kHz each repeat added 40 ms
# of sound, and the 2 GB file's streams ended 4 s apart (the check then also measured the
# source).
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=640x360:rate=25:duration=30 \
    -f lavfi -i sine=frequency=440:sample_rate=48000:duration=30 \
    -c:v mpeg4 -b:v 8000k -g 25 -c:a mp2 -b:a 192k -ac 2 "$work/clip.avi"
for size in $sizes; do
    case $size in
        30M) loops=1 ;;     # 60 s, 27 MB
        2G) loops=149 ;;    # 75 min, 2.0 GB
        *) echo "unknown size $size (30M or 2G)" >&2; exit 1 ;;
    esac
    src=$work/source$size.avi
    ffmpeg -nostdin -v error -y -stream_loop $loops -i "$work/clip.avi" -c copy "$src"
    MAVRELL_BENCH_SOURCE=$src MAVRELL_BENCH_PAIRS=$pairs QT_QPA_PLATFORM=offscreen "$prog" \
        --gtest_filter='*BenchWholeJob*' |
        grep -E '^source|pairs|plain:|FAILED|Failure' || { echo "the bench did not run" >&2; exit 1; }
    rm -f "$src"
done
