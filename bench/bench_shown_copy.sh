#!/bin/sh
# What tool 3's copy of what players show costs a job that reads it: for a 60 s DVB
# recording (720x576 H.264 + MP2) and a 60 s 1080i broadcast (MPEG-2 + MP2, which the
# encoder reads itself), the copy run alone (tool 3's own -benchmark), and a whole MPEG-2
# job through the program's windows (the e2e driver's time taken) with the copy and
# without it (the 1080i source, read directly); and the copy of a range late in the
# DVB recording, from the start and kept to the range.
#
#   bench/bench_shown_copy.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
e2e=$build/tests/mavrell-e2e
[ -x "$e2e" ] || { echo "build mavrell-e2e in $build first" >&2; exit 1; }
[ -n "${XDG_RUNTIME_DIR:-}" ] || { XDG_RUNTIME_DIR=$(mktemp -d); chmod 700 "$XDG_RUNTIME_DIR"; export XDG_RUNTIME_DIR; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ff="ffmpeg -nostdin -v error -y"
$ff -f lavfi -i testsrc2=size=720x576:rate=25:duration=60 -f lavfi -i sine=sample_rate=48000:duration=60 \
    -c:v libx264 -g 25 -pix_fmt yuv420p -c:a mp2 -b:a 192k -f mpegts "$work/dvb.ts"
$ff -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=60 -f lavfi -i sine=sample_rate=48000:duration=60 \
    -vf tinterlace=interleave_top,fieldorder=tff -c:v mpeg2video -flags +ilme+ildct -b:v 8M -c:a mp2 -b:a 192k \
    -f mpegts "$work/hd.ts"
# A range late in the recording (50-55 s): the copy from the source's start up to a second
# past the range, as it was made before, and the copy kept to the range as the plan writes
# it now (tool 3 seeks to 10 s before a second before the range and trims the rest).
bench() { ffmpeg -nostdin -benchmark -y "$@" 2>&1 | sed -n 's/.*rtime=\([0-9.]*\)s.*/\1/p'; }
whole=$(bench -i "$work/dvb.ts" -t 56 -map 0:v:0 -map 0:a:0? -vf fps=25 -c:v mjpeg -q:v 2 -c:a pcm_s16le \
    -f matroska "$work/copy.mkv")
wholeSize=$(($(stat -c %s "$work/copy.mkv") / 1048576))
kept=$(bench -ss 39 -i "$work/dvb.ts" -t 7 -map 0:v:0 -map 0:a:0? -vf trim=start=10,setpts=PTS-10/TB,fps=25 \
    -af atrim=start=10,asetpts=PTS-10/TB -c:v mjpeg -q:v 2 -c:a pcm_s16le -f matroska "$work/copy.mkv")
echo "dvb.ts, range 50-55 s: the copy from the start ${whole} s, ${wholeSize} MB; kept to the range ${kept} s, $(($(stat -c %s "$work/copy.mkv") / 1048576)) MB"
rm -f "$work/copy.mkv"
for f in dvb.ts hd.ts; do
    size=$(stat -c %s "$work/$f")
    copy=$(ffmpeg -nostdin -benchmark -y -i "$work/$f" -map 0:v:0 -map 0:a:0? -vf fps=25 -c:v mjpeg -q:v 2 \
        -c:a pcm_s16le -f matroska "$work/copy.mkv" 2>&1 | sed -n 's/.*rtime=\([0-9.]*\)s.*/\1/p')
    echo "$f: $((size / 1048576)) MB; the copy alone ${copy} s, $(($(stat -c %s "$work/copy.mkv") / 1048576)) MB"
    rm -f "$work/copy.mkv"
    mkdir -p "$work/out" && cp "$work/$f" "$work/out/"
    (cd "$work/out" && "$e2e" mnuSrcIsFileToMpg 4 "$f" 2>/dev/null | grep -E '^(cmd|result|box):' \
        | sed -n 's/.*time taken \([0-9.]*\) seconds.*/  whole MPEG-2 job: \1 s/p; s/^cmd:.*mavrell-shown.*/  (read from the copy)/p')
    rm -rf "$work/out"
done
