#!/usr/bin/env bash
# own_display.sh <command...>: runs the command on an X display of its own. Xvfb takes a free
# display number itself (-displayfd), so whole-app tests can run side by side; CTest starts
# every e2e test (and its listing) through this.
set -uo pipefail
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null' EXIT
display=
read -r display <"$fifo"
rm -f "$fifo"
if [[ -z $display ]]; then
  echo "own_display.sh: Xvfb did not start" >&2
  exit 1
fi
DISPLAY=:$display "$@"
