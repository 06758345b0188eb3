#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game: in a window when there is a display,
# otherwise the built-in hunter plays level 1 headless.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh default --target hunter
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/default/hunter "$@"
else
  echo "play: no display found; the built-in hunter plays level 1 headless"
  exec build/default/hunter play --level 1 --bot "$@"
fi
