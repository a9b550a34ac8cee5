#!/bin/sh
# Runs tornello-play.exe under wine from a folder of its own, as an author
# unpacks it from the release zip (the tool, Tornello.mfx, the stand-in
# MMFS2.dll and the libraries' DLLs), on the same sounds and with the same
# options as the Linux tool, and succeeds only when both exit alike and
# print the same report; every DLL that wine loads from files must come from
# that folder (the others are wine's own). A runtime library that is not the
# stand-in must be refused, with the reason.
# usage: check-win32-tool.sh LINUX_TOOL BUILD_DIR WORK_DIR CASE RELEASE_DIR
#   RELEASE_DIR: the tool's folder, tornello-play/ of the unpacked release
#   zip; each case runs on a copy of its own, which the case may change.
#   BUILD_DIR: the win32 build, whose tornello-play-dlls.txt names the DLLs.
set -u
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
linux_tool=$1
build=$2
dir=$3/$4
release_dir=$5
if [ ! -x "$linux_tool" ]; then
  echo "FAILED: no Linux tool at $linux_tool to compare with (build the native preset first)"
  exit 1
fi
if [ ! -f "$release_dir/tornello-play.exe" ]; then
  echo "FAILED: no tornello-play.exe in $release_dir"
  exit 1
fi
rm -rf "$dir"
mkdir -p "$dir/work"
cp -R "$release_dir" "$dir/release" || exit 1
cd "$dir/work" || exit 1

# sine NAME LENGTH PHASE_PERCENT: a 441 Hz mono sine at 44100 Hz.
sine() {
  sox -q -r 44100 -n -c 1 -b 16 "$1.wav" synth "$2" sine 441 0 "$3" gain -6 || exit 1
}

# same ARGS...: both tools, on the same files, exit alike and print the same
# lines (wine's console ends lines with CR LF). The file that $keep names,
# when the Linux tool wrote it, is kept as linux-$keep.
keep=
same() {
  "$linux_tool" "$@" >linux.out 2>linux.err
  linux_rc=$?
  if [ -n "$keep" ] && [ -e "$keep" ]; then mv "$keep" "linux-$keep" || exit 1; fi
  wine ../release/tornello-play.exe "$@" >wine.raw 2>wine.err </dev/null
  wine_rc=$?
  tr -d '\r' <wine.raw >wine.out
  echo "\$ tornello-play $*  (Linux: status $linux_rc, wine: status $wine_rc)"
  cat wine.out wine.err
  if [ "$linux_rc" -ne "$wine_rc" ]; then
    echo "FAILED: exit status $wine_rc under wine, $linux_rc on Linux"
    cat linux.err
    exit 1
  fi
  if ! diff -u linux.out wine.out; then
    echo "FAILED: the reports differ (- Linux, + wine)"
    exit 1
  fi
}

