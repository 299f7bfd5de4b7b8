#!/usr/bin/env bash
# Installs what is missing, then builds and runs three trees (tests/CMakeLists.txt
# says what each holds): the unit tests, the host tests and the Standalone as the
# install command builds the plug-in (Release, link-time optimisation; the engine
# tests also on emulated processors); the concurrency tests under ThreadSanitizer;
# the editor window tests, the concurrency tests and the unit tests of every area
# but the editor's components under AddressSanitizer with
# UndefinedBehaviorSanitizer. Windows open on a private Xvfb display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
jobs="$(nproc)"

build="$root/build/tests"
# The benchmark programs build here too (not run): the install command builds
# them, so a change that breaks them fails here first.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DJORVQNT_BUILD_BENCH=ON -DJORVQNT_LTO=ON \
      -DJORVQNT_TEST_SET=shipped
cmake --build "$build" -j "$jobs"

tsan="$root/build/tsan"
cmake -S "$root" -B "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJORVQNT_SANITIZE_THREAD=ON \
      -DJORVQNT_BUILD_BENCH=OFF -DJORVQNT_TEST_SET=thread
cmake --build "$tsan" -j "$jobs" --target jorvqnt_race_tests

asan="$root/build/asan"
cmake -S "$root" -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJORVQNT_SANITIZE_ADDRESS=ON -DJORVQNT_SANITIZE_UNDEFINED=ON \
      -DJORVQNT_BUILD_BENCH=OFF -DJORVQNT_TEST_SET=address
cmake --build "$asan" -j "$jobs" --target jorvqnt_editor_tests jorvqnt_race_tests jorvqnt_tests

# A display of our own. JUCE asks for window-manager atoms that a bare Xvfb
# does not have yet: they are interned before the first window opens.
display=":$(( 90 + RANDOM % 400 ))"
Xvfb "$display" -screen 0 1920x1080x24 -noreset -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY="$display"
for _ in $(seq 1 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
for atom in WM_PROTOCOLS WM_DELETE_WINDOW WM_TAKE_FOCUS WM_STATE WM_CHANGE_STATE _NET_WM_NAME _NET_WM_ICON_NAME \
            _NET_WM_STATE _NET_WM_STATE_HIDDEN _NET_WM_STATE_ABOVE _NET_WM_STATE_MODAL _NET_WM_STATE_SKIP_TASKBAR \
            _NET_WM_STATE_FULLSCREEN _NET_WM_PID _NET_WM_PING _NET_WM_USER_TIME _NET_WM_DESKTOP _NET_WM_WINDOW_TYPE \
            _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_DIALOG _NET_WM_WINDOW_TYPE_COMBO _NET_WM_WINDOW_TYPE_TOOLTIP \
            _NET_WM_WINDOW_TYPE_DOCK _KDE_NET_WM_WINDOW_TYPE_OVERRIDE _NET_FRAME_EXTENTS _NET_REQUEST_FRAME_EXTENTS \
            _NET_ACTIVE_WINDOW _NET_SUPPORTED _NET_SUPPORTING_WM_CHECK _NET_WORKAREA _NET_CURRENT_DESKTOP _NET_WM_ICON \
            _MOTIF_WM_HINTS UTF8_STRING CLIPBOARD TARGETS _XEMBED _XEMBED_INFO XdndAware XdndEnter XdndLeave \
            XdndPosition XdndStatus XdndDrop XdndFinished XdndSelection XdndTypeList XdndActionList \
            XdndActionDescription XdndActionCopy XdndActionPrivate text/plain text/uri-list; do
    xprop -root -f JORVQNT_SCRATCH 32a -set JORVQNT_SCRATCH "$atom" > /dev/null 2>&1 || true
done
xprop -root -remove JORVQNT_SCRATCH > /dev/null 2>&1 || true

status=0
(cd "$build" && ctest --output-on-failure -j "$jobs") || status=1
(cd "$tsan" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
     ctest --output-on-failure -j "$jobs") || status=1
(cd "$asan" && ASAN_OPTIONS="detect_leaks=1 halt_on_error=1" UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1" \
     LSAN_OPTIONS="suppressions=$root/tests/editor/window/lsan-suppressions.txt print_suppressions=0" \
     ctest --output-on-failure -j "$jobs") || status=1
exit $status
