#!/usr/bin/env bash
# scripts/run's time limit, in two groups:
#
#   tests/run_script_test.sh refusal ROOT
#     bad TREL_RUN_TIMEOUT values are refused before anything is built;
#   tests/run_script_test.sh limit ROOT SCREENSHOT
#     scripts/run-headless ends a game that hangs (and ignores SIGTERM)
#     within its limit plus a few seconds, however the screen reads behave.
#     SCREENSHOT is the built trel-screenshot.
#
# Each run is started in a session of its own, and whatever of that session
# is still there at the end (the game, Xvfb, a screen read) is killed, so a
# failing run leaves nothing behind.
set -euo pipefail
group="$1"
root="$2"
work="$(mktemp -d)"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Live processes of session $1, one id a line.
session_processes() {
  local stat fields state session
  for stat in /proc/[0-9]*/stat; do
    { read -r fields <"$stat"; } 2>/dev/null || continue
    # The command name, in parentheses, may hold spaces.
    read -r state _ _ session _ <<<"${fields##*) }"
    if [ "$session" = "$1" ] && [ "$state" != Z ]; then
      echo "${stat//[!0-9]/}"
    fi
  done
}
# Asks what is left of session $1 to end (Xvfb then removes its lock file),
# and kills it 2 s later.
end_session() {
  local pids
  pids="$(session_processes "$1")"
  [ -n "$pids" ] || return 0
  # shellcheck disable=SC2086 # one id a word
  kill $pids 2>/dev/null || true
  sleep 2
  pids="$(session_processes "$1")"
  # shellcheck disable=SC2086
  if [ -n "$pids" ]; then kill -KILL $pids 2>/dev/null || true; fi
}
sessions=()
cleanup() {
  local sid
  for sid in "${sessions[@]}"; do end_session "$sid"; done
  rm -rf "$work"
}
trap cleanup EXIT

# The scripts/run of this tree, beside a scripts/build that only notes that
# it was asked to build (and fails, so that nothing runs after it).
refusal() {
  local fake="$work/root" value
  mkdir -p "$fake/scripts"
  cp "$root/scripts/run" "$fake/scripts/run"
  printf '#!/bin/sh\ntouch "%s/built"\nexit 1\n' "$fake" >"$fake/scripts/build"
  chmod +x "$fake/scripts/build"
  # Runs scripts/run with the rest as its environment's changes; its exit
  # status in $status and whether it built in $built.
  try() {
    rm -f "$fake/built"
    status=0
    env "$@" "$fake/scripts/run" >"$work/out" 2>&1 || status=$?
    built=no
    if [ -e "$fake/built" ]; then built=yes; fi
  }
  # 010 would be read as octal, and timeout reads 0 as no limit at all.
  for value in 0 -1 1.5 abc 99999999 010 " 5" "5 " "5s"; do
    try TREL_RUN_TIMEOUT="$value"
    if [ "$built" = yes ]; then fail "TREL_RUN_TIMEOUT=\"$value\": built before it was refused"; fi
    if [ "$status" != 2 ] || ! grep -q 'TREL_RUN_TIMEOUT' "$work/out"; then
      fail "TREL_RUN_TIMEOUT=\"$value\": not refused (exit $status): $(cat "$work/out")"
    fi
  done
  # Empty is as if unset: the default.
  for value in 1 9999999 ""; do
    try TREL_RUN_TIMEOUT="$value"
    if [ "$built" = no ]; then fail "TREL_RUN_TIMEOUT=\"$value\": refused: $(cat "$work/out")"; fi
  done
  try -u TREL_RUN_TIMEOUT
  if [ "$built" = no ]; then fail "TREL_RUN_TIMEOUT unset: refused: $(cat "$work/out")"; fi
}

