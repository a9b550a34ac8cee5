#!/usr/bin/env bash
# The main job: shows the module at work in the simulated host, natively,
# and names the product that the win32 build made.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/build/native/tools/tornello-tour"
echo
echo "Product: $here/build/win32/Tornello.mfx ($(stat -c %s "$here/build/win32/Tornello.mfx") bytes)"
