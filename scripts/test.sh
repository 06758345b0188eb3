#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
# Usage: scripts/test.sh [preset] [extra ctest arguments]   (preset: default, debug or asan)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
shift || true
scripts/install-deps.sh
scripts/build.sh "$preset"
ctest --preset "$preset" "$@"
