#!/usr/bin/env bash
# The main job: shows the module at work in the simulated host, natively.
# First a tour of what the module tells the host, then two auditions: a
# short intro and loop made with sox, played through the module as a game
# would play them, what a listener hears written to build/demo/heard.wav,
# and the seam checked byte for byte; then the same from one loop-tagged Ogg
# Vorbis file. Last, the product that the win32 build made.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tools="$here/build/native/tools"
demo="$here/build/demo"

echo
"$tools/tornello-tour"
echo

mkdir -p "$demo"
# An intro of 1.5 s (a rising chord) and a loop of 0.75 s (a pulsing tone);
# the loop is shorter than the intro, so the fill streams the rest of the
# intro and then the loop into the sample while it plays.
sox -q -n -r 44100 -c 1 -b 16 "$demo/intro.wav" synth 1.5 sine 220-440 sine 330-660 \
  remix - gain -6 fade 0.05 0
sox -q -n -r 44100 -c 1 -b 16 "$demo/loop.wav" synth 0.75 sine 440 tremolo 8 60 gain -6
echo "Audition: intro $demo/intro.wav (1.5 s), loop $demo/loop.wav (0.75 s)"
# The report is the show: a render that is not seamless says where it
# breaks, and the demo goes on.
"$tools/tornello-play" --intro "$demo/intro.wav" --loop "$demo/loop.wav" \
  --out "$demo/heard.wav" --seconds 4 || echo "(tornello-play exited with status $?)"
echo

# The same from one Ogg Vorbis file whose comment tags mark the loop: 1 s of
# intro, then a loop of 22000 frames, counted in frames. The music is a
# steady chord whose loop length is 50 frames short of a whole number of its
# periods, as a loop cut by ear often is: the report says what the module
# makes of the tags, scores each join (the loop's own join clicks), draws
# the joins and suggests the loop length that joins cleanly. (`tornello-play
# --tags` explains the tags at length; the README shows it.)
sox -q -n -r 44100 -c 1 --comment "LOOPSTART=44100" --add-comment "LOOPLENGTH=22000" \
  "$demo/tagged.ogg" synth 2 sine 220 sine 330 remix 1,2 gain -6
echo "Audition: $demo/tagged.ogg (LOOPSTART=44100, LOOPLENGTH=22000)"
"$tools/tornello-play" --ogg "$demo/tagged.ogg" --out "$demo/heard-ogg.wav" --seconds 3 \
  --picture "$demo/seam.png" --suggest || echo "(tornello-play exited with status $?)"
echo

echo "Product: $here/build/win32/Tornello.mfx ($(stat -c %s "$here/build/win32/Tornello.mfx") bytes)"
