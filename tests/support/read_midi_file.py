#!/usr/bin/env python3
"""Reads a Standard MIDI File with mido, an independent reader, and prints
what it found as one JSON object: the format, the ticks per beat, and each
track's messages with their absolute ticks. A file mido refuses prints
{"error": ...} and exits 1."""
import json
import sys

import mido


def main():
    try:
        midi = mido.MidiFile(sys.argv[1])
    except Exception as e:  # noqa: BLE001 - any refusal is the answer
        print(json.dumps({"error": str(e)}))
        return 1
    tracks = []
    for track in midi.tracks:
        tick = 0
        messages = []
        for message in track:
            tick += message.time
            entry = message.dict()
            entry["tick"] = tick
            entry.pop("time", None)
            messages.append(entry)
        tracks.append(messages)
    print(json.dumps({"type": midi.type, "ticks_per_beat": midi.ticks_per_beat, "tracks": tracks}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
