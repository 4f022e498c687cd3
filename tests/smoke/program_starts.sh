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
ended_by_itself() {
  kill -0 "$first" 2>/dev/null && return 1
  wait "$first"; echo "the program ended by itself (status $?)"
}
"$program" &
first=$!
# Up means listening for a later start. That comes within a second or two; the ceiling only catches a
# program that never gets there, since a busy machine may take much longer to start it.
listening() {
  local socket
  for socket in "$TMPDIR"/jidelna-*; do [ -S "$socket" ] && return 0; done
  return 1
}
for _ in $(seq 1 1200); do
  listening && break
  kill -0 "$first" 2>/dev/null || break
  sleep 0.1
done
ended_by_itself && exit 1
listening || { kill "$first"; echo "the program never listened for a second start"; exit 1; }
sleep 3
ended_by_itself && exit 1
# A second start hands over to the running one and ends.
timeout 300 "$program"; second=$?
kill "$first"; wait "$first" 2>/dev/null
[ "$second" -eq 0 ] || { echo "the second start did not end cleanly (status $second)"; exit 1; }
echo "started, stayed up, and a second start ended"
