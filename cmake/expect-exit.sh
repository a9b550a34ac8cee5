#!/bin/sh
# Runs a command and succeeds only if it exits with the given code.
# usage: expect-exit.sh <code> <command> [arguments...]
expected=$1
shift
"$@"
rc=$?
if [ "$rc" -ne "$expected" ]; then
  echo "expected exit code $expected, got $rc"
  exit 1
fi
