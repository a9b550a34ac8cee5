#!/bin/sh
# Starts (or stops) one persistent wineserver for the wine tests, creating
# the dedicated prefix on first use. Expects WINEPREFIX in the environment.
set -eu
case "${1:-}" in
  start)
    mkdir -p "$WINEPREFIX"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot -i >/dev/null 2>&1 || true
    fi
    # A server left by wineboot or an earlier run would refuse the
    # persistent one: end it first.
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    wineserver -p >/dev/null 2>&1 </dev/null
    ;;
  stop)
    wineserver -k >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
