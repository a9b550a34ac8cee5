#!/usr/bin/env bash
# Makes the small sound files that the scenario tests embed in both test
# builds (tests/fixtures/): an Ogg Vorbis and an MP3 file of a short sine
# tone. They are committed; run this again only to change them. Needs sox,
# oggenc (vorbis-tools) and lame, which scripts/setup.sh installs.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/tests/fixtures"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

# 0.2 s of a 441 Hz sine at half scale, without dither so that the source
# is the same on every run.
tone() { # channels rate file
  sox -D -n -r "$2" -c "$1" -b 16 "$3" synth 0.2 sine 441 gain -6
}

# Ogg Vorbis, stereo at 22050 Hz; a fixed stream serial number keeps the
# bytes the same on every run.
tone 2 22050 "$tmp/stereo-22050.wav"
oggenc --quiet --serial 1 --quality 0 -o "$out/tone-stereo-22050.ogg" "$tmp/stereo-22050.wav"

# MP3 (MPEG-2 layer III), mono at 22050 Hz, without an ID3 tag: the file
# begins with a frame's sync byte 0xFF.
tone 1 22050 "$tmp/mono-22050.wav"
lame --quiet --noreplaygain -m m -b 32 "$tmp/mono-22050.wav" "$out/tone-mono-22050.mp3"

# Ogg Vorbis, mono at 44100 Hz, 0.3 s, with loop tags: the intro is the
# first 4410 frames and the loop the next 4410; the last 4410 frames belong
# to neither.
sox -D -n -r 44100 -c 1 -b 16 "$tmp/mono-44100.wav" synth 0.3 sine 441 gain -6
oggenc --quiet --serial 2 --quality 0 -c "LOOPSTART=4410" -c "LOOPLENGTH=4410" \
  -o "$out/tone-tagged-44100.ogg" "$tmp/mono-44100.wav"
