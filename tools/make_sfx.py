#!/usr/bin/env python3
"""Synthesises a sound effect with sox from a text recipe and writes an OGG.

    make_sfx.py --recipe hit.sfx --out hit.ogg

A recipe is sox's effect chain applied to silence (sox -n): every non-comment line
is one layer, and the layers are mixed. Example layer:
    synth 0.12 sine 900-300 fade 0 0.12 0.1 gain -6
Each layer is rendered mono at 48 kHz; the mix is normalised to -1 dB so recipes
need not balance their levels by hand. Repeatable mode (-R) makes noise sources and
the OGG stream identical on every build.
"""
import argparse
import os
import shlex
import subprocess
import sys
import tempfile


def run(cmd):
    res = subprocess.run(cmd, capture_output=True)
    if res.returncode != 0:
        sys.stderr.write(f"make_sfx: {' '.join(cmd)} failed:\n{res.stderr.decode(errors='replace')}")
        sys.exit(1)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--recipe", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--sox", default="sox")
    args = ap.parse_args()
    with open(args.recipe, encoding="utf-8") as f:
        layers = []
        for lineno, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            words = shlex.split(line)
            if words[0] != "synth":
                sys.stderr.write(f"make_sfx: {args.recipe}:{lineno}: a layer starts with synth\n")
                sys.exit(1)
            layers.append(words)
    if not layers:
        sys.stderr.write(f"make_sfx: {args.recipe}: no layers\n")
        sys.exit(1)
    with tempfile.TemporaryDirectory() as tmp:
        wavs = []
        for i, words in enumerate(layers):
            wav = os.path.join(tmp, f"layer{i}.wav")
            run([args.sox, "-R", "-n", "-r", "48000", "-c", "1", "-b", "16", wav] + words)
            wavs.append(wav)
        mix = ["-m"] + wavs if len(wavs) > 1 else wavs
        run([args.sox, "-R"] + mix + ["-C", "3", args.out, "norm", "-1"])


if __name__ == "__main__":
    main()
