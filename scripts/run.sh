#!/usr/bin/env bash
# Builds the program, makes a ready installation folder (once) and starts the program in it.
#   scripts/run.sh [installation folder, default ./install]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
folder="${1:-install}"
if [ ! -x build/release/app/jidelna ]; then
  echo "The program's window is not built yet; the table engine is, and bench/dbfscan reads any .dbf file:"
  echo "  build/release/bench/dbfscan --dump FILE.dbf"
  exit 0
fi
if [ ! -f "$folder/jidelna.ini" ] && [ -x build/release/tools/make_installation ]; then
  build/release/tools/make_installation "$folder"
fi
cd "$folder"
exec ../build/release/app/jidelna "$@"
