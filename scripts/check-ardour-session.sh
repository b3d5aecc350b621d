#!/usr/bin/env bash
# vela.blocks in a session of Ardour, a host written by other people (run
# headless through its Lua session tool): a session with the plug-in on a
# MIDI track, saved and loaded again, must send no controller of the
# plug-in's own. The same session with a bare track is the reference:
# Ardour's track itself sends a controller reset on every channel when the
# session closes. Ardour gets a JACK server of its own (dummy driver), since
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
(trap '' PIPE; exec jackd -r -t 30000 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256) >"$home/jackd.log" 2>&1 &
jack_pid=$!
jack_wait -w -t 10 >/dev/null || { cat "$home/jackd.log"; echo "FAIL: jackd did not start"; exit 1; }
mkdir -p "$home/.vst3"
ln -s "$bundle" "$home/.vst3/vela.blocks.vst3"
# Ardour finds VST 3 plug-ins through its scanner's cache.
HOME="$home" LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 /usr/lib/ardour7/ardour-vst3-scanner \
  -f "$home/.vst3/vela.blocks.vst3" >"$home/scan.log" 2>&1

# Creates, saves and reloads a session; what its track sent ends up in $1.log.
run() {
  local name=$1 with_plugin=$2 client="vela-monitor-$$-$1"
  HOME="$home" SESSION_DIR="$home/$name" MODE=create WITH_PLUGIN="$with_plugin" \
    timeout 60 ardour7-lua "$scripts/ardour-session.lua" >"$home/$name-create.log" 2>&1 ||
    { cat "$home/$name-create.log" "$home/jackd.log"; echo "FAIL: creating the session"; exit 1; }
  jack_midi_dump "$client" >"$home/$name.log" 2>&1 &
  monitor_pid=$!
  jack_wait -w -t 5 >/dev/null
  for _ in $(seq 50); do jack_lsp 2>/dev/null | grep -q "^$client:input" && break; sleep 0.1; done
  HOME="$home" SESSION_DIR="$home/$name" MODE=load MONITOR_PORT="$client:input" \
    timeout 60 ardour7-lua "$scripts/ardour-session.lua" >"$home/$name-load.log" 2>&1 ||
    { cat "$home/$name-load.log" "$home/jackd.log"; echo "FAIL: loading the session"; exit 1; }
  grep -q "^done" "$home/$name-load.log" || { cat "$home/$name-load.log"; echo "FAIL: the session did not run"; exit 1; }
  kill "$monitor_pid"
  wait "$monitor_pid" 2>/dev/null || true
  monitor_pid=
}

run bare 0
run plugin 1
grep -q "vela.blocks" "$home/plugin/vela.ardour" || { echo "FAIL: the saved session lacks the plug-in"; exit 1; }
echo "a bare track sent $(wc -l <"$home/bare.log") messages, the plug-in's track $(wc -l <"$home/plugin.log")"
if ! diff <(sort "$home/bare.log") <(sort "$home/plugin.log"); then
  echo "FAIL: the track with vela.blocks sent more (or other) MIDI than a bare track"
  exit 1
fi
echo "PASS: an Ardour session with vela.blocks, saved and reloaded, sends no controller of the plug-in's"
