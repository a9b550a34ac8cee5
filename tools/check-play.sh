#!/bin/sh
# Auditions one intro and loop pair, made with sox, through tornello-play
# and succeeds only when the tool finds every heard byte seamless.
# usage: check-play.sh TORNELLO_PLAY WORK_DIR CASE
set -u
tool=$1
dir=$2/$3
mkdir -p "$dir"
extra=

# make NAME RATE CHANNELS SECONDS HZ: a 16-bit sine tone.
make() {
  sox -q -n -r "$2" -c "$3" -b 16 "$dir/$1.wav" synth "$4" sine "$5" gain -6 || exit 1
}

case $3 in
  intro_longer)     make intro 44100 1 1.3 440; make loop 44100 1 0.8 660 ;;
  intro_shorter)    make intro 44100 1 0.2 300; make loop 44100 1 0.8 660 ;;
  # The intro outlasts many plays of the loop: the position wraps often
  # before the fill is done.
  intro_many_loops) make intro 44100 1 2.1 200; make loop 44100 1 0.2 660 ;;
  equal_lengths)    make intro 44100 1 0.6 440; make loop 44100 1 0.6 550 ;;
  # Sources in other formats, brought to 44100 Hz mono by the conversion.
  converted)        make intro 48000 2 0.9 500; make loop 22050 1 0.5 700 ;;
  # The loop count ends playback within the render.
  loop_count)       make intro 44100 1 1.0 440; make loop 44100 1 0.4 660
                    extra="--loops 4 --seconds 5" ;;
  *) echo "unknown case $3"; exit 1 ;;
esac

# shellcheck disable=SC2086
output=$("$tool" --intro "$dir/intro.wav" --loop "$dir/loop.wav" --out "$dir/heard.wav" $extra 2>&1)
rc=$?
echo "$output"
if [ "$rc" -ne 0 ]; then
  echo "tornello-play exited with $rc"
  exit 1
fi
echo "$output" | grep -q "^seamless: every heard byte" || { echo "not reported seamless"; exit 1; }
if [ "$3" = loop_count ]; then
  echo "$output" | grep -q "playback ended by its loop count" || { echo "playback did not end"; exit 1; }
fi
exit 0
