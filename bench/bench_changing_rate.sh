#!/bin/sh
# A whole DivX job from a 1920x1080 H.264 + AAC clip whose rate changes (30 pictures a
# second, every other one dropped for 4 s of every 8), through the program's windows (the
# e2e driver), against the same two tool runs with a file between them: tool 3's
# constant-rate copy written into a MOV file, then the encoder reading that file. The job
# feeds the encoder through a pipe instead. Alternating pairs (the sides take turns at
# going first); prints the medians, their ratio, and the size of the file the pipe saves.
#
#   bench/bench_changing_rate.sh [build folder] [pairs] [seconds of source]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
pairs=${2:-3}
seconds=${3:-120}
driver=$build/tests/mavrell-e2e
[ -x "$driver" ] || { echo "build the target mavrell-e2e in $build first" >&2; exit 1; }
[ -n "${XDG_RUNTIME_DIR:-}" ] || { XDG_RUNTIME_DIR=$(mktemp -d); chmod 700 "$XDG_RUNTIME_DIR"; export XDG_RUNTIME_DIR; }
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 LANG=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

src=$work/vfr.mp4
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -f lavfi -i sine=frequency=440:sample_rate=48000 \
    -t "$seconds" -vf "select='lt(mod(t\,8)\,4)+not(mod(n\,2))'" -fps_mode vfr -c:v libx264 -preset veryfast -bf 3 \
    -pix_fmt yuv420p -c:a aac -ac 2 "$src"

ms() { echo $(($(date +%s%N) / 1000000)); }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The job; prints its "time taken" in ms and keeps its command in $work/cmd.
job() {
    rm -f "$work/vfr.avi"
    "$driver" --answer ok,no mnuSrcIsFileToAvi 2 "$src" >"$work/out" 2>&1 || true
    grep -q '^result: success' "$work/out" || { sed 's/^/  | /' "$work/out" >&2; echo "the job did not succeed" >&2; exit 1; }
    sed -n 's/^cmd: //p' "$work/out" | tail -n 1 >"$work/cmd"
    grep -q 'mavrell-source.nut' "$work/cmd" || { echo "the job read no pipe: $(cat "$work/cmd")" >&2; exit 1; }
    # "time taken 51.3 seconds", "time taken 1:51.3 seconds"
    sed -n 's/.*time taken \([0-9:.]*\) seconds.*/\1/p' "$work/out" | tail -n 1 |
        awk -F: '{ t = 0; for (i = 1; i <= NF; i++) t = t * 60 + $i; printf "%d\n", t * 1000 }'
}

# The job's two tool runs with a MOV file between them, as the tools alone would do it.
bare() {
    pipe=$(sed 's/.*-f nut "\([^"]*\)".*/\1/' "$work/cmd")
    copy=$(sed 's/\\n.*//; s/ -nostats -v error//; s/ -f nut "[^"]*" &$//; s|^[^ ]*/OrvexRes3|ffmpeg -nostdin|' "$work/cmd")
    encode=$(sed 's/.*\\n//; s/ -demuxer lavf//; s|^[^ ]*/OrvexRes2|mencoder|' "$work/cmd")
    start=$(ms)
    eval "$copy -v error -f mov \"$work/copy.mov\"" || { echo "the copy failed" >&2; exit 1; }
    encode=$(printf '%s' "$encode" | sed "s|\"$pipe\"|\"$work/copy.mov\"|; s| -o \"[^\"]*\"| -o \"$work/bare.avi\"|")
    eval "$encode -really-quiet" >/dev/null 2>&1 || { echo "the encoder failed" >&2; exit 1; }
    echo $(($(ms) - start))
    stat -c %s "$work/copy.mov" >"$work/copysize"
    rm -f "$work/copy.mov"
}

job >/dev/null  # the command, and the source in memory
: >"$work/jobs"
: >"$work/bares"
i=0
while [ "$i" -lt "$pairs" ]; do
    if [ $((i % 2)) = 0 ]; then
        job >>"$work/jobs"
        bare >>"$work/bares"
    else
        bare >>"$work/bares"
        job >>"$work/jobs"
    fi
    i=$((i + 1))
done
j=$(median <"$work/jobs")
b=$(median <"$work/bares")
awk -v n="$pairs" -v s="$seconds" -v j="$j" -v b="$b" -v c="$(cat "$work/copysize")" -v m="$(stat -c %s "$src")" 'BEGIN {
    printf "%d s 1080p changing rate into DivX, %d pairs, medians (warm): job through a pipe %.0f ms, the same two runs with a file between %.0f ms; ratio %.2f\n",
        s, n, j, b, j / b
    printf "the file the pipe saves: %.0f MB beside the target (source %.0f MB)\n", c / 1e6, m / 1e6
}'
