#!/bin/sh
# Input that would make tornello-play render or decode without end must be
# refused within seconds, with status 1 and a message that says why.
# usage: check-bounds.sh TORNELLO_PLAY WORK_DIR CASE
set -u
tool=$1
dir=$2/$3
mkdir -p "$dir"
# Refused within a minute, or not at all.
runner="timeout 60"
. "$(dirname "$0")/expect.sh"

# make NAME SECONDS HZ: a 16-bit 44.1 kHz mono sine tone.
make() {
  sox -q -n -r 44100 -c 1 -b 16 "$dir/$1.wav" synth "$2" sine "$3" gain -6 || exit 1
}

case $3 in
  # Two thousand million plays of a 1.4 s merged sample.
  loops_past_limit)
    make intro 1.0 300; make loop 0.4 600
    args="--intro $dir/intro.wav --loop $dir/loop.wav --out $dir/heard.wav --loops 2000000000"
    reason="would render .* a render lasts at most 3600 s" ;;
  # 8000 bytes of PCM whose header says 1 Hz: 66 minutes once resampled.
  source_at_one_hertz)
    sox -q -n -r 8000 -c 1 -b 16 "$dir/intro.wav" synth 0.5 sine 300 || exit 1
    # The rate and the byte rate of the plain 44-byte header: 1 Hz, 2 B/s.
    printf '\001\000\000\000\002\000\000\000' |
      dd of="$dir/intro.wav" bs=1 seek=24 conv=notrunc 2>/dev/null || exit 1
    make loop 0.4 600
    args="--intro $dir/intro.wav --loop $dir/loop.wav --out $dir/heard.wav"
    reason="intro.wav lasts 4000 s as its decoder reads it; a source may last at most 3600 s" ;;
  out_is_directory)
    make intro 1.0 300; make loop 0.4 600
    args="--intro $dir/intro.wav --loop $dir/loop.wav --out $dir"
    reason="it is a directory" ;;
  *) echo "unknown case $3"; exit 1 ;;
esac

# shellcheck disable=SC2086
run 1 $args
matches "$reason"
