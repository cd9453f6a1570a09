#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then runs the
# device, port-search, service-console and simulator-run tests again under ThreadSanitizer.
#   TORVAN_SKIP_SANITIZERS=1   only the normal build and tests
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash scripts/setup-debian.sh

build=${TORVAN_BUILD_DIR:-build}
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600

if [ "${TORVAN_SKIP_SANITIZERS:-0}" = 1 ]; then
  exit 0
fi

# The device worker, the port searches, the service-console thread and tests run on
# the simulator under TSan; any report fails the run.
tsan=${TORVAN_TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTORVAN_SANITIZE=thread -DTORVAN_BUILD_BENCHMARKS=OFF
cmake --build "$tsan" -j "$jobs" --target ergometer_thread_tests ergometer_console_tests \
  testengine_simulator_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
  ctest --test-dir "$tsan" -R '^(DeviceObject|PortSearch|CmdThread|TestRunOnSimulator)[A-Za-z]*\.' --no-tests=error \
    --output-on-failure -j "$jobs" --timeout 600
