# Sourced by the test and bench scripts: `start_private_jack PURPOSE` starts
# a JACK server on the dummy driver (48 kHz, 256 frames) under a name of its
# own, exports it as JACK_DEFAULT_SERVER, waits until it answers and stops it
# when the script exits, also on failure.
#
# The name stays the same for this checkout and purpose: JACK's table of
# server names is small, and a server that ends uncleanly holds its entry
# until one of the same name starts. SIGPIPE is ignored so that a client
# gone first cannot kill the server while it stops.
start_private_jack() {
  local purpose=$1
  export JACK_DEFAULT_SERVER="vela-$purpose-$(printf %s "$PWD" | cksum | cut -d' ' -f1)"
  mkdir -p build
  (trap '' PIPE; exec jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256) >"build/jackd-$purpose.log" 2>&1 &
  jack_pid=$!
  trap stop_private_jack EXIT
  jack_wait -w -t 10 >/dev/null
}

stop_private_jack() {
  kill "$jack_pid" 2>/dev/null || true
  wait "$jack_pid" 2>/dev/null || true
}
