#!/bin/sh
# Makes DIR/track.wav and DIR/track.ogg with sox and oggenc: an intro of two
# bars, then a loop of four bars played three times (chords over a kick on
# every beat, 120 bpm, 2 s a bar); 28 s at 44100 Hz, stereo. The loop starts
# at frame 176400 (4 s) and lasts 352800 frames (8 s).
# usage: make-bars-track.sh DIR
set -eu
dir=$1
sox -q -r 44100 -n -c 1 -b 16 "$dir/kick.wav" synth 4410s sine 160-50 fade 0 4410s 4000s \
  gain -4 pad 0 17640s
sox -q "$dir/kick.wav" "$dir/kick.wav" "$dir/kick.wav" "$dir/kick.wav" "$dir/beat.wav"
for chord in "A 220 277.18 329.63" "B 246.94 311.13 369.99" "C 261.63 329.63 392" \
             "D 293.66 369.99 440" "E 196 246.94 293.66" "F 349.23 440 523.25"; do
  set -- $chord
  sox -q -r 44100 -n -c 1 -b 16 "$dir/chord.wav" synth 88200s sine "$2" sine "$3" sine "$4" \
    remix 1,2,3 gain -14
  sox -q -m "$dir/chord.wav" "$dir/beat.wav" -c 2 "$dir/bar-$1.wav"
done
loop="$dir/bar-C.wav $dir/bar-D.wav $dir/bar-E.wav $dir/bar-F.wav"
# shellcheck disable=SC2086
sox -q "$dir/bar-A.wav" "$dir/bar-B.wav" $loop $loop $loop "$dir/track.wav"
oggenc -Q -q 5 -c TITLE=Bars -o "$dir/track.ogg" "$dir/track.wav"
