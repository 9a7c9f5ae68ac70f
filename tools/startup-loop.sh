#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the editor many times in a row on a private Xvfb server and checks that every start
# reaches its window and closes cleanly. Each start waits for the visible window (xdotool),
# closes it through File, Exit, and expects exit status 0. A failed start keeps its folder
# (stderr, exit status, core file and, with gdb, a backtrace) and the loop goes on.
#
# Usage: bash tools/startup-loop.sh [-n COUNT] [-k KEEP_DIR] [-r] [PROGRAM]
#   COUNT     starts (default 200)
#   KEEP_DIR  where failed starts are kept (default: a new folder under /tmp, printed)
#   -r        let Xvfb reset whenever its last client leaves, as it does by default
#   PROGRAM   the editor (default build/app/glazewright)
# Settings, HOME and XDG folders are temporary, so the user's own settings stay untouched.
# Exit status: 0 when every start succeeded, 1 when one failed, 2 when the loop could not run.
set -uo pipefail
cd "$(dirname "$0")/.."

count=200
keep=""
# By default Xvfb resets itself each time its last client disconnects, and drops every
# connection that arrives during the reset. Started alone, one after the other, the editor
# then now and again finds its display gone and Qt aborts ("could not connect to display").
# The server is kept up here; -r brings the resets back, to see that failure.
serverReset=(-noreset)
while getopts "n:k:r" option; do
    case "$option" in
    n) count=$OPTARG ;;
    k) keep=$OPTARG ;;
    r) serverReset=() ;;
    *)
        echo "Usage: bash tools/startup-loop.sh [-n COUNT] [-k KEEP_DIR] [-r] [PROGRAM]" >&2
        exit 2
        ;;
    esac
done
shift $((OPTIND - 1))
program=$(realpath -m "${1:-build/app/glazewright}")

if ! [[ "$count" =~ ^[0-9]+$ ]] || [ "$count" -lt 1 ]; then
    echo "COUNT must be a positive number, not '$count'" >&2
    exit 2
fi
if [ ! -x "$program" ]; then
    echo "No editor at $program: build it first (cmake --build build --target glazewright)" >&2
    exit 2
fi
for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is missing: run bash tools/install-deps.sh" >&2
        exit 2
    fi
done

work=$(mktemp -d /tmp/glazewright-startup.XXXXXX)
if [ -z "$keep" ]; then
    keep="$work/failures"
fi
mkdir -p "$keep"
keep=$(realpath "$keep")

xvfbPid=""
cleanup() {
    if [ -n "$xvfbPid" ]; then
        kill "$xvfbPid" 2>/dev/null
        wait "$xvfbPid" 2>/dev/null
    fi
    # Keep the folder only when it holds something to look at.
    if [ -z "$(ls -A "$work/failures" 2>/dev/null)" ]; then
        rm -rf "$work"
    fi
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it accepts clients, so the
# editor is never started against a server that is not there yet.
mkfifo "$work/displayfd"
exec {displayFd}<>"$work/displayfd"
Xvfb -displayfd "$displayFd" "${serverReset[@]}" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfbPid=$!
displayNumber=""
if ! read -r -t 30 -u "$displayFd" displayNumber || [ -z "$displayNumber" ]; then
    echo "Xvfb did not start; its output:" >&2
    cat "$work/xvfb.log" >&2
    exit 2
fi
exec {displayFd}<&-

export DISPLAY=":$displayNumber"
export QT_QPA_PLATFORM=xcb
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_RUNTIME_DIR="$work/runtime"
unset QT_FATAL_WARNINGS WAYLAND_DISPLAY
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
ulimit -c unlimited 2>/dev/null

# Milliseconds since the epoch.
now() { date +%s%3N; }

# Waits up to $2 seconds for our child $1 to end and sets status to its exit status;
# fails when it is still running then.
waitForExit() {
    local pid=$1 deadline=$(($(now) + $2 * 1000))
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$(now)" -gt "$deadline" ]; then
            return 1
        fi
        sleep 0.02
    done
    wait "$pid"
    status=$?
}

failures=0
times=()
echo "Starting $program $count times on display $DISPLAY"
for ((run = 1; run <= count; run++)); do
    runDir="$work/run"
    rm -rf "$runDir"
    mkdir -p "$runDir"
    problem=""
    started=$(now)
    # Its own folder as working directory: a core file lands there.
    (cd "$runDir" && exec "$program") 2>"$runDir/stderr.txt" >"$runDir/stdout.txt" &
    pid=$!

    window=""
    deadline=$((started + 30000))
    while [ -z "$window" ]; do
        window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
        if [ -n "$window" ]; then
            break
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            problem="ended before its window appeared"
            break
        fi
        if [ "$(now)" -gt "$deadline" ]; then
            problem="no window after 30 s"
            break
        fi
        sleep 0.01
    done

    if [ -n "$window" ]; then
        times+=($(($(now) - started)))
        # File, Exit: open the first menu with the mouse, Up picks its last entry.
        xdotool mousemove --window "$window" 15 10 click 1 2>/dev/null
        sleep 0.2
        xdotool key Up Return 2>/dev/null
        waitForExit "$pid" 20 || {
            problem="still running 20 s after File, Exit"
            kill -KILL "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
        }
        if [ -z "$problem" ] && [ "$status" != 0 ]; then
            problem="exit status $status after File, Exit"
        fi
    else
        if kill -0 "$pid" 2>/dev/null; then
            kill -KILL "$pid" 2>/dev/null
        fi
        wait "$pid" 2>/dev/null
        status=$?
        problem="$problem (exit status $status)"
    fi

    if [ -n "$problem" ]; then
        failures=$((failures + 1))
        echo "start $run: $problem" | tee "$runDir/problem.txt"
        core=$(ls "$runDir"/core* 2>/dev/null | head -n 1)
        if [ -n "$core" ] && command -v gdb >/dev/null 2>&1; then
            gdb -batch -ex "thread apply all bt" "$program" "$core" >"$runDir/backtrace.txt" 2>&1
        fi
        mv "$runDir" "$keep/start-$run"
        sed 's/^/    /' "$keep/start-$run/stderr.txt" | head -n 20
    fi
done

# Start-up times: from starting the program to its visible window.
if [ ${#times[@]} -gt 0 ]; then
    sorted=($(printf '%s\n' "${times[@]}" | sort -n))
    total=0
    for t in "${sorted[@]}"; do total=$((total + t)); done
    n=${#sorted[@]}
    echo "window reached in $n of $count starts; ms to window: min ${sorted[0]}," \
        "median ${sorted[$((n / 2))]}, mean $((total / n)), max ${sorted[$((n - 1))]}"
fi
echo "failures: $failures of $count"
if [ "$failures" -gt 0 ]; then
    echo "kept in $keep"
    exit 1
fi
exit 0
