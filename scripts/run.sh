#!/usr/bin/env bash
# Builds the program, makes a ready installation folder (once) and starts the program in it.
#   scripts/run.sh [FOLDER [/ES]]   FOLDER defaults to ./install and is made, with a sample school, when it
#                                   has no jidelna.ini yet
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
folder="${1:-install}"
[ $# -gt 0 ] && shift
program="$PWD/build/release/program/jidelna"
if [ ! -f "$folder/jidelna.ini" ]; then
  # A first installation, filled with a sample school so that there is something to look at.
  build/release/tools/make_installation "$folder" --sample 200
fi
cd "$folder"
exec "$program" "$@"
