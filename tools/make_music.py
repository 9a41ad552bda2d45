#!/usr/bin/env python3
"""Turns a text score into a looping OGG: writes a MIDI file, renders it with
fluidsynth and a General MIDI sound font, trims it to the loop length with sox.

    make_music.py --score menu.score --out menu.ogg --soundfont FluidR3_GM.sf2

Score format (one statement a line, '#' starts a comment):
    tempo 100                       beats per minute
    length 16                       loop length in beats (the OGG is cut there)
    track <name> program <0-127> [channel <0-15>] [velocity <1-127>]
        notes on the following lines, separated by spaces:
        C4:1      a note (C D E F G A B, optional # or b, octave; C4 is MIDI 60) for 1 beat
        C4+E4+G4:2  a chord for 2 beats
        n36:0.5   a raw MIDI note number (drums on channel 9)
        r:1       a rest
Each track starts at beat 0. Channel defaults to the track's position (skipping 9).
Standard library only; the output depends only on the score.
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile

PPQ = 480
NOTE_BASE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


class ScoreError(Exception):
    pass


def parse_pitch(tok):
    if tok.startswith("n"):
        n = int(tok[1:])
    else:
        letter = tok[0].upper()
        if letter not in NOTE_BASE:
            raise ScoreError(f"\"{tok}\" is not a note name")
        rest = tok[1:]
        shift = 0
        if rest[:1] == "#":
            shift, rest = 1, rest[1:]
        elif rest[:1] == "b":
            shift, rest = -1, rest[1:]
        n = 12 * (int(rest) + 1) + NOTE_BASE[letter] + shift
    if not 0 <= n <= 127:
        raise ScoreError(f"note \"{tok}\" is outside MIDI's 0-127")
    return n


def parse_score(text, where):
    tempo, length, tracks = 120.0, None, []
    for lineno, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        words = line.split()
        try:
            if words[0] == "tempo":
                tempo = float(words[1])
                if tempo <= 0:
                    raise ScoreError("tempo must be above 0")
            elif words[0] == "length":
                length = float(words[1])
            elif words[0] == "track":
                opts = dict(zip(words[2::2], words[3::2]))
                unknown = set(opts) - {"program", "channel", "velocity"}
                if unknown:
                    raise ScoreError(f"unknown track option {sorted(unknown)[0]}")
                channel = int(opts.get("channel", -1))
                program = int(opts.get("program", 0))
                velocity = int(opts.get("velocity", 96))
                if not (0 <= program <= 127 and 1 <= velocity <= 127 and -1 <= channel <= 15):
                    raise ScoreError("program 0-127, velocity 1-127, channel 0-15 expected")
                tracks.append({"name": words[1], "program": program, "channel": channel,
                               "velocity": velocity, "events": [], "beat": 0.0})
            else:
                if not tracks:
                    raise ScoreError("notes before the first track")
                t = tracks[-1]
                for tok in words:
                    if ":" not in tok:
                        raise ScoreError(f"\"{tok}\" needs a duration (NOTE:beats)")
                    pitch, dur = tok.split(":", 1)
                    beats = float(dur)
                    if beats <= 0:
                        raise ScoreError(f"\"{tok}\": duration must be above 0")
                    if pitch != "r":
                        for p in pitch.split("+"):
                            t["events"].append((t["beat"], beats, parse_pitch(p)))
                    t["beat"] += beats
        except (ScoreError, ValueError, IndexError) as e:
            raise ScoreError(f"{where}:{lineno}: {e}")
    if not tracks:
        raise ScoreError(f"{where}: no tracks")
    if length is None:
        length = max(t["beat"] for t in tracks)
    next_channel = 0
    for t in tracks:
        if t["channel"] < 0:
            if next_channel == 9:
                next_channel += 1
            t["channel"] = next_channel
            next_channel += 1
    return tempo, length, tracks


def varlen(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.append(0x80 | (v & 0x7F))
        v >>= 7
    return bytes(reversed(out))


def track_chunk(events):
    """events: (tick, order, bytes); order puts note-offs before note-ons at one tick."""
    body = bytearray()
    last = 0
    for tick, _, data in sorted(events, key=lambda e: (e[0], e[1], e[2])):
        body += varlen(tick - last) + data
        last = tick
    body += b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def write_midi(tempo, tracks):
    us_per_beat = int(round(60_000_000 / tempo))
    chunks = [track_chunk([(0, 0, b"\xff\x51\x03" + us_per_beat.to_bytes(3, "big"))])]
    for t in tracks:
        ch = t["channel"]
        ev = [(0, 0, bytes([0xC0 | ch, t["program"]]))]
        for beat, beats, pitch in t["events"]:
            on = int(round(beat * PPQ))
            off = int(round((beat + beats) * PPQ)) - 1
            ev.append((on, 2, bytes([0x90 | ch, pitch, t["velocity"]])))
            ev.append((max(off, on), 1, bytes([0x80 | ch, pitch, 0])))
        chunks.append(track_chunk(ev))
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(chunks), PPQ)
    return header + b"".join(chunks)


def run(cmd):
    res = subprocess.run(cmd, capture_output=True)
    if res.returncode != 0:
        sys.stderr.write(f"make_music: {' '.join(cmd)} failed:\n{res.stderr.decode(errors='replace')}")
        sys.exit(1)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--score", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--soundfont", required=True)
    ap.add_argument("--fluidsynth", default="fluidsynth")
    ap.add_argument("--sox", default="sox")
    ap.add_argument("--midi-out", help="also keep the MIDI file here")
    args = ap.parse_args()
    with open(args.score, encoding="utf-8") as f:
        text = f.read()
    try:
        tempo, length, tracks = parse_score(text, args.score)
    except ScoreError as e:
        sys.stderr.write(f"make_music: {e}\n")
        sys.exit(1)
    midi = write_midi(tempo, tracks)
    seconds = length * 60.0 / tempo
    with tempfile.TemporaryDirectory() as tmp:
        mid = os.path.join(tmp, "score.mid")
        wav = os.path.join(tmp, "score.wav")
        with open(mid, "wb") as f:
            f.write(midi)
        if args.midi_out:
            with open(args.midi_out, "wb") as f:
                f.write(midi)
        run([args.fluidsynth, "-ni", "-g", "1.0", "-r", "48000", args.soundfont, mid, "-F", wav])
        # -R: repeatable output (sox otherwise seeds its dither and the OGG serial by time).
        run([args.sox, "-R", wav, "-C", "4", args.out, "trim", "0", f"{seconds:.6f}"])


if __name__ == "__main__":
    main()
