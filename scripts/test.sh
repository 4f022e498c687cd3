#!/usr/bin/env bash
# Builds the debug preset (with sanitizers) and runs every test; a private MariaDB server is started
# for the web tests and stopped afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)"

if [ -x tests/mariadb/server.sh ]; then
  export JIDELNA_TEST_MARIADB_DIR="${JIDELNA_TEST_MARIADB_DIR:-$(mktemp -d /tmp/jidelna-mariadb.XXXXXX)}"
  tests/mariadb/server.sh start "$JIDELNA_TEST_MARIADB_DIR"
  trap 'tests/mariadb/server.sh stop "$JIDELNA_TEST_MARIADB_DIR"' EXIT
  # shellcheck disable=SC1091
  source "$JIDELNA_TEST_MARIADB_DIR/env"
fi

ctest --preset debug --no-tests=error "$@"
