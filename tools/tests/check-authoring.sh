#!/bin/sh
# Runs tornello-play's help for authors end to end on sounds made with sox:
# the loop-tag explanation, the seam verdicts, the picture of the joins,
# the loop suggestion and the JSON report. Succeeds only when the tool
# exits as expected and says what it should.
# usage: check-authoring.sh TORNELLO_PLAY SEAM_PICTURE_CHECK WORK_DIR CASE
set -u
tool=$1
picture_check=$2
dir=$3/$4
mkdir -p "$dir"
. "$(dirname "$0")/expect.sh"

# sine NAME CHANNELS LENGTH PHASE_PERCENT: a 441 Hz sine at 44100 Hz, whose
# period is exactly 100 frames, starting at the given phase. (The rate goes
# before -n too: sox would otherwise synthesize at 48 kHz and resample, and
# lengths in samples would not be frames of the file.)
sine() {
  sox -q -r 44100 -n -c "$2" -b 16 "$dir/$1.wav" synth "$3" sine 441 0 "$4" gain -6 || exit 1
}

case $4 in
  # The intro (441 whole periods) ends where the loop (220 whole periods)
  # starts: both joins continue the sine.
  seam_in_phase)
    sine intro 1 44100s 0; sine loop 1 22000s 0
    run 0 --intro "$dir/intro.wav" --loop "$dir/loop.wav" --out "$dir/heard.wav"
    says "intro -> loop at 1.000 s (heard frame 44100): clean"
    says "loop -> loop at 1.499 s (heard frame 66100), then every 0.499 s (2 in this render): clean"
    ;;
  # The loop starts a quarter period on: the intro's join jumps from zero to
  # the crest, while the loop's own join (whole periods) stays smooth.
  seam_out_of_phase)
    sine intro 1 44100s 0; sine loop 1 22000s 25
    run 4 --intro "$dir/intro.wav" --loop "$dir/loop.wav" --out "$dir/heard.wav"
    says "intro -> loop at 1.000 s (heard frame 44100): clicks"
    says "the module plays it exactly, but the music itself clicks at the intro -> loop join"
    says "(heard frame 66100), then every 0.499 s (2 in this render): clean"
    ;;
  seam_white_noise)
    sox -R -q -r 44100 -n -c 2 -b 16 "$dir/intro.wav" synth 1 whitenoise gain -6 || exit 1
    sox -R -q -r 44100 -n -c 2 -b 16 "$dir/loop.wav" synth 0.5 whitenoise gain -6 || exit 1
    run 0 --intro "$dir/intro.wav" --loop "$dir/loop.wav" --out "$dir/heard.wav" --json
    says '"kind": "intro -> loop"'
    says '"kind": "loop -> loop"'
    says '"seamless": true'
    never_says '"verdict": "may click"'
    never_says '"verdict": "clicks"'
    ;;
  # The demo's first pair: a chord that dies away, then a loop that starts
  # another sound from a zero crossing. Its attack raises the broadband
  # energy, but nothing steps and the new sound goes on: a change of music.
  seam_new_sound)
    sox -q -n -r 44100 -c 1 -b 16 "$dir/intro.wav" synth 1.5 sine 220-440 sine 330-660 \
      remix - gain -6 fade 0.05 0 || exit 1
    sox -q -n -r 44100 -c 1 -b 16 "$dir/loop.wav" synth 0.75 sine 440 tremolo 8 60 gain -6 || exit 1
    run 0 --intro "$dir/intro.wav" --loop "$dir/loop.wav" --out "$dir/heard.wav" --seconds 4
    says "intro -> loop at 1.500 s (heard frame 66150): clean"
    says "a new sound starts at the join and goes on"
    never_says "may click"
    ;;
  # Music at 120 bpm, a plucked chord on every beat and a hi-hat on every
  # eighth, cut at bar lines (2 s): the intro is bar 1, the loop bars 2 to 4,
  # so the loop's own join goes from bar 4 back to bar 2.
  seam_bar_lines)
    sox -q -n -r 44100 -c 1 -b 16 "$dir/hat.wav" synth 0.06 whitenoise highpass 7000 \
      fade q 0.001 0.06 0.055 gain -14 2>/dev/null || exit 1
    parts=
    bar=0
    for chord in "C3 E3 G3 C4" "A2 C3 E3 A3" "F2 A2 C3 F3" "G2 B2 D3 G3"; do
      set -- $chord
      sox -q -n -r 44100 -c 1 -b 16 "$dir/chord.wav" synth 0.5 pluck "$1" synth 0.5 pluck mix "$2" \
        synth 0.5 pluck mix "$3" synth 0.5 pluck mix "$4" gain -8 || exit 1
      for beat in 0 1 2 3; do
        sox -q "$dir/chord.wav" "$dir/c$bar$beat.wav" pad $((bar * 88200 + beat * 22050))s || exit 1
        parts="$parts $dir/c$bar$beat.wav"
      done
      bar=$((bar + 1))
    done
    for eighth in $(seq 0 31); do
      sox -q "$dir/hat.wav" "$dir/h$eighth.wav" pad $((eighth * 11025))s || exit 1
      parts="$parts $dir/h$eighth.wav"
    done
    # shellcheck disable=SC2086
    sox -q -m $parts -b 16 "$dir/track.wav" trim 0 352800s gain -n -3 2>/dev/null || exit 1
    sox -q "$dir/track.wav" "$dir/intro.wav" trim 0 88200s || exit 1
    sox -q "$dir/track.wav" "$dir/loop.wav" trim 88200s || exit 1
    run 0 --intro "$dir/intro.wav" --loop "$dir/loop.wav" --out "$dir/heard.wav" --seconds 10
    says "intro -> loop at 2.000 s (heard frame 88200): clean"
    says "loop -> loop at 8.000 s (heard frame 352800), then every 6.000 s (1 in this render): clean"
    ;;
  # A sustained chord cut in the middle of its notes: the loop's own join
  # goes from 4.123 s back to 1.777 s of the same chord.
  seam_pad_mid_note)
    for pad in "sine 220 sine 277.18 sine 329.63 sine 440" \
               "triangle 220 triangle 277.18 triangle 329.63"; do
      set -- $pad
      tones="synth 6 $1 $2"
      shift 2
      while [ $# -gt 0 ]; do tones="$tones synth 6 $1 mix $2"; shift 2; done
      # shellcheck disable=SC2086
      sox -q -n -r 44100 -c 1 -b 16 "$dir/pad.wav" $tones fade 0.5 6 0.5 gain -n -6 || exit 1
      sox -q "$dir/pad.wav" "$dir/intro.wav" trim 0 78370s || exit 1
      sox -q "$dir/pad.wav" "$dir/loop.wav" trim 78370s =181842s || exit 1
      run 4 --intro "$dir/intro.wav" --loop "$dir/loop.wav" --out "$dir/heard.wav" --seconds 6
      says "intro -> loop at 1.777 s (heard frame 78370): clean"
      says "loop -> loop at 4.123 s (heard frame 181842), then every 2.346 s (1 in this render): clicks"
      says "what leads into the loop's end is not what leads into its start, up to the file's own noise"
      says "the module plays it exactly, but the music itself clicks at the loop -> loop join"
    done
    ;;
  # Both joins jumping (the loop of 220.25 periods ends a quarter period
  # late): the picture marks each where its waveform jumps.
  picture)
    sine intro 1 44100s 0; sine loop 1 22025s 25
    run 4 --intro "$dir/intro.wav" --loop "$dir/loop.wav" --out "$dir/heard.wav" \
      --picture "$dir/seam.png"
    says "picture of the joins: $dir/seam.png"
    "$picture_check" "$dir/seam.png" 2 1 44100 || exit 1
    ;;
  # Formats: what went in and what the listener gets.
  formats)
    sox -q -n -r 48000 -c 2 -b 16 "$dir/intro.wav" synth 0.9 sine 500 gain -6 || exit 1
    sox -q -n -r 22050 -c 1 -b 16 "$dir/loop.wav" synth 0.5 sine 700 gain -6 || exit 1
    run 0 --intro "$dir/intro.wav" --loop "$dir/loop.wav" --out "$dir/heard.wav"
    says "input: intro 48000 Hz 2 ch 16-bit (WAV), loop 22050 Hz 1 ch 16-bit (WAV)"
    # A pair of two formats is heard in the richer: the larger channel
    # count and the higher rate.
    says "heard: 48000 Hz 2 ch 16-bit; intro as it was, loop spread from 1 ch, resampled from 22050 Hz by the host's WAV decoder"
    ;;
  # Tags the module reads, and near-misses it ignores.
  tags)
    sox -q -n -r 44100 -c 2 --comment "LOOPSTART=44100" --add-comment "LOOPLENGTH=22050" \
      "$dir/good.ogg" synth 2 sine 200-800 gain -6 || exit 1
    run 0 --tags "$dir/good.ogg"
    says "   1. LOOPSTART=44100                  taken: loop start 44100 frames"
    says "intro: frames 0 to 44099           44100 frames, 1.000 s, 176400 bytes"
    says "loop:  frames 44100 to 66149       22050 frames, 0.500 s, 88200 bytes"
    sox -q -n -r 44100 -c 1 --comment "loopstart=44100" --add-comment "LOOP_END=66150" \
      --add-comment "LOOPLENGTH=0.5s" "$dir/near-miss.ogg" synth 2 sine 200-800 gain -6 || exit 1
    run 3 --tags "$dir/near-miss.ogg"
    says 'comment 1 "loopstart=44100" is ignored'
    says 'write LOOPSTART=44100'
    says 'comment 2 "LOOP_END=66150" is ignored'
    says 'write LOOPLENGTH=22050'
    says "no loop: the module keeps the whole sound as the intro"
    # A time, as some editors write it, reads as the minutes.
    sox -q -n -r 44100 -c 1 --comment "LOOPSTART=0:01.0" --add-comment "LOOPLENGTH=22050" \
      "$dir/time.ogg" synth 2 sine 200-800 gain -6 || exit 1
    run 3 --tags "$dir/time.ogg"
    says '"LOOPSTART=0:01.0" looks like a time (minutes:seconds), but the module reads whole frames only'
    says 'write LOOPSTART=44100'
    # Played, the same file is explained rather than failing obscurely.
    run 3 --ogg "$dir/near-miss.ogg" --out "$dir/heard.wav"
    says 'comment 1 "loopstart=44100" is ignored'
    never_says "nothing played"
    run 3 --tags "$dir/near-miss.ogg" --json
    says '"givesLoop": false'
    says '"kind": "near-miss-name"'
    # Options in any order: the file need not follow --tags.
    run 3 --tags --json "$dir/near-miss.ogg"
    says '"givesLoop": false'
    run 0 "$dir/good.ogg" --json --tags
    says '"givesLoop": true'
    ;;
  # An intro, then the same phrase three times, as authors often render a
  # loop; the loop is the first phrase, tagged a few frames too long or too
  # short. The suggestion must find the phrase's own length: 22000 frames of
  # a chord whose notes make whole periods in it and nowhere less.
  suggest)
    sox -q -r 44100 -n -c 1 -b 16 "$dir/intro.wav" synth 10000s sine 330 gain -6 || exit 1
    sox -q -r 44100 -c 3 -n -b 16 "$dir/phrase.wav" synth 22000s sine 300.6818 sine 441 \
      sine 555.2591 remix 1,2,3 gain -9 || exit 1
    sox -q "$dir/intro.wav" "$dir/phrase.wav" "$dir/phrase.wav" "$dir/phrase.wav" "$dir/all.wav" || exit 1
    for tagged in 22007 21996; do
      oggenc -Q -q 6 -c LOOPSTART=10000 -c "LOOPLENGTH=$tagged" -o "$dir/shifted.ogg" "$dir/all.wav" || exit 1
      run 0 --tags "$dir/shifted.ogg" --suggest
      says "   2. LOOPLENGTH=$tagged"
      says "write LOOPSTART=10000 and LOOPLENGTH=22000"
      says "(nothing was written to the file)"
    done
    # The file is left as it was.
    run 0 --tags "$dir/shifted.ogg"
    says "   2. LOOPLENGTH=21996"
    ;;
  # The suggested loop written into a copy with --write-tags: the copy reads
  # back through --tags with the other comments kept, plays seamlessly
  # through the module, and the input is left as it was. The copy is never
  # written over the input, nor made of a file that cannot carry the tags.
  write_tags)
    sox -q -r 44100 -n -c 1 -b 16 "$dir/intro.wav" synth 10000s sine 330 gain -6 || exit 1
    sox -q -r 44100 -c 3 -n -b 16 "$dir/phrase.wav" synth 22000s sine 300.6818 sine 441 \
      sine 555.2591 remix 1,2,3 gain -9 || exit 1
    sox -q "$dir/intro.wav" "$dir/phrase.wav" "$dir/phrase.wav" "$dir/phrase.wav" "$dir/all.wav" || exit 1
    oggenc -Q -q 6 -c TITLE=Phrase -c LOOPSTART=10000 -c LOOPLENGTH=22007 -c loopstart=5 \
      -c "ARTIST=Some One" -o "$dir/shifted.ogg" "$dir/all.wav" || exit 1
    cp "$dir/shifted.ogg" "$dir/original.ogg" || exit 1
    run 0 --ogg "$dir/shifted.ogg" --suggest --write-tags "$dir/fixed.ogg" --out "$dir/heard.wav" \
      --picture "$dir/seam.png"
    says "write LOOPSTART=10000 and LOOPLENGTH=22000"
    never_says "(nothing was written to the file)"
    says "wrote $dir/fixed.ogg: LOOPSTART=10000 LOOPLENGTH=22000; the 2 other comments kept, 3 loop tags replaced"
    says "loop:  frames 10000 to 31999       22000 frames"
    says "seamless: every heard byte is the intro once, then the loop"
    says "loop -> loop at 0.726 s (heard frame 32000), then every 0.499 s (2 in this render): clean"
    says "picture of the joins: $dir/seam.png"
    run 0 --tags "$dir/fixed.ogg"
    says "comments (4):"
    says "LOOPSTART=10000                  taken: loop start 10000 frames"
    says "LOOPLENGTH=22000                 taken: loop length 22000 frames"
    says "TITLE=Phrase"
    says "ARTIST=Some One"
    run 0 --ogg "$dir/fixed.ogg" --out "$dir/heard-again.wav"
    says "seamless: every heard byte"
    # Options in any order, and the report as JSON.
    run 0 --write-tags "$dir/fixed2.ogg" --suggest --out "$dir/heard.wav" --ogg --json "$dir/shifted.ogg"
    says '"written": {'
    says '"tags": "LOOPSTART=10000 LOOPLENGTH=22000"'
    says '"seamless": true'
    cmp -s "$dir/fixed.ogg" "$dir/fixed2.ogg" || { echo "FAILED: the two copies differ"; exit 1; }
    # Refused: the input under its own name or another, and files that are
    # not Ogg Vorbis.
    for same in "$dir/shifted.ogg" "$dir/../write_tags/shifted.ogg"; do
      run 1 --ogg "$dir/shifted.ogg" --suggest --write-tags "$same" --out "$dir/heard.wav"
      says "will not write the tagged copy over its input"
    done
    run 1 --ogg "$dir/all.wav" --suggest --write-tags "$dir/x.ogg" --out "$dir/heard.wav"
    says "cannot write loop tags into $dir/all.wav: it is a WAV file, and the module reads LOOPSTART= and LOOPLENGTH= only from the Vorbis comments of an Ogg Vorbis file"
    run 1 --ogg "$(dirname "$0")/../../tests/fixtures/tone-mono-22050.mp3" --suggest \
      --write-tags "$dir/x.ogg" --out "$dir/heard.wav"
    says "it is an MP3 file"
    [ ! -e "$dir/x.ogg" ] || { echo "FAILED: a refused copy was written"; exit 1; }
    cmp -s "$dir/shifted.ogg" "$dir/original.ogg" || { echo "FAILED: the input changed"; exit 1; }
    ;;
  # A true loop through Ogg Vorbis q5: bars with a kick on every beat, the
  # loop from the first kick of bar 3 to that of bar 7, heard three times
  # in the file. Where the kick starts, the codec's noise makes a step that
  # the seam score alone takes for a click; against the file's own noise
  # around the join it is none, and neither join may click.
  true_loop_ogg)
    "$(dirname "$0")/make-bars-track.sh" "$dir" || exit 1
    oggenc -Q -q 5 -c LOOPSTART=176400 -c LOOPLENGTH=352800 -o "$dir/looped.ogg" "$dir/track.wav" || exit 1
    run 0 --ogg "$dir/looped.ogg" --out "$dir/heard.wav" --seconds 14
    says "seamless: every heard byte is the intro once, then the loop"
    says "intro -> loop at 4.000 s (heard frame 176400): clean"
    says "loop -> loop at 12.000 s (heard frame 529200), then every 8.000 s (1 in this render): clean"
    never_says "may click"
    never_says "clicks"
    ;;
  # A loop cut by hand a quarter period of its middle note too long: the
  # module plays it exactly, but its own join clicks, which the exit status
  # says. A suggestion whose search cannot reach the right length says so.
  hand_cut_clicks)
    sox -q -r 44100 -n -c 1 -b 16 "$dir/intro.wav" synth 10000s sine 330 gain -6 || exit 1
    sox -q -r 44100 -c 3 -n -b 16 "$dir/phrase.wav" synth 22000s sine 300.6818 sine 441 \
      sine 555.2591 remix 1,2,3 gain -9 || exit 1
    sox -q "$dir/intro.wav" "$dir/phrase.wav" "$dir/phrase.wav" "$dir/phrase.wav" "$dir/all.wav" || exit 1
    oggenc -Q -q 5 -c LOOPSTART=10000 -c LOOPLENGTH=22025 -o "$dir/cut.ogg" "$dir/all.wav" || exit 1
    run 4 --ogg "$dir/cut.ogg" --out "$dir/heard.wav"
    says "seamless: every heard byte is the intro once, then the loop"
    matches "loop -> loop at .*: clicks"
    says "the module plays it exactly, but the music itself clicks at the loop -> loop join"
    run 4 --ogg "$dir/cut.ogg" --out "$dir/heard.wav" --json
    says '"joinClicks": true'
    run 0 --tags "$dir/cut.ogg" --suggest --search-ms 0.2
    says "no length within 0.2 ms of the loop's end joins cleanly"
    says "--find-loop searches the whole track for its loop"
    run 0 --tags "$dir/cut.ogg" --suggest
    says "write LOOPSTART=10000 and LOOPLENGTH=22000"
    never_says "joins cleanly"
    ;;
  # A tagged file cut short, as a download or a copy that broke off: --tags
  # and every audition say so and how much is heard; the audition's exit
  # status says that what is heard is not all the file holds.
  damaged)
    sox -q -n -r 44100 -c 2 -b 16 "$dir/tone.wav" synth 12 sine 200-800 gain -6 || exit 1
    oggenc -Q -q 5 -c LOOPSTART=44100 -c LOOPLENGTH=441000 -o "$dir/whole.ogg" "$dir/tone.wav" || exit 1
    head -c $(($(wc -c < "$dir/whole.ogg") / 2)) "$dir/whole.ogg" > "$dir/cut.ogg"
    run 0 --tags "$dir/whole.ogg"
    never_says "damaged:"
    run 0 --tags "$dir/cut.ogg"
    matches "damaged: the stream ends before its last page \(the file ends [0-9]+ bytes into a page\): it breaks off at [0-9.]+ s; a file cut at [0-9]+ kB\?"
    run 2 --ogg "$dir/cut.ogg" --out "$dir/heard.wav" --seconds 3
    says "damaged: the stream ends before its last page"
    says "seamless: every heard byte"
    says "not all the file holds: the module plays what it decodes, but the file is cut short or damaged"
    sine loop 1 22000s 0
    run 2 --intro "$dir/cut.ogg" --loop "$dir/loop.wav" --out "$dir/heard.wav" --seconds 8 --json
    says "\"damaged\": true"
    run 2 --intro "$dir/cut.ogg" --loop "$dir/loop.wav" --out "$dir/heard.wav" --seconds 8
    matches "^intro $dir/cut.ogg: damaged: the stream ends before its last page .*: it breaks off at [0-9.]+ s"
    # The loop search says it too.
    run 3 --find-loop "$dir/cut.ogg"
    says "damaged: the stream ends before its last page"
    ;;
  *) echo "unknown case $4"; exit 1 ;;
esac
exit 0
