#!/usr/bin/env bash
# The program starts on a fresh installation folder and keeps running until it is stopped: it is still up
# after a few seconds, and the installation's files are as the program leaves them (a second start ends at once).
set -u
program="$1"
installer="$2"
folder=$(mktemp -d /tmp/jidelna-smoke.XXXXXX)
trap 'rm -rf "$folder"' EXIT
"$installer" "$folder" --sample 20 >/dev/null || { echo "installation failed"; exit 1; }
cd "$folder"
# A temporary folder of its own keeps the single-instance socket apart from a program running on this machine.
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$folder/runtime" TMPDIR="$folder/tmp"
mkdir -p "$XDG_RUNTIME_DIR" "$TMPDIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$program" &
first=$!
sleep 3
if ! kill -0 "$first" 2>/dev/null; then
  wait "$first"; echo "the program ended by itself (status $?)"; exit 1
fi
# A second start hands over to the running one and ends.
timeout 10 "$program"; second=$?
kill "$first"; wait "$first" 2>/dev/null
[ "$second" -eq 0 ] || { echo "the second start did not end cleanly (status $second)"; exit 1; }
echo "started, stayed up, and a second start ended"
