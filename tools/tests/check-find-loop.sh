#!/bin/sh
# Runs tornello-play --find-loop end to end on tracks made with sox and
# encoded with oggenc: an intro of two bars, then a loop of four bars played
# three times (chords over a kick on every beat, 120 bpm, 2 s a bar), must
# give the loop's start and length; noise must give none; the best loop
# written into a copy must read back through --tags and play seamlessly.
# usage: check-find-loop.sh TORNELLO_PLAY WORK_DIR CASE
set -u
tool=$1
dir=$2/$3
mkdir -p "$dir"
. "$(dirname "$0")/expect.sh"

# The track (tools/make-bars-track.sh): bars A B, then C D E F three times;
# 28 s at 44100 Hz, stereo. The loop starts at frame 176400 (4 s) and lasts
# 352800 frames (8 s).
intro_frames=176400
loop_frames=352800
track() {
  "$(dirname "$0")/make-bars-track.sh" "$dir" || exit 1
}

# found_loop FILE SLACK [EARLY]: the best loop's length is the loop's to two
# frames, and it starts where the repetition starts, no more than EARLY
# frames early (2 unless given: where the intro's last frames equal the
# loop's last ones, those repeat too) nor more than SLACK frames late (where
# a lossy codec blurs an attack the search finds the start no closer).
found_loop() {
  early=${3:-2}
  tags=$(echo "$output" | grep -m1 "tags: LOOPSTART=") || { echo "FAILED: no tags printed"; exit 1; }
  start=$(echo "$tags" | sed 's/.*LOOPSTART=\([0-9]*\).*/\1/')
  length=$(echo "$tags" | sed 's/.*LOOPLENGTH=\([0-9]*\).*/\1/')
  if [ "$start" -lt $((intro_frames - early)) ] || [ "$start" -gt $((intro_frames + $2)) ]; then
    echo "FAILED: $1: loop start $start, expected $intro_frames (-$early, +$2)"; exit 1
  fi
  if [ "$length" -lt $((loop_frames - 2)) ] || [ "$length" -gt $((loop_frames + 2)) ]; then
    echo "FAILED: $1: loop length $length, expected $loop_frames (+-2)"; exit 1
  fi
}

case $3 in
  # The same loop found in the WAV file exactly and through Ogg Vorbis.
  found)
    track
    for file_slack in "track.wav 2" "track.ogg 1024"; do
      set -- $file_slack
      run 0 --find-loop "$dir/$1"
      says "loops found, best first:"
      says "  1. start "
      says "loop -> loop: score"
      says "intro -> loop: score"
      says "start on the beat, end on the beat"
      says "of the track"
      found_loop "$1" "$2"
    done
    # A 28 s track is long enough to show the search's progress.
    grep -qF "searching: 100% (waveform)" "$dir/stderr" || { echo "FAILED: no progress"; exit 1; }
    ;;
  # A loop whose own bars come back inside it (D C F E D E), at 48 kHz,
  # with a tremolo on the chords and hi-hats over the kick: lags of a few
  # bars sound alike for a while, and must not crowd out the loop itself.
  inner_repeats)
    for chord in "A 220 277 330" "B 196 247 294" "C 175 220 262" "D 165 208 247" \
                 "E 147 185 220" "F 131 165 196"; do
      set -- $chord
      sox -q -n -r 48000 -c 1 -b 16 "$dir/chord.wav" synth 2 sine "$2" sine "$3" sine "$4" \
        remix 1,2,3 tremolo 2 30 gain -10 || exit 1
      sox -q -n -r 48000 -c 1 -b 16 "$dir/kick.wav" synth 0.5 sine 60-40 fade 0 0.5 0.45 \
        gain -6 repeat 3 || exit 1
      sox -q -R -n -r 48000 -c 1 -b 16 "$dir/hat.wav" synth 0.25 whitenoise highpass 7000 \
        fade 0 0.25 0.2 gain -24 repeat 7 || exit 1
      sox -q -m "$dir/chord.wav" "$dir/kick.wav" "$dir/hat.wav" -c 2 "$dir/bar-$1.wav" || exit 1
    done
    loop="$dir/bar-D.wav $dir/bar-C.wav $dir/bar-F.wav $dir/bar-E.wav $dir/bar-D.wav $dir/bar-E.wav"
    # shellcheck disable=SC2086
    sox -q "$dir/bar-B.wav" "$dir/bar-A.wav" $loop $loop $loop "$dir/inner.wav" || exit 1
    intro_frames=192000
    loop_frames=576000
    run 0 --find-loop "$dir/inner.wav"
    # Bars A and E both fade out to their last frames: a few repeat early.
    found_loop inner.wav 2 10
    ;;
  # Noise never repeats: no loop, status 3, and a sentence that says so.
  noise)
    sox -R -q -r 44100 -n -c 2 -b 16 "$dir/noise.wav" synth 25 whitenoise gain -6 || exit 1
    oggenc -Q -q 5 -o "$dir/noise.ogg" "$dir/noise.wav" || exit 1
    run 3 --find-loop "$dir/noise.ogg"
    says "no loop found: nowhere does the music go on repeating itself"
    run 3 --find-loop "$dir/noise.ogg" --write-tags "$dir/x.ogg" --out "$dir/heard.wav"
    says "nothing written: no loop was found to write"
    [ ! -e "$dir/x.ogg" ] || { echo "FAILED: a copy was written without a loop"; exit 1; }
    ;;
  # The candidates as JSON, a loop each with its tags and joins.
  json)
    track
    run 0 --json --find-loop "$dir/track.ogg"
    echo "$output" | python3 -m json.tool >/dev/null || { echo "FAILED: no JSON"; exit 1; }
    echo "$output" | python3 -c '
