#!/usr/bin/env bash
# Kills headless missions at random moments, KILLS times in all (default 1000), on four data folders
# side by side, and checks after each kill that no saved value went back and the save is never
# damaged. The suite runs the same test with 100 kills.
# Usage: scripts/kill-test.sh [KILLS]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh default --target test_app hunter
HUNTER_KILLS="${1:-1000}" build/default/test_app --gtest_filter='KillTest.*'
