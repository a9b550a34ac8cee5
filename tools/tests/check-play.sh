#!/bin/sh
# Auditions one intro and loop pair, or one loop-tagged Ogg Vorbis file,
# made with sox, through tornello-play and succeeds only when the tool finds
# every heard byte seamless.
# usage: check-play.sh TORNELLO_PLAY WORK_DIR CASE
set -u
tool=$1
dir=$2/$3
mkdir -p "$dir"
. "$(dirname "$0")/expect.sh"
extra=
# 0, or 4 where the tone's loop holds no whole number of its periods: the
# module plays it exactly, but the loop's own join clicks.
status=0
sources="--intro $dir/intro.wav --loop $dir/loop.wav"

# make NAME RATE CHANNELS SECONDS HZ: a 16-bit sine tone.
make() {
  sox -q -n -r "$2" -c "$3" -b 16 "$dir/$1.wav" synth "$4" sine "$5" gain -6 || exit 1
}

# make_ogg NAME RATE CHANNELS SECONDS HZ: the same tone in Ogg Vorbis, which
# keeps its decoder's format (stereo stays stereo) through the conversion.
make_ogg() {
  make "$1" "$2" "$3" "$4" "$5"
  oggenc -Q -o "$dir/$1.ogg" "$dir/$1.wav" || exit 1
  sources="--intro $dir/intro.ogg --loop $dir/loop.ogg"
}

# make_tagged RATE CHANNELS SECONDS LOOPSTART LOOPLENGTH: a rising tone in
# Ogg Vorbis with loop tags counted in frames.
make_tagged() {
  sox -q -n -r "$1" -c "$2" --comment "LOOPSTART=$4" --add-comment "LOOPLENGTH=$5" \
    "$dir/tagged.ogg" synth "$3" sine 200-800 gain -6 || exit 1
  sources="--ogg $dir/tagged.ogg"
}

case $3 in
  intro_longer)     make intro 44100 1 1.3 440; make loop 44100 1 0.8 660 ;;
  intro_shorter)    make intro 44100 1 0.2 300; make loop 44100 1 0.8 660 ;;
  # The intro outlasts many plays of the loop: the position wraps often
  # before the fill is done.
  intro_many_loops) make intro 44100 1 2.1 200; make loop 44100 1 0.2 660 ;;
  # A loop whose length is not a whole number of milliseconds (4454 frames,
  # 100.998 ms) under an intro of many plays: the fill must not drift.
  intro_drift)      make intro 44100 1 10 300; make loop 44100 1 4454s 660; status=4 ;;
  equal_lengths)    make intro 44100 1 0.6 440; make loop 44100 1 0.6 550 ;;
  # Sources in other formats, brought to 44100 Hz mono by the conversion.
  converted)        make intro 48000 2 0.9 500; make loop 22050 1 0.5 700 ;;
  # The loop count ends playback within the render.
  loop_count)       make intro 44100 1 1.0 440; make loop 44100 1 0.4 660
                    extra="--loops 4 --seconds 5" ;;
  # The shortest loop the fill follows in frames of 16 ms: two frames.
  shortest_loop)    make intro 44100 1 1.0 300; make loop 44100 1 0.032 600
                    extra="--seconds 1.5"; status=4 ;;
  # A loop shorter than that: the report says why it is not seamless.
  loop_too_short)   make intro 44100 1 1.0 300; make loop 44100 1 0.020 600
                    extra="--seconds 1.5" ;;
  # Stereo Ogg Vorbis at 48 kHz, played at 192 bytes a millisecond, with an
  # intro that outlasts several plays of the loop.
  ogg_pair_stereo)  make_ogg intro 48000 2 1.6 440; make_ogg loop 48000 2 0.4 660 ;;
  # Loop tags: an intro of 1 s and a loop of 0.75 s that ends before the file.
  ogg_tagged)       make_tagged 44100 1 2.0 44100 33075 ;;
  # A stereo 48 kHz file: the split halves are converted like any WAV.
  ogg_tagged_48k_stereo) make_tagged 48000 2 1.5 30000 24000; extra="--seconds 3"; status=4 ;;
  *) echo "unknown case $3"; exit 1 ;;
esac

if [ "$3" = loop_too_short ]; then
  # shellcheck disable=SC2086
  run 2 $sources --out "$dir/heard.wav" $extra
  says "cannot follow a loop that short"
  exit 0
fi
# shellcheck disable=SC2086
run "$status" $sources --out "$dir/heard.wav" $extra
matches "^seamless: every heard byte"
if [ "$status" = 4 ]; then says "the module plays it exactly, but the music itself clicks"; fi
if [ "$3" = loop_count ]; then says "playback ended by its loop count"; fi
exit 0
