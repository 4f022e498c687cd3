#!/usr/bin/env bash
# Checks that every source file includes only from its own layer or the layers below it:
#   dbf < platform < app < billing < program < tools, bench
# Tests may include any layer. Prints each include that points upwards; exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
rank() {
  case "$1" in
    dbf) echo 0 ;; platform) echo 1 ;; app) echo 2 ;; billing) echo 3 ;; program) echo 4 ;;
    tools|bench) echo 5 ;; *) echo -1 ;;
  esac
}
status=0
while IFS= read -r file; do
  own=$(rank "${file%%/*}")
  while IFS= read -r line; do
    target=${line#*\"}
    target=${target%%/*}
    r=$(rank "$target")
    if [ "$r" -gt "$own" ]; then
      echo "$file: $line"
      status=1
    fi
  done < <(grep -E '^#include "[a-z_]+/' "$file" || true)
done < <(git ls-files 'dbf/*' 'platform/*' 'app/*' 'billing/*' 'program/*' 'tools/*' 'bench/*' | grep -E '\.(cpp|h)$')
[ "$status" -eq 0 ] && echo "Every include points to the file's own layer or one below it."
exit "$status"
