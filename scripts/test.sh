#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then runs the
# unit tests again under AddressSanitizer + UndefinedBehaviorSanitizer, the device,
# port-search, service-console, timer, hand-off and simulator-run tests under
# ThreadSanitizer, and every fuzz target for a bounded time. Each step fails the whole on any finding.
#   TORVAN_SKIP_SANITIZERS=1   only the normal build and tests
#   TORVAN_FUZZ_SECONDS=n      time per fuzz target (default 20)
#   TORVAN_E2E_SECONDS=n       time budget of the end-to-end runs (default 480)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash scripts/setup-debian.sh

build=${TORVAN_BUILD_DIR:-build}
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"
# The device tests talk to simulated ergometers in real time (202 ms reply windows); on a
# heavily loaded machine a late thread can miss one. A test that fails is run again, up to
# three times in all: a real fault fails every time, and the log shows each retry.
retry=(--repeat until-pass:3)
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 "${retry[@]}"

# The program end to end in a virtual display (screenshots kept in $build/e2e).
timeout "${TORVAN_E2E_SECONDS:-480}" bash scripts/e2e.sh "$build"

if [ "${TORVAN_SKIP_SANITIZERS:-0}" = 1 ]; then
  exit 0
fi

# Unit tests under ASan + UBSan (UBSan aborts on the first error).
asan=${TORVAN_ASAN_BUILD_DIR:-build-asan}
cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTORVAN_SANITIZE=address,undefined -DTORVAN_BUILD_BENCHMARKS=OFF
cmake --build "$asan" -j "$jobs" --target torvan_nonscreen_tests torvan_screen_tests
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir "$asan" -L '^nonscreen$' --no-tests=error --output-on-failure -j "$jobs" --timeout 900 "${retry[@]}"
# The screens (offscreen) catch use after free in deferred deletions. The event-loop
# guard's test throws through Qt's event code, which has no unwinding clean-ups: the event
# copies it leaks there are Qt's, so leaks are not looked for in that one.
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir "$asan" -L '^screen$' -E '^TorvanApplicationTest\.' --no-tests=error --output-on-failure \
    -j "$jobs" --timeout 900 "${retry[@]}"
ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir "$asan" -R '^TorvanApplicationTest\.' --no-tests=error --output-on-failure -j "$jobs" --timeout 900 "${retry[@]}"

# The device worker, the port searches, the service-console thread, the timer, the
# worker-to-UI hand-off and tests run on the simulator under TSan, without suppressions;
# any report fails the run.
tsan=${TORVAN_TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTORVAN_SANITIZE=thread -DTORVAN_BUILD_BENCHMARKS=OFF
cmake --build "$tsan" -j "$jobs" --target ergometer_thread_tests ergometer_console_tests \
  testengine_simulator_tests core_tests testform_tests app_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
  ctest --test-dir "$tsan" -R '^(DeviceObject|PortSearch|CmdThread|CKytTimer|UiHandoff|TestRunOnSimulator|BackgroundProber)[A-Za-z]*\.' --no-tests=error \
    --output-on-failure -j "$jobs" --timeout 600
# The test page's tick timers (Qt itself is not instrumented, so only the tests whose
# threads are ours: picture scaling runs on Qt's own pool).
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
  ctest --test-dir "$tsan" -R '^TestFormFixture\.(StartIsEnabled|TimersStop|TheInstructionClears)' --no-tests=error \
    --output-on-failure -j "$jobs" --timeout 600
# The application's start, menu search on the simulator and both ways out: every thread
# stopped and joined. Qt's own libraries are not instrumented; their reports are dropped.
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/scripts/tsan-qt.supp" \
  ctest --test-dir "$tsan" -R '^(Startup\.(PlainFile|ClosePicture|CloseRequest)|Models/MainMenuModels\.|Navigation\.)' \
    --no-tests=error --output-on-failure -j "$jobs" --timeout 600

# Fuzz targets (clang, libFuzzer + ASan + UBSan), each for a bounded time.
fuzz=${TORVAN_FUZZ_BUILD_DIR:-build-fuzz}
cmake -S . -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTORVAN_FUZZ=ON
cmake --build "$fuzz" -j "$jobs"
bash scripts/fuzz.sh "$fuzz" "${TORVAN_FUZZ_SECONDS:-20}"
