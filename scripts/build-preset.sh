#!/usr/bin/env bash
# Configures and builds one CMake preset of CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset "$1"
cmake --build --preset "$1"
