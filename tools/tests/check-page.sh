#!/bin/sh
# Runs tornello-play with --page on music made with sox and oggenc, and opens
# each page in headless Chromium (check-page.py): a pair, a tagged Ogg file
# with a suggested length, and a --find-loop search. The page must agree
# with the tool's --json report of the same run. Bad --page paths fail with
# status 1 before any work.
# usage: check-page.sh TORNELLO_PLAY WORK_DIR CASE
set -u
tool=$1
dir=$2/$3
mkdir -p "$dir"
. "$(dirname "$0")/expect.sh"
checker="$(dirname "$0")/check-page.py"

# page_agrees ARGS...: runs the tool with ARGS, --json and --page, and checks
# the page against the report in the browser.
page_agrees() {
  rm -f "$dir/page.html"
  "$tool" "$@" --json --page "$dir/page.html" >"$dir/report.json" 2>"$dir/stderr"
  rc=$?
  cat "$dir/stderr"
  case $rc in 0|4) ;; *) echo "FAILED: exit status $rc"; exit 1 ;; esac
  grep -qF "page to hear and see the joins: $dir/page.html" "$dir/stderr" ||
    { echo "FAILED: the tool does not say where the page is"; exit 1; }
  "$checker" "$dir/report.json" || exit 1
}

# The suggestion's fixture of check-authoring.sh: a loop tagged 7 frames too
# long, which the suggestion brings back to 22000.
shifted_ogg() {
  sox -q -r 44100 -n -c 1 -b 16 "$dir/intro.wav" synth 10000s sine 330 gain -6 || exit 1
  sox -q -r 44100 -c 3 -n -b 16 "$dir/phrase.wav" synth 22000s sine 300.6818 sine 441 \
    sine 555.2591 remix 1,2,3 gain -9 || exit 1
  sox -q "$dir/intro.wav" "$dir/phrase.wav" "$dir/phrase.wav" "$dir/phrase.wav" "$dir/all.wav" || exit 1
  oggenc -Q -q 6 -c LOOPSTART=10000 -c LOOPLENGTH=22007 -o "$dir/shifted.ogg" "$dir/all.wav" || exit 1
}

case $3 in
  # A stereo pair whose loop starts mid-swing: its joins click.
  pair)
    sox -q -r 44100 -n -c 2 -b 16 "$dir/intro.wav" synth 1.5 sine 440 gain -6 || exit 1
    sox -q -r 44100 -n -c 2 -b 16 "$dir/loop.wav" synth 1.2031 sine 523 gain -6 || exit 1
    page_agrees --intro "$dir/intro.wav" --loop "$dir/loop.wav" --out "$dir/heard.wav"
    ;;
  suggest)
    shifted_ogg
    page_agrees --ogg "$dir/shifted.ogg" --suggest --out "$dir/heard.wav"
    page_agrees --tags "$dir/shifted.ogg" --suggest
    ;;
  find_loop)
    "$(dirname "$0")/make-bars-track.sh" "$dir" || exit 1
    page_agrees --find-loop "$dir/track.wav"
    ;;
  # A page that cannot be written is refused before the render or search.
  bad_paths)
    shifted_ogg
    run 1 --ogg "$dir/shifted.ogg" --out "$dir/heard.wav" --page "$dir/no-such-folder/page.html"
    says "no-such-folder"
    [ ! -e "$dir/heard.wav" ] || { echo "FAILED: rendered before refusing the page"; exit 1; }
    run 1 --find-loop "$dir/shifted.ogg" --page "$dir"
    run 1 --tags "$dir/shifted.ogg" --page "$dir/page.html"
    says "--page with --tags shows the suggested loop length: give --suggest too"
    run 1 --find-loop "$dir/shifted.ogg" "$dir/all.wav" --page "$dir/page.html"
    says "--page shows the loops of one track"
    run 1 --ogg "$dir/shifted.ogg" --out "$dir/heard.wav" --page "$dir/shifted.ogg"
    says "will not write over the input"
    ;;
  *) echo "unknown case $3"; exit 2 ;;
esac
echo "passed: $3"
