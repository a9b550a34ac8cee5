#!/bin/sh
# Runs tornello-play on chained Ogg Vorbis files made with sox and oggenc:
# links of one format and of others, of one serial number and of two, and a
# file cut short in its second link. The tool must say which links the
# module plays and exit as the truth would have it: 0 when what is heard is
# the loop the tags ask for, 2 when the tagged loop runs on into links the
# module leaves out, 3 when the tags give no loop in what it plays.
# usage: check-chains.sh TORNELLO_PLAY WORK_DIR CASE
set -u
tool=$1
dir=$2/$3
mkdir -p "$dir"
. "$(dirname "$0")/expect.sh"

# link NAME RATE CHANNELS HZ SERIAL [COMMENT...]: one second of a tone,
# encoded as one logical stream with the given serial number.
link() {
  name=$1 rate=$2 channels=$3 hz=$4 serial=$5
  shift 5
  sox -q -r "$rate" -n -c "$channels" -b 16 "$dir/$name.wav" synth 1 sine "$hz" gain -6 || exit 1
  set -- $(for comment in "$@"; do printf -- '-c %s ' "$comment"; done)
  oggenc -Q -s "$serial" "$@" -o "$dir/$name.ogg" "$dir/$name.wav" || exit 1
}

# The first link: stereo at 44100 Hz, with a loop from its middle that runs
# on for a second, into the second link.
first() {
  link first 44100 2 330 1 LOOPSTART=22050 "LOOPLENGTH=${1:-44100}"
}

chain() {
  cat "$@" > "$dir/chain.ogg" || exit 1
}

case $3 in
  same_format)
    first; link second 44100 2 440 2
    chain "$dir/first.ogg" "$dir/second.ogg"
    run 0 --tags "$dir/chain.ogg"
    says ", serial 2, 44100 Hz, 2 ch: played, 44100 frames"
    says "loop:  frames 22050 to 66149"
    run 0 --ogg "$dir/chain.ogg" --out "$dir/heard.wav"
    says "seamless: every heard byte"
    ;;
  same_serial)
    first; link second 44100 2 440 1
    chain "$dir/first.ogg" "$dir/second.ogg"
    run 0 --tags "$dir/chain.ogg"
    says ", serial 1, 44100 Hz, 2 ch: played, 44100 frames"
    says "loop:  frames 22050 to 66149"
    run 0 --ogg "$dir/chain.ogg" --out "$dir/heard.wav"
    ;;
  other_rate)
    first; link second 22050 2 440 2
    chain "$dir/first.ogg" "$dir/second.ogg"
    run 0 --tags "$dir/chain.ogg"
    says ", serial 2, 22050 Hz, 2 ch: not played, another format than link 1"
    says "loop:  frames 22050 to 44099"
    says "the tagged loop runs on past frame 44100"
    run 2 --ogg "$dir/chain.ogg" --out "$dir/heard.wav"
    says "seamless: every heard byte"
    says "not as tagged"
    ;;
  other_channels)
    first; link second 44100 1 440 2
    chain "$dir/first.ogg" "$dir/second.ogg"
    run 2 --ogg "$dir/chain.ogg" --out "$dir/heard.wav"
    says "link 2 of the chained file is 44100 Hz, 1 ch where the first is 44100 Hz, 2 ch"
    says "not as tagged"
    ;;
  # The loop lies in the first link: what is heard is what the tags ask
  # for, whatever the links after it hold.
  other_channels_loop_inside)
    first 11025; link second 44100 6 440 2; link third 44100 1 550 3
    chain "$dir/first.ogg" "$dir/second.ogg" "$dir/third.ogg"
    run 0 --tags "$dir/chain.ogg"
    says ", serial 2, 44100 Hz, 6 ch: not played, another format than link 1"
    says ": not played, the sound ended before it"
    run 0 --ogg "$dir/chain.ogg" --out "$dir/heard.wav"
    ;;
  start_in_left_out_link)
    link first 44100 2 330 1 LOOPSTART=50000 LOOPLENGTH=10000; link second 8000 1 440 2
    chain "$dir/first.ogg" "$dir/second.ogg"
    run 3 --tags "$dir/chain.ogg"
    says "LOOPSTART=50000 lies past the sound"
    run 3 --ogg "$dir/chain.ogg" --out "$dir/heard.wav"
    ;;
  # Cut inside the second link's second header page.
  truncated)
    first; link second 44100 2 440 2
    head -c 158 "$dir/second.ogg" > "$dir/second-cut.ogg"
    chain "$dir/first.ogg" "$dir/second-cut.ogg"
    run 0 --tags "$dir/chain.ogg"
    says "link 2 of the chained file is no Vorbis stream that can be opened"
    run 2 --ogg "$dir/chain.ogg" --out "$dir/heard.wav"
    says "not as tagged"
    ;;
  *) echo "unknown case $3"; exit 1 ;;
esac
exit 0