# A game that never shows the meadow and ignores SIGTERM; with hooks, it
# gets as far as the point where the screen is read. It notes when it
# started (in microseconds, as EPOCHREALTIME is read here) in DIR/started.
fake_game() {
  local dir="$1" hooks="$2"
  echo '#!/bin/sh'
  echo "echo \$((\$(date +%s%N) / 1000)) >'$dir/started.new'"
  echo "mv '$dir/started.new' '$dir/started'"
  echo "trap '' TERM"
  if [ "$hooks" = hooks ]; then
    echo "echo '*** HOOK: Game:GameStarted ***'"
    echo "echo '*** HOOK: Game:GameStarted ***'"
  fi
  echo 'exec sleep 120'
}
# A screen that cannot be read: the reader hangs and ignores SIGTERM.
hanging_reader() {
  printf '#!/bin/sh\ntrap "" TERM\nexec sleep 120\n'
}
# A screen that shows the meadow when sampled, but cannot be saved.
unsaveable_meadow() {
  cat <<'EOF'
#!/bin/sh
case "$1" in
*,*)
  echo "960 20 100 150 250"
  echo "960 1000 150 100 50"
  ;;
*)
  trap '' TERM
  exec sleep 120
  ;;
esac
EOF
}

limit() {
  local screenshot="$1"
  # Generous, so that a loaded machine never fails it: the script's own
  # bounds add about 5 s to the limit, a missing one adds the 120 s that the
  # hanging programs sleep. The virtual screen, started before the game, may
  # take its 30 s on top.
  local seconds=3 slack=30 server=30
  local name hooks reader dir pid status launched started now elapsed
  while read -r name hooks reader; do
    dir="$work/$name"
    mkdir -p "$dir"
    fake_game "$dir" "$hooks" >"$dir/quorvane"
    if [ "$reader" = real ]; then
      ln -s "$screenshot" "$dir/trel-screenshot"
    else
      "$reader" >"$dir/trel-screenshot"
    fi
    chmod +x "$dir/quorvane" "$dir/trel-screenshot"

    launched="${EPOCHREALTIME//[!0-9]/}"
    # Started in the background, setsid is no group leader and so makes the
    # session without a process of its own: its id is the script's (were it
    # to fork, its own process would end at once, with exit 0, and fail).
    setsid "$root/scripts/run-headless" "$dir" "$seconds" >"$dir/out" 2>&1 &
    pid=$!
    sessions+=("$pid")
    # Until the game starts, the server's time; then the game's limit.
    started=$((launched + server * 1000000))
    while kill -0 "$pid" 2>/dev/null; do
      if [ -s "$dir/started" ]; then started="$(cat "$dir/started")"; fi
      now="${EPOCHREALTIME//[!0-9]/}"
      [ $((now - started)) -lt $(((seconds + slack) * 1000000)) ] || break
      sleep 0.1
    done
    now="${EPOCHREALTIME//[!0-9]/}"
    if ! [ -s "$dir/started" ]; then
      fail "$name: the game was not started: $(cat "$dir/out")"
      started="$launched"
    fi
    elapsed="$(((now - started) / 100000))"
    elapsed="$((elapsed / 10)).$((elapsed % 10))"
    if kill -0 "$pid" 2>/dev/null; then
      fail "$name: still running $elapsed s after the game started, with a limit of $seconds s: $(cat "$dir/out")"
      end_session "$pid"
    fi
    status=0
    wait "$pid" || status=$?
    echo "$name: ended $elapsed s after the game started (limit $seconds s), exit $status"
    if [ "$status" = 0 ]; then fail "$name: exit 0: $(cat "$dir/out")"; fi
    if ! grep -q 'run: the game did not end within 2 s of SIGTERM; killed it' "$dir/out"; then
      fail "$name: does not say it killed the game: $(cat "$dir/out")"
    fi
    if [ -n "$(session_processes "$pid")" ]; then
      fail "$name: left processes behind: $(session_processes "$pid" | tr '\n' ' ')"
    fi
  done <<EOF
silent_game plain real
hanging_screen_reads hooks hanging_reader
unsaveable_meadow hooks unsaveable_meadow
EOF
  # What the screen showed when the limit ran out is saved all the same.
  if ! [ -s "$work/silent_game/screenshot.png" ]; then
    fail "silent_game: no screenshot of what the screen showed"
  fi
}

case "$group" in
refusal) refusal ;;
limit) limit "$3" ;;
*)
  echo "usage: $0 refusal ROOT | limit ROOT SCREENSHOT" >&2
  exit 2
  ;;
esac
[ "$failures" = 0 ]
