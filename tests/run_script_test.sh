#!/usr/bin/env bash
# scripts/run's time limit, and how its run on a virtual screen ends, in
# three groups:
#
#   tests/run_script_test.sh refusal ROOT
#     bad TREL_RUN_TIMEOUT values are refused before anything is built;
#   tests/run_script_test.sh limit ROOT SCREENSHOT CLOCK_STEP STRAY_SIGNALS
#     scripts/run-headless ends a game that hangs (and ignores SIGTERM)
#     within its limit plus a few seconds, however the screen reads behave
#     and whatever the wall clock does. SCREENSHOT is the built
#     trel-screenshot, CLOCK_STEP the built wall-clock-step;
#   tests/run_script_test.sh signals ROOT SCREENSHOT STRAY_SIGNALS
#     scripts/run-headless, told to stop, ends within a few seconds and
#     leaves nothing running, whenever the signals come, and even when its
#     scratch folder has gone or filled before.
#
# In both, the script signals and probes only processes that are still its
# own: none of its signals goes to an id that its shell has already given
# back by reaping the process, where a new process may be by then.
# STRAY_SIGNALS is the built stray-signals, preloaded into the script's
# shell, which notes each such signal.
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

# Live processes of session $1, one id a line; with $2, none that is
# process $2 or a child of it.
session_processes() {
  local stat fields state parent session id
  for stat in /proc/[0-9]*/stat; do
    { read -r fields <"$stat"; } 2>/dev/null || continue
    # The command name, in parentheses, may hold spaces.
    read -r state parent _ session _ <<<"${fields##*) }"
    id="${stat//[!0-9]/}"
    if [ "$session" = "$1" ] && [ "$state" != Z ] &&
      ! [[ -n "${2:-}" && ($id = "$2" || $parent = "$2") ]]; then
      echo "$id"
    fi
  done
}
# Whether process $1, started here, still runs, and if so its job's number
# in $job. The shell's table of jobs answers, not the kernel: the shell
# takes the end of a process of its own (reaps it) whenever that comes, and
# its id may then go to any new process, which a probe by id would find
# alive. Until it is reaped the table says it runs, and it is still ours.
running() {
  local line
  job=""
  while read -r line; do
    [[ $line =~ ^\[([0-9]+)\][-+\ ]+([0-9]+)\  ]] || continue
    if [ "${BASH_REMATCH[2]}" = "$1" ]; then job="${BASH_REMATCH[1]}"; fi
  done <<<"$(jobs -lr)"
  [ -n "$job" ]
}
# Sends signal $1 to process $2, started here, if it still runs. It goes by
# the job, not the id: the shell then checks, as it sends, that it has not
# reaped the process. A job's number goes to a later job once the shell
# forgets it, so the number is looked up just before; no job starts between.
signal() {
  running "$2" || return 1
  kill -"$1" "%$job" 2>/dev/null || true
}
# Asks what is left of session $1 to end (Xvfb then removes its lock file),
# and kills it 2 s later. The run itself, which leads the session, is a
# child of this shell and goes by its job. The rest are not, and are found
# in /proc by their session: its id is no other process's while any of
# them is left, so each one listed is the run's when read. One that ends
# between that read and its signal could have its id taken by a new process
# in that instant; it takes a failed run to get that far, one still going
# or one that left processes behind.
end_session() {
  local pids
  pids="$(session_processes "$1" | grep -vx "$1" || true)"
  signal TERM "$1" || [ -n "$pids" ] || return 0
  # shellcheck disable=SC2086 # one id a word
  if [ -n "$pids" ]; then kill $pids 2>/dev/null || true; fi
  sleep 2
  signal KILL "$1" || true
  pids="$(session_processes "$1" | grep -vx "$1" || true)"
  # shellcheck disable=SC2086
  if [ -n "$pids" ]; then kill -KILL $pids 2>/dev/null || true; fi
}
# A run's end, once its wait is over: the time since $3 (microseconds, as
# EPOCHREALTIME gives them) in $elapsed; a run still going then fails,
# "still running ... after $4", and is ended; its exit status in $status;
# any process it left behind fails, but for process $5, if given, which is
# none of the run's, and its children.
settle_run() {
  local name="$1" pid="$2" since="$3" after="$4" aside="${5:-}" now left
  now="${EPOCHREALTIME//[!0-9]/}"
  elapsed="$(((now - since) / 100000))"
  elapsed="$((elapsed / 10)).$((elapsed % 10))"
  if running "$pid"; then
    fail "$name: still running $elapsed s after $after: $(cat "$work/$name/out")"
    end_session "$pid"
  fi
  status=0
  wait "$pid" || status=$?
  left="$(session_processes "$pid" "$aside")"
  if [ -n "$left" ]; then
    fail "$name: left processes behind: $(echo "$left" | tr '\n' ' ')"
  fi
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
# A screen that cannot be read: the reader hangs and ignores SIGTERM. It
# notes that it started in "reading" beside it.
hanging_reader() {
  cat <<'EOF'
#!/bin/sh
touch "${0%/*}/reading"
trap '' TERM
exec sleep 120
EOF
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

# Writes into folder $3 a fake game, with hooks or not ($2), and the reader
# $1 ("real" links SCREENSHOT, $4).
make_run() {
  local reader="$1" hooks="$2" dir="$3" screenshot="$4"
  mkdir -p "$dir"
  fake_game "$dir" "$hooks" >"$dir/quorvane"
  if [ "$reader" = real ]; then
    ln -s "$screenshot" "$dir/trel-screenshot"
  else
    "$reader" >"$dir/trel-screenshot"
  fi
  chmod +x "$dir/quorvane" "$dir/trel-screenshot"
}
# The script says that DIR/screenshot.png is what the screen showed when,
# and only when, it saved that file.
check_screenshot_claim() {
  local name="$1" dir="$2" claimed=no
  if grep -qF "$dir/screenshot.png is what the screen showed" "$dir/out"; then claimed=yes; fi
  if [ "$claimed" = yes ] && ! [ -e "$dir/screenshot.png" ]; then
    fail "$name: says $dir/screenshot.png is what the screen showed, but saved no such file: $(cat "$dir/out")"
  fi
  if [ "$claimed" = no ] && [ -e "$dir/screenshot.png" ]; then
    fail "$name: saved $dir/screenshot.png but does not say so: $(cat "$dir/out")"
  fi
}

# What stray-signals noted in the run's folder, into "strays", which it
# makes as it loads.
check_strays() {
  local name="$1" dir="$2"
  if ! [ -e "$dir/strays" ]; then
    fail "$name: stray-signals did not watch the script: $(cat "$dir/out")"
  elif [ -s "$dir/strays" ]; then
    fail "$name: signalled ids that no process held: $(tr '\n' ' ' <"$dir/strays")"
  fi
}

limit() {
  local screenshot="$1" clock_step="$2" stray="$3"
  # Generous, so that a loaded machine never fails it: the script's own
  # bounds add about 5 s to the limit, a missing one adds the 120 s that the
  # hanging programs sleep. The virtual screen, started before the game, may
  # take its 30 s on top.
  local seconds=3 slack=30 server=30
  local name hooks reader clock dir pid status launched started now elapsed preload
  while read -r name hooks reader clock; do
    dir="$work/$name"
    make_run "$reader" "$hooks" "$dir" "$screenshot"
    # Libraries for the script's shell alone: each leaves the environment
    # of the first process it goes into, so they are given to bash itself
    # rather than to env, which the script's first line runs. stray-signals
    # in every run, and in one a wall clock that steps back at every read.
    preload="$stray"
    if [ "$clock" = stepped ]; then preload="$clock_step $stray"; fi

    launched="${EPOCHREALTIME//[!0-9]/}"
    # Started in the background, setsid is no group leader and so makes the
    # session without a process of its own: its id is the script's (were it
    # to fork, its own process would end at once, with exit 0, and fail).
    setsid env LD_PRELOAD="$preload" TREL_STRAY_SIGNALS="$dir/strays" \
      bash "$root/scripts/run-headless" "$dir" "$seconds" >"$dir/out" 2>&1 &
    pid=$!
    sessions+=("$pid")
    # Until the game starts, the server's time; then the game's limit.
    started=$((launched + server * 1000000))
    while running "$pid"; do
      if [ -s "$dir/started" ]; then started="$(cat "$dir/started")"; fi
      now="${EPOCHREALTIME//[!0-9]/}"
      [ $((now - started)) -lt $(((seconds + slack) * 1000000)) ] || break
      sleep 0.1
    done
    if ! [ -s "$dir/started" ]; then
      fail "$name: the game was not started: $(cat "$dir/out")"
      started="$launched"
    fi
    settle_run "$name" "$pid" "$started" "the game started, with a limit of $seconds s"
    echo "$name: ended $elapsed s after the game started (limit $seconds s), exit $status"
    if [ "$status" = 0 ]; then fail "$name: exit 0: $(cat "$dir/out")"; fi
    if ! grep -q 'run: the game did not end within 2 s of SIGTERM; killed it' "$dir/out"; then
      fail "$name: does not say it killed the game: $(cat "$dir/out")"
    fi
    check_screenshot_claim "$name" "$dir"
    check_strays "$name" "$dir"
  done <<EOF
silent_game plain real true
hanging_screen_reads hooks hanging_reader true
unsaveable_meadow hooks unsaveable_meadow true
stepped_wall_clock plain real stepped
EOF
  # What the screen showed when the limit ran out is saved all the same,
  # unless its last look could not read the screen in time (a loaded
  # machine, a sanitized screen reader), which the script then says.
  if ! [ -s "$work/silent_game/screenshot.png" ] &&
    ! grep -qF "could not be saved in time" "$work/silent_game/out"; then
    fail "silent_game: no screenshot of what the screen showed, and no word of why: $(cat "$work/silent_game/out")"
  fi
}

# Spoils scratch folder $2 as $1 says (kept, removed or full), moving
# through folder $3.
spoil() {
  case "$1" in
  # Moved out of the way first: the script may make a file in it while rm
  # empties it, and rm would then fail to remove it.
  removed) mv -T "$2" "$3/removed" && rm -rf "$3/removed" ;;
  full) ln -s /dev/null "$2/full" && mv -T "$2/full" "$2/jobs" ;;
  esac
}