# same_png_size A B: both files are PNG images of the same width and
# height (the IHDR chunk's first eight bytes).
same_png_size() {
  for png in "$1" "$2"; do
    [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
      { echo "FAILED: $png is not a PNG image"; exit 1; }
  done
  size_a=$(od -An -tx1 -j16 -N8 "$1") size_b=$(od -An -tx1 -j16 -N8 "$2")
  [ "$size_a" = "$size_b" ] || { echo "FAILED: the pictures' sizes differ: $size_a and $size_b"; exit 1; }
}

case $4 in
  # A pair whose first join clicks: the verdicts and the scores; then the
  # same loop after a mono MP3 intro.
  wav_pair)
    sine intro 44100s 0; sine loop 22000s 25
    same --intro intro.wav --loop loop.wav --out heard.wav
    same --intro intro.wav --loop loop.wav --out heard.wav --loops 2 --json
    # An MP3 intro, decoded by the libmpg123 DLL.
    cp "$source_dir/tests/fixtures/tone-mono-22050.mp3" intro.mp3 || exit 1
    same --intro intro.mp3 --loop loop.wav --out heard.wav
    ;;
  # An MP3 pair at 44.1 kHz stereo, both decoded by the libmpg123 DLL.
  mp3_pair)
    cp "$source_dir/tests/fixtures/pair-mp344-intro-longer.mp3" intro.mp3 || exit 1
    cp "$source_dir/tests/fixtures/pair-mp344-loop.mp3" loop.mp3 || exit 1
    same --intro intro.mp3 --loop loop.mp3 --out heard.wav --loops 2
    ;;
  # A tagged Ogg file: played, its tags explained, a better loop suggested.
  tagged_ogg)
    cp "$source_dir/tests/fixtures/tone-tagged-44100.ogg" tagged.ogg || exit 1
    same --ogg tagged.ogg --out heard.wav
    same --tags tagged.ogg
    same --tags tagged.ogg --suggest
    # TagLib writes the suggested loop into a copy, byte for byte alike.
    keep=corrected.ogg
    same --ogg tagged.ogg --suggest --write-tags corrected.ogg --out heard.wav
    cmp linux-corrected.ogg corrected.ogg || { echo "FAILED: the copies with the tags differ"; exit 1; }
    # cairo draws the same picture, its text apart (each system has its
    # own fonts): a PNG of the same size.
    keep=seam.png
    same --ogg tagged.ogg --out heard.wav --picture seam.png
    same_png_size linux-seam.png seam.png
    ;;
  # The loop search in untagged music, and the best loop written as tags.
  find_loop)
    "$source_dir/tools/tests/make-bars-track.sh" . || exit 1
    same --find-loop track.wav
    keep=tagged.ogg
    same --find-loop track.ogg --write-tags tagged.ogg --out heard.wav
    cmp linux-tagged.ogg tagged.ogg || { echo "FAILED: the copies with the tags differ"; exit 1; }
    ;;
  # The page of the joins. Of a WAV pair, the same file byte for byte as
  # the Linux tool's; of a tagged Ogg file, the same but for the samples of
  # its clips (the two builds' Vorbis decoders may round a sample apart),
  # with as many clips of the same lengths.
  page)
    sine intro 44100s 0; sine loop 22000s 25
    keep=pair.html
    same --intro intro.wav --loop loop.wav --out heard.wav --page pair.html
    cmp linux-pair.html pair.html || { echo "FAILED: the pages of the pair differ"; exit 1; }
    cp "$source_dir/tests/fixtures/tone-tagged-44100.ogg" tagged.ogg || exit 1
    keep=page.html
    same --ogg tagged.ogg --suggest --out heard.wav --page page.html
    for html in linux-page.html page.html; do
      sed 's/base64,[^"]*"/"/' "$html" >"$html.text"
      sed -n 's/.*base64,\([^"]*\)".*/\1/p' "$html" | awk '{ print length($0) }' >"$html.clips"
    done
    cmp linux-page.html.text page.html.text || { echo "FAILED: the pages of the tagged file differ"; exit 1; }
    cmp linux-page.html.clips page.html.clips || { echo "FAILED: the pages' clips differ in number or length"; exit 1; }
    [ -s page.html.clips ] || { echo "FAILED: the page holds no clip"; exit 1; }
    ;;
  # Every DLL loaded from a file comes from the tool's folder.
  dlls_from_its_folder)
    # Whole periods in both: the joins are clean, and the tool exits 0.
    sine intro 4400s 0; sine loop 4400s 0
    WINEDEBUG=+loaddll wine ../release/tornello-play.exe --intro intro.wav --loop loop.wav \
      --out heard.wav >wine.out 2>loaded.txt </dev/null || { cat wine.out loaded.txt; exit 1; }
    release=$(cd ../release && pwd)
    grep -o 'Loaded L"[^"]*" at [0-9a-fA-F]*: native' loaded.txt >native.txt
    cat native.txt
    grep -qi 'MMFS2.dll' native.txt || { echo "FAILED: no MMFS2.dll was loaded"; exit 1; }
    # wine names a Unix folder Z:\ and writes each backslash twice.
    sed 's|\\\\|/|g' native.txt >paths.txt
    if grep -v -F "L\"Z:$release/" paths.txt; then
      echo "FAILED: these DLLs came from outside $release"
      exit 1
    fi
    ;;
  # A host runtime of the same file name that is not the stand-in.
  refuses_other_runtime)
    sine intro 4410s 0; sine loop 4400s 0
    cp "$dir/release/$(basename "$(head -n 1 "$build/tornello-play-dlls.txt")")" ../release/MMFS2.dll || exit 1
    output=$(wine ../release/tornello-play.exe --intro intro.wav --loop loop.wav --out heard.wav 2>&1 </dev/null)
    rc=$?
    printf '%s\n' "$output"
    [ "$rc" -eq 1 ] || { echo "FAILED: expected exit status 1, got $rc"; exit 1; }
    printf '%s\n' "$output" | grep -qF "MMFS2.dll is not the stand-in for the host runtime" ||
      { echo "FAILED: the refusal does not say why"; exit 1; }
    [ ! -e heard.wav ] || { echo "FAILED: it played all the same"; exit 1; }
    ;;
  *)
    echo "unknown case $4"
    exit 1
    ;;
esac
echo "passed"
