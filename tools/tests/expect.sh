# The one way the tool's shell tests run a program and check what it says;
# sourced by each of them (. "$(dirname "$0")/expect.sh") after it sets
#   tool    the program that `run` runs
#   dir     the test's own work folder
# and, if the program must end within a bound, runner (e.g. "timeout 60").
output=
runner=${runner:-}

# run EXPECTED_STATUS ARGS...: runs the program, shows what it printed and
# keeps its standard output in $output and its standard error in
# $dir/stderr; fails the test when its exit status is not the one expected.
run() {
  expected=$1
  shift
  # shellcheck disable=SC2086
  output=$($runner "$tool" "$@" 2>"$dir/stderr")
  rc=$?
  echo "\$ $(basename "$tool") $*"
  echo "$output"
  cat "$dir/stderr"
  if [ "$rc" -ne "$expected" ]; then
    echo "FAILED: expected exit status $expected, got $rc"
    exit 1
  fi
}

# printed: the last run's standard output, then its standard error.
printed() {
  echo "$output"
  cat "$dir/stderr"
}

# says TEXT: the last run printed TEXT (a fixed string), on either stream.
says() {
  printed | grep -qF -- "$1" || { echo "FAILED: the output lacks: $1"; exit 1; }
}

# never_says TEXT: the last run printed no TEXT on either stream.
never_says() {
  if printed | grep -qF -- "$1"; then echo "FAILED: the output holds: $1"; exit 1; fi
}

# matches PATTERN: a line the last run printed matches the extended regular
# expression PATTERN.
matches() {
  printed | grep -qE -- "$1" || { echo "FAILED: no line of the output matches: $1"; exit 1; }
}
