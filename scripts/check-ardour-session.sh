#!/usr/bin/env bash
# vela.blocks in a session of Ardour, a host written by other people (run
# headless through its Lua session tool): a session with the plug-in on a
# MIDI track, saved and loaded again, must send no controller of the
# plug-in's own. The same session with a bare track is the reference:
# Ardour's track itself sends a controller reset on every channel when the
# session closes. Ardour also lists the plug-in's settings as its input
# parameters (the hidden MIDI ones not), and two of them set before the save read back
# after the load. Ardour gets a JACK server of its own (dummy driver), since
# it loads any server it joins with ports and clients.
set -euo pipefail
bundle=$(realpath "$1")
scripts=$(realpath "$(dirname "$0")")
command -v ardour7-lua >/dev/null || { echo "FAIL: missing ardour7-lua: run scripts/setup.sh"; exit 1; }

home=$(mktemp -d)
monitor_pid=
jack_pid=
cleanup() {
  [ -n "$monitor_pid" ] && kill "$monitor_pid" 2>/dev/null || true
  [ -n "$jack_pid" ] && { kill "$jack_pid" 2>/dev/null; wait "$jack_pid" 2>/dev/null; } || true
  rm -rf "$home"
}
trap cleanup EXIT
# One name per build tree, as for the other private servers: JACK's table
# of server names is small. The test run goes on beside it and Ardour starts
# slowly on a busy machine: the server waits long for a client (-t, in ms)
# before it drops it, and runs without real-time scheduling (-r), which the
# dummy driver does not need and which lets a late cycle count as a failed
# client.
export JACK_DEFAULT_SERVER="vela-ardour-$(printf %s "$bundle" | cksum | cut -d' ' -f1)"
# JACK's table of servers is shared by the whole machine: when it is full
# ("Too many servers already active"), the start is tried again a little
# later, for a minute at most.
start_server() {
  [ -n "$jack_pid" ] && { kill "$jack_pid" 2>/dev/null; wait "$jack_pid" 2>/dev/null || true; }
  for _ in $(seq 12); do
    (trap '' PIPE; exec jackd -r -t 30000 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256) >"$home/jackd.log" 2>&1 &
    jack_pid=$!
    jack_wait -w -t 10 >/dev/null && return
    kill "$jack_pid" 2>/dev/null
    wait "$jack_pid" 2>/dev/null || true
    grep -q "Too many servers" "$home/jackd.log" || break
    sleep 5
  done
  cat "$home/jackd.log"
  echo "FAIL: jackd did not start"
  exit 1
}
mkdir -p "$home/.vst3"
ln -s "$bundle" "$home/.vst3/vela.blocks.vst3"
# Ardour finds VST 3 plug-ins through its scanner's cache.
HOME="$home" LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 /usr/lib/ardour7/ardour-vst3-scanner \
  -f "$home/.vst3/vela.blocks.vst3" >"$home/scan.log" 2>&1

# On a busy machine Ardour's own JACK client sometimes breaks: the server
# reads a garbled request from it ("CheckSize error" in the server's log)
# and drops it ("JACK HALTED"), or Ardour cannot call the server back and
# fails to start. Nothing of the plug-in's takes part in that (it happens
# to the bare track as well), so such a run is tried again with a fresh
# server, three runs at most; every other failure ends the test at once.
ardour_lost_jack() { grep -qE 'JACK HALTED|Cannot callback the server|CheckSize error' "$@" 2>/dev/null; }

