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

# Pairs of stereo music-like sources that keep their decoder's format
# through the conversion: Ogg Vorbis at 44100 and 48000 Hz, MP3 at 44100 Hz.
# One loop of 0.2 s and intros shorter than, as long as, longer than and
# more than three times the loop. The channels carry different sweeps, so
# that a byte out of place or a channel swapped shows.
sweep() { # rate seconds file low high
  sox -D -n -r "$1" -c 2 -b 16 "$3" synth "$2" sine "$4-$5" sine "$5-$4" gain -6
}
for kind in ogg44 ogg48 mp344; do
  case $kind in
    ogg44|mp344) rate=44100 ;;
    ogg48) rate=48000 ;;
  esac
  for part in loop:0.2:600:700 intro-shorter:0.1:300:500 intro-equal:0.2:350:650 \
              intro-longer:0.35:250:800 intro-long:0.7:200:900; do
    IFS=: read -r name seconds low high <<<"$part"
    sweep "$rate" "$seconds" "$tmp/$kind-$name.wav" "$low" "$high"
    if [ "$kind" = mp344 ]; then
      lame --quiet --noreplaygain -b 128 --resample 44.1 "$tmp/$kind-$name.wav" "$out/pair-$kind-$name.mp3"
    else
      oggenc --quiet --serial 3 --quality 0 -o "$out/pair-$kind-$name.ogg" "$tmp/$kind-$name.wav"
    fi
  done
done
