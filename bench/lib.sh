# Shared by the windowed benchmarks (source it): the hunter to run, a display for it, medians.

# Sets `hunter` to BUILD/hunter, or stops when it has not been built.
use_hunter() {
  hunter="$1/hunter"
  [ -x "$hunter" ] || { echo "no $hunter: build first (cmake --build build/default)" >&2; exit 1; }
}

# Sets `display` to the command that gives the runs a screen: nothing when there is one, else Xvfb.
use_display() {
  display=()
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "no display and no xvfb-run (package xvfb)" >&2; exit 1; }
    display=(xvfb-run -a -s "-screen 0 1280x720x24 -noreset")
  fi
}

# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