# Creates, saves and reloads a session; what its track sent ends up in
# $1.log. Returns 2 when Ardour lost its server on the way.
run() {
  local name=$1 with_plugin=$2 client="vela-monitor-$$-$1"
  rm -rf "${home:?}/$name"
  HOME="$home" SESSION_DIR="$home/$name" MODE=create WITH_PLUGIN="$with_plugin" \
    timeout 60 ardour7-lua "$scripts/ardour-session.lua" >"$home/$name-create.log" 2>&1 || {
    ardour_lost_jack "$home/$name-create.log" "$home/jackd.log" && return 2
    cat "$home/$name-create.log" "$home/jackd.log"
    echo "FAIL: creating the session"
    exit 1
  }
  jack_midi_dump "$client" >"$home/$name.log" 2>&1 &
  monitor_pid=$!
  jack_wait -w -t 5 >/dev/null
  for _ in $(seq 50); do jack_lsp 2>/dev/null | grep -q "^$client:input" && break; sleep 0.1; done
  local loaded=0
  HOME="$home" SESSION_DIR="$home/$name" MODE=load MONITOR_PORT="$client:input" \
    timeout 60 ardour7-lua "$scripts/ardour-session.lua" >"$home/$name-load.log" 2>&1 || loaded=$?
  # The monitor prints what it heard a little after it heard it, and drops
  # what it has not printed when it ends: it ends once its log has stopped
  # growing for half a second (ten seconds at most).
  local size=-1 now
  for _ in $(seq 20); do
    now=$(stat -c %s "$home/$name.log")
    [ "$now" -gt 0 ] && [ "$now" = "$size" ] && break
    size=$now
    sleep 0.5
  done
  kill "$monitor_pid"
  wait "$monitor_pid" 2>/dev/null || true
  monitor_pid=
  if [ "$loaded" -ne 0 ]; then
    ardour_lost_jack "$home/$name-load.log" "$home/jackd.log" && return 2
    cat "$home/$name-load.log" "$home/jackd.log"
    echo "FAIL: loading the session"
    exit 1
  fi
  grep -q "^done" "$home/$name-load.log" || { cat "$home/$name-load.log"; echo "FAIL: the session did not run"; exit 1; }
}

# A monitor starved of time on a busy machine can also miss the few
# messages a session sends: a run whose monitor heard nothing at all from
# a track is tried again too (and never counts as a pass).
for attempt in 1 2 3; do
  start_server
  status=0
  run bare 0 || status=$?
  [ "$status" -eq 0 ] && { run plugin 1 || status=$?; }
  if [ "$status" -eq 0 ]; then
    [ -s "$home/bare.log" ] && [ -s "$home/plugin.log" ] && break
    why="the monitor heard nothing from a track (bare $(wc -l <"$home/bare.log"), plug-in $(wc -l <"$home/plugin.log") messages)"
  else
    why="Ardour lost its JACK server: $(grep -hm1 -E 'JACK HALTED|Cannot callback|CheckSize' \
      "$home"/*-create.log "$home"/*-load.log "$home/jackd.log" 2>/dev/null | head -1)"
  fi
  echo "run $attempt of 3 did not count: $why"
  [ "$attempt" -lt 3 ] || { cat "$home/jackd.log"; echo "FAIL: three runs in a row did not count"; exit 1; }
done
grep -q "vela.blocks" "$home/plugin/vela.ardour" || { echo "FAIL: the saved session lacks the plug-in"; exit 1; }
listed=$(grep -c "^parameter [0-9]*: " "$home/plugin-create.log" || true)
grep -q "^parameter 0: Scale$" "$home/plugin-create.log" && grep -q "^parameter 1: Transpose" "$home/plugin-create.log" &&
  [ "$listed" -eq 11 ] || { cat "$home/plugin-create.log"; echo "FAIL: Ardour does not list the 11 settings"; exit 1; }
grep -q "^scale 2.0* transpose 5.0*$" "$home/plugin-load.log" ||
  { cat "$home/plugin-load.log"; echo "FAIL: the parameters set before the save did not read back"; exit 1; }
echo "a bare track sent $(wc -l <"$home/bare.log") messages, the plug-in's track $(wc -l <"$home/plugin.log")"
# Ardour's track sends resets of its own (sustain off and all notes off on
# every channel) as the session starts and closes, on a busy machine once
# more or less depending on when the monitor joined: what counts is that
# the plug-in's track sends no message the bare track does not.
messages() { sed -E 's/^ *[0-9]+: //' "$1" | sort -u; }
extra=$(comm -13 <(messages "$home/bare.log") <(messages "$home/plugin.log"))
if [ -n "$extra" ]; then
  echo "FAIL: the track with vela.blocks sent MIDI that a bare track does not:"
  echo "$extra"
  exit 1
fi
echo "PASS: an Ardour session with vela.blocks, saved and reloaded, lists its $listed settings, keeps the two set and sends no controller of the plug-in's"
