#!/usr/bin/env bash
# Installs what is missing, builds the tests (and the VST3 bundle the host test loads)
# as the install command builds the plug-in (Release, link-time optimisation), runs every
# test (the engine tests also on emulated processors, see tests/CMakeLists.txt), then
# builds the concurrency tests with ThreadSanitizer and runs them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
jobs="$(nproc)"

build="$root/build/tests"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DJORVQNT_BUILD_BENCH=OFF -DJORVQNT_LTO=ON
cmake --build "$build" -j "$jobs"

tsan="$root/build/tsan"
cmake -S "$root" -B "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJORVQNT_SANITIZE_THREAD=ON \
      -DJORVQNT_BUILD_BENCH=OFF -DJORVQNT_RACE_TESTS_ONLY=ON
cmake --build "$tsan" -j "$jobs" --target jorvqnt_race_tests

status=0
(cd "$build" && ctest --output-on-failure -j "$jobs") || status=1
(cd "$tsan" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
     ctest --output-on-failure -j "$jobs") || status=1
exit $status