import json, sys
search = json.load(sys.stdin)["loopSearch"]
best = search["candidates"][0]
assert abs(best["length"] - 352800) <= 2, best["length"]
assert best["tags"] == "LOOPSTART=%d LOOPLENGTH=%d" % (best["start"], best["length"])
assert best["loopJoin"]["verdict"] and best["introJoin"]["verdict"]
assert best["startOnBeat"] and best["endOnBeat"] and 0.8 < best["coverage"] <= 1
' || { echo "FAILED: the JSON lacks the candidates"; exit 1; }
    ;;
  # The best loop written into a copy, which plays seamlessly and reads
  # back through --tags with its other comments; refused for a WAV file and
  # over the input.
  write_tags)
    track
    run 0 --find-loop "$dir/track.ogg" --out "$dir/heard.wav" --write-tags "$dir/tagged.ogg" \
      --picture "$dir/seam.png"
    found_loop track.ogg 1024
    says "wrote $dir/tagged.ogg: LOOPSTART=$start LOOPLENGTH=$length; the 1 other comment kept"
    says "seamless: every heard byte is the intro once, then the loop"
    says "picture of the joins: $dir/seam.png"
    run 0 --tags "$dir/tagged.ogg"
    says "LOOPSTART=$start"
    says "LOOPLENGTH=$length"
    says "TITLE=Bars"
    run 1 --find-loop "$dir/track.wav" --write-tags "$dir/x.ogg" --out "$dir/heard.wav"
    says "cannot write loop tags into $dir/track.wav: it is a WAV file"
    run 1 --find-loop "$dir/track.ogg" --write-tags "$dir/track.ogg" --out "$dir/heard.wav"
    says "will not write the tagged copy over its input"
    run 1 --find-loop "$dir/track.ogg" --write-tags "$dir/x.ogg" --out "$dir/track.ogg"
    says "will not write over the input: --out names $dir/track.ogg"
    [ ! -e "$dir/x.ogg" ] || { echo "FAILED: a refused copy was written"; exit 1; }
    ;;
  # A folder of tracks: a line each, best loop and verdict, the copies
  # written into a folder, progress on standard error; a track that fails
  # is told on its line while the others go on; bad paths fail at once.
  batch)
    track
    rm -rf "$dir/music" "$dir/copies" "$dir/empty"
    mkdir -p "$dir/music" "$dir/copies" "$dir/empty"
    cp "$dir/track.ogg" "$dir/music/track.ogg"
    sox -R -q -r 44100 -n -c 2 -b 16 "$dir/noise.wav" synth 10 whitenoise gain -6 || exit 1
    oggenc -Q -q 5 -o "$dir/music/noise.ogg" "$dir/noise.wav" || exit 1
    run 3 --find-loop "$dir/music" --write-tags "$dir/copies"
    says "$dir/music/noise.ogg: no loop found; "
    matches "^$dir/music/track.ogg: clean: LOOPSTART=[0-9]+ LOOPLENGTH=[0-9]+ .*loop -> loop clean .* -> $dir/copies/track.ogg; [0-9.]+ s$"
    says "2 tracks in "
    says "a clean loop in 1, a loop that may click in 0, that clicks in 0, no loop in 1, failed 0"
    says "[1/2] noise.ogg"
    says "[2/2] track.ogg: 100% (waveform)"
    output="tags: $(echo "$output" | grep -o "LOOPSTART=[0-9]* LOOPLENGTH=[0-9]*")"
    found_loop track.ogg 1024
    [ ! -e "$dir/copies/noise.ogg" ] || { echo "FAILED: a copy of a track without a loop"; exit 1; }
    run 0 --tags "$dir/copies/track.ogg"
    says "LOOPSTART=$start"
    # Files named one by one, and as JSON.
    run 0 --json --find-loop "$dir/track.wav" "$dir/music/track.ogg"
    echo "$output" | python3 -c '
