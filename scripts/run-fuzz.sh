#!/usr/bin/env bash
# Fuzzes one target of tests/fuzz with libFuzzer over instrumented code
# (preset fuzz). Installs what it needs and builds first, one line per step
# as scripts/setup.sh does, then runs the target on a copy of its corpus in
# a directory of its own under build/fuzz-runs/, so that runs never share
# files and tests/fuzz/corpus is left as it is.
#
# Usage: run-fuzz.sh TARGET [SECONDS | --runs N] [LIBFUZZER-OPTION...]
#   TARGET     fuzz_<name> for each tests/fuzz/corpus/<name>: fuzz_find_wav_data,
#              fuzz_find_wav_format, fuzz_split_ogg_by_loop_tags, fuzz_loop_tags,
#              fuzz_convert_sample_to_wav
#   SECONDS    how long to fuzz (60 when not given)
#   --runs N   how many inputs to run instead
# Exits with libFuzzer's status: non-zero when it found something.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
logs="$here/build/logs"
step="$here/scripts/step.sh"

usage() {
  echo "usage: $0 TARGET [SECONDS | --runs N] [LIBFUZZER-OPTION...]" >&2
  echo "targets: $(cd "$here/tests/fuzz/corpus" && printf 'fuzz_%s ' *)" >&2
  exit 2
}

[ $# -ge 1 ] || usage
target=$1
shift
corpus="$here/tests/fuzz/corpus/${target#fuzz_}"
if [ "$target" = "${target#fuzz_}" ] || [ ! -d "$corpus" ]; then usage; fi

limit=-max_total_time=60
if [ "${1:-}" = --runs ]; then
  [[ ${2:-} =~ ^[0-9]+$ ]] || usage
  limit=-runs=$2
  shift 2
elif [[ ${1:-} =~ ^[0-9]+$ ]]; then
  limit=-max_total_time=$1
  shift
fi

"$step" "set-up: Debian packages" "$logs/setup-packages.log" "$here/scripts/install-packages.sh"
"$step" "set-up: instrumented libogg and libvorbis" "$logs/setup-fuzz-vorbis.log" \
  "$here/scripts/build-fuzz-vorbis.sh"
"$step" "build: fuzz" "$logs/build-fuzz.log" "$here/scripts/build-preset.sh" fuzz

mkdir -p "$here/build/fuzz-runs"
work=$(mktemp -d "$here/build/fuzz-runs/$target.$(date +%Y%m%d-%H%M%S).XXXX")
cp -r "$corpus" "$work/corpus"
mkdir "$work/findings"

# A leak or undefined behaviour stops the run like a crash; the suppression
# lists name the few of libvorbis and libogg that are not to (see each). The
# leak list is built into the targets (cmake/Sanitizers.cmake).
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-14/bin/llvm-symbolizer}
export LSAN_OPTIONS="print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/cmake/sanitizers/ubsan-suppressions.txt"

echo "fuzzing $target ($limit) in $work"
echo "findings (crash-*, leak-*, timeout-*, oom-*) go to $work/findings/"
status=0
(cd "$work" && "$here/build/fuzz/tests/fuzz/$target" "$limit" -print_final_stats=1 \
  -artifact_prefix="$work/findings/" "$@" corpus) 2>&1 | tee "$work/fuzz.log" || status=$?

echo "libFuzzer's output is in $work/fuzz.log, the grown corpus in $work/corpus/"
findings=("$work"/findings/*)
if [ -e "${findings[0]}" ]; then
  echo "FOUND (status $status): ${findings[*]}"
  echo "replay one with: LSAN_OPTIONS='$LSAN_OPTIONS' UBSAN_OPTIONS='$UBSAN_OPTIONS'" \
    "$here/build/fuzz/tests/fuzz/$target FILE"
else
  echo "no findings (status $status)"
fi
exit "$status"
