#!/bin/sh
# Runs the engine's N-sprite scene (bench/scene) and LOVE's (this folder) the
# same way, in turn, on one X server of their own (Xvfb 1920x1080x24, so
# Mesa's software renderer draws), both under the same taskset, and prints
# each pair and the medians.
#
#   bench/love/compare.sh [-g GAME] [-c CPUS] [-r ROUNDS] [-t SECONDS] COUNT MOVING MODE
#
# GAME is the built game (default build/quorvane; its Data/Shaders are used),
# CPUS the processors both sides may use (default 4-7), ROUNDS the pairs run
# (default 9), SECONDS how long one run of a side may take (default 600): a
# side still running then is killed, and the comparison stops with a line
# that says which. MOVING is 1 or 0; both sides place and turn their
# sprites alike, so a still scene is the same picture on both. MODE "first":
# each side quits as soon as its first frame of the scene has been presented
# (the engine after its loading screen and content pass, in the frame that
# first draws the level; LOVE after love.load, in its first love.draw), and
# the figure is the whole process's wall time from launch to exit. MODE
# "frames": the mean ms per frame of 200 frames after 60 warm-up frames, as
# each side prints it.
#   bench/love/compare.sh -r 11 1 0 first
#   bench/love/compare.sh 1 0 frames
# With -k DIR the engine's scene folder is only written to DIR (the game
# beside its data folder; run DIR/quorvane), for other timing tools.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
game="$root/build/quorvane"
cpus=4-7
rounds=9
limit=600
keep=
while getopts g:c:r:t:k: option; do
    case $option in
    g) game=$OPTARG ;;
    c) cpus=$OPTARG ;;
    r) rounds=$OPTARG ;;
    t) limit=$OPTARG ;;
    k) keep=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
# timeout reads 0 as no limit at all.
case $limit in
'' | *[!0-9]* | 0)
    echo "compare.sh: -t takes a whole number of seconds above 0, not \"$limit\"" >&2
    exit 2
    ;;
esac
count=${1:-1}
moving=${2:-0}
mode=${3:-first}
[ "$moving" = 0 ] && movingJson=false || movingJson=true
[ "$mode" = first ] && firstJson=true || firstJson=false

writeScene() {
    mkdir -p "$1/Data/Levels"
    ln -f "$game" "$1/" 2>/dev/null || cp "$game" "$1/"
    cp -r "$root/bench/scene/." "$1/Data/"
    cp -r "$(dirname "$game")/Data/Shaders" "$1/Data/"
    printf '%s%s%s%s%s%s%s\n' \
        '{"spaces": [{"name": "main", "camera": {"size": 33.75}, "entities": [' \
        '{"name": "Swarm", "components": [{"name": "Swarm", "properties": {"count": ' \
        "$count" ', "moving": ' "$movingJson" ', "firstFrame": ' "$firstJson}}]}]}]}" \
        >"$1/Data/Levels/SplashScreens.level.json"
}

if [ -n "$keep" ]; then
    writeScene "$keep"
    exit 0
fi

work=$(mktemp -d)
fifo="$work/display"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
read -r display <"$fifo"
writeScene "$work"
# Nobody is at the virtual screen to answer the software renderer's question.
export DISPLAY=":$display" SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null TREL_GRAPHICS_CARD_ANSWER=yes

# One run of a side: its wall seconds (MODE first) or its printed ms per frame.
# A side that outlives the limit is ended (killed 5 s after the polite ask)
# and fails the run.
runSide() {
    start=$(date +%s%N)
    status=0
    output=$(timeout -k 5 "$limit" taskset -c "$cpus" "$@" 2>/dev/null) || status=$?
    end=$(date +%s%N)
    if [ "$status" = 124 ] || [ "$status" = 137 ]; then
        echo "compare.sh: $1 did not end within $limit s" >&2
        return 1
    fi
    if [ "$mode" = first ]; then
        echo "$start $end" | awk '{ printf "%.3f", ($2 - $1) / 1e9 }'
    else
        echo "$output" | sed -n 's/.*ms per frame: //p' | head -n 1
    fi
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

unit=$([ "$mode" = first ] && echo s || echo ms)
echo "count $count, moving $moving, mode $mode, cpus $cpus, load: $(cut -d' ' -f1-3 /proc/loadavg)"
runSide "$work/$(basename "$game")" >/dev/null
runSide love "$here" "$count" "$moving" "$mode" >/dev/null
: >"$work/engine"
: >"$work/love"
: >"$work/ratio"
i=0
while [ $i -lt "$rounds" ]; do
    e=$(runSide "$work/$(basename "$game")")
    l=$(runSide love "$here" "$count" "$moving" "$mode")
    echo "engine $e $unit   love $l $unit"
    echo "$e" >>"$work/engine"
    echo "$l" >>"$work/love"
    echo "$e $l" | awk '{ print $1 / $2 }' >>"$work/ratio"
    i=$((i + 1))
done
echo "median: engine $(median <"$work/engine") $unit, love $(median <"$work/love") $unit," \
    "ratio engine/love $(median <"$work/ratio")"
