#!/usr/bin/env bash
# The test command: installs what the tests need, builds, starts the Firebird
# test server, runs every test and stops the server again.
# QUINDELMAR_BUILD_DIR chooses the build directory (default: build).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${QUINDELMAR_BUILD_DIR:-build}

bash scripts/setup.sh --tests </dev/null
bash scripts/check-format.sh </dev/null
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo </dev/null
cmake --build "$build" -j8 </dev/null

trap 'bash scripts/firebird-test-server.sh stop' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
server_env=$(bash scripts/firebird-test-server.sh start </dev/null)
eval "$server_env"
export QUINDELMAR_TEST_REQUIRE_ALL=1

status=0
ctest --test-dir "$build" --output-on-failure -j8 </dev/null || status=$?
exit "$status"
