#!/usr/bin/env bash
# Scans the bundle with Ardour's VST 3 scanner, a host implementation written
# by other people: it loads the module, reads the factory and class info,
# creates and initializes the component and reads every bus. The scanner
# exits 0 even when a check fails, so its output and cache file are read.
# Usage: check-with-ardour-scanner.sh BUNDLE VERSION (the class info's, 1.2.3.0)
set -euo pipefail
bundle=$(realpath "$1")
version=$2
scanner=/usr/lib/ardour7/ardour-vst3-scanner
[ -x "$scanner" ] || { echo "missing $scanner: run scripts/setup.sh"; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
log="$home/scan.log"
if ! HOME="$home" LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 "$scanner" -v -f "$bundle" >"$log" 2>&1; then
  cat "$log"; echo "FAIL: the scanner failed or hung"; exit 1
fi
cat "$log"
grep -q "Found Plugin: vela.blocks" "$log" || { echo "FAIL: no 'Found Plugin:' line"; exit 1; }

shopt -s nullglob
caches=("$home"/.cache/ardour7/vst/*.v3i)
[ "${#caches[@]}" -eq 1 ] || { echo "FAIL: expected one cache file, found ${#caches[@]}"; exit 1; }
info=$(grep -o '<VST3Info [^>]*' "${caches[0]}")
echo "$info"
for want in 'name="vela.blocks"' 'vendor="tarnwick"' 'category="Instrument"' "version=\"$version\"" \
            'uid="D1F32582EF9449E9266290DC9ECCD67B"' 'n_inputs="0"' 'n_outputs="2"' \
            'n_midi_inputs="1"' 'n_midi_outputs="1"'; do
  grep -qF "$want" <<<"$info" || { echo "FAIL: cache lacks $want"; exit 1; }
done
echo "PASS: the independent scanner reads vela.blocks as an instrument with MIDI in and out"