# Each run is told to stop once the game has started ("started") or once a
# screen read hangs ("reading"): by SIGTERM to the script, or by SIGINT to
# its process group as Ctrl+C sends it; once, or every 0.1 s until it ends.
# The game ignores SIGTERM, so ending it takes the script 2 s: signals that
# keep coming land in that clean-up, however loaded the machine. A few
# seconds by hand; 20 s is the bound for a loaded machine. The limit
# is far off, and a screen read may hang until it.
# In some runs the scratch folder that mktemp makes in the TMPDIR the script
# is given is spoilt just before the signal: removed, or full. A full disk is
# stood in for by /dev/null in place of the file the script reads its table
# of jobs through: as on a full disk, jobs writes to it with no error, and
# it reads back empty. The script cannot then tell what still runs, and may
# end the run on its own, with status 1, before the signal comes.
signals() {
  local screenshot="$1" stray="$2"
  local seconds=600 slack=20 server=30
  local name hooks reader signal when repeat scratch dir pid status launched signalled now elapsed
  local tell expected holder released folders
  while read -r name hooks reader signal when repeat scratch; do
    dir="$work/$name"
    make_run "$reader" "$hooks" "$dir" "$screenshot"
    mkdir "$dir/tmp"
    launched="${EPOCHREALTIME//[!0-9]/}"
    # A command started in the background ignores SIGINT, as one started
    # from a terminal does not. SIGINT goes to the run's process group by
    # its id, which is the group's only while some process is in it, and
    # the run may end, and this shell reap it, just before a signal goes.
    # So until the signals are over a holder stays in the group: started by
    # the shell that then becomes the script, it ignores SIGINT as any
    # command started in the background does, and leaves once "released"
    # is there.
    # shellcheck disable=SC2016 # for that shell to expand
    setsid env --default-signal=INT sh -c '
      (until [ -e "$0/released" ]; do sleep 0.1; done) &
      echo "$!" >"$0/holder"
      exec "$@"' "$dir" env LD_PRELOAD="$stray" TREL_STRAY_SIGNALS="$dir/strays" TMPDIR="$dir/tmp" \
      bash "$root/scripts/run-headless" "$dir" "$seconds" >"$dir/out" 2>&1 &
    pid=$!
    sessions+=("$pid")
    tell=(signal TERM "$pid")
    expected=143
    if [ "$signal" = INT ]; then
      tell=(kill -INT -- "-$pid")
      expected=130
    fi
    while ! [ -e "$dir/$when" ] && running "$pid"; do
      now="${EPOCHREALTIME//[!0-9]/}"
      [ $((now - launched)) -lt $(((server + slack) * 1000000)) ] || break
      sleep 0.1
    done
    if ! [ -e "$dir/$when" ]; then
      fail "$name: never got to \"$when\": $(cat "$dir/out")"
      end_session "$pid"
      wait "$pid" || true
      continue
    fi
    folders=("$dir/tmp"/tmp.*)
    if ! spoil "$scratch" "${folders[0]}" "$dir"; then fail "$name: scratch folder not $scratch"; fi
    signalled="${EPOCHREALTIME//[!0-9]/}"
    "${tell[@]}" 2>/dev/null || true
    while running "$pid"; do
      now="${EPOCHREALTIME//[!0-9]/}"
      [ $((now - signalled)) -lt $((slack * 1000000)) ] || break
      sleep 0.1
      if [ "$repeat" = repeated ]; then "${tell[@]}" 2>/dev/null || true; fi
    done
    holder="$(cat "$dir/holder" 2>/dev/null || true)"
    settle_run "$name" "$pid" "$signalled" "SIG$signal" "$holder"
    # No more signals: the holder goes, and is given the time to, so that
    # the clean-up at the end finds nothing of a run that passed.
    touch "$dir/released"
    released="${EPOCHREALTIME//[!0-9]/}"
    while session_processes "$pid" | grep -x "$holder" >/dev/null; do
      now="${EPOCHREALTIME//[!0-9]/}"
      [ $((now - released)) -lt $((slack * 1000000)) ] || break
      sleep 0.1
    done
    echo "$name: ended $elapsed s after SIG$signal, exit $status"
    if [ "$scratch" != kept ]; then
      if [ "$status" = 1 ]; then expected=1; fi
      if ! grep -qF 'with no table of what still runs' "$dir/out"; then
        fail "$name: does not say that it could not tell what still ran: $(cat "$dir/out")"
      fi
    fi
    if [ "$status" != "$expected" ]; then
      fail "$name: exit $status, not $expected: $(cat "$dir/out")"
    fi
    check_strays "$name" "$dir"
  done <<EOF
term_while_reading hooks hanging_reader TERM reading once kept
ctrl_c_while_reading hooks hanging_reader INT reading once kept
terms_until_it_ends plain real TERM started repeated kept
ctrl_cs_until_it_ends plain real INT started repeated kept
term_after_scratch_removed hooks hanging_reader TERM reading once removed
term_after_scratch_filled plain real TERM started once full
EOF
}

case "$group" in
refusal) refusal ;;
limit) limit "$3" "$4" "$5" ;;
signals) signals "$3" "$4" ;;
*)
  echo "usage: $0 refusal ROOT | limit ROOT SCREENSHOT CLOCK_STEP STRAY_SIGNALS | signals ROOT SCREENSHOT STRAY_SIGNALS" >&2
  exit 2
  ;;
esac
[ "$failures" = 0 ]