import json, sys
report = json.load(sys.stdin)
assert [t["file"].rsplit("/", 1)[1] for t in report["tracks"]] == ["track.wav", "track.ogg"]
assert all(t["verdict"] == "clean" and t["loopSearch"]["candidates"] for t in report["tracks"])
assert report["summary"]["clean"] == 2 and report["summary"]["tracks"] == 2
' || { echo "FAILED: the JSON lacks the tracks"; exit 1; }
    # A file that is no sound fails on its line; the others still go on.
    echo "not a sound" > "$dir/music/broken.ogg"
    run 1 --find-loop "$dir/music"
    matches "^$dir/music/broken.ogg: failed: .+"
    says "$dir/music/track.ogg: clean: "
    says "3 tracks in "
    # A copy that cannot be written: WAV carries no loop tags.
    run 1 --find-loop "$dir/track.wav" "$dir/music/track.ogg" --write-tags "$dir/copies"
    says "$dir/track.wav: clean: "
    says "no copy: cannot write loop tags into $dir/track.wav"
    says "1 copy not written"
    # Bad input fails before any search.
    run 1 --find-loop "$dir/music" "$dir/no-such.ogg"
    says "no such file or folder: $dir/no-such.ogg"
    run 1 --find-loop "$dir/empty" "$dir/track.ogg"
    says "the folder $dir/empty holds no .ogg, .wav or .mp3 file"
    run 1 --find-loop "$dir/music" --write-tags "$dir/no-such"
    says "--write-tags $dir/no-such: no such folder (make it first)"
    # A folder that takes no file, even from root.
    run 1 --find-loop "$dir/music" --write-tags /proc/self
    says "--write-tags /proc/self: the folder cannot be written to"
    run 1 --find-loop "$dir/music" --write-tags "$dir/track.wav"
    says "names a file: with several tracks it names the folder"
    run 1 --find-loop "$dir/music" --write-tags "$dir/music"
    says "its copy would replace it; name another folder"
    run 1 --find-loop "$dir/track.ogg" "$dir/music/track.ogg" --write-tags "$dir/copies"
    says "would both be copied to $dir/copies/track.ogg"
    run 1 --find-loop "$dir/music" --out "$dir/heard.wav"
    says "--out and --picture go with one file"
    never_says "[1/"
    ;;
  *) echo "unknown case $3"; exit 1 ;;
esac
exit 0
