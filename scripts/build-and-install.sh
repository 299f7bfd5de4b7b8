#!/usr/bin/env bash
# Installs what is missing, builds the Release plug-in and installs the VST3 bundle into ~/.vst3.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DJORVQNT_BUILD_TESTS=OFF
cmake --build "$build" --config Release -j "$(nproc)"

bundle="$build/jorvQNT_artefacts/Release/VST3/jorvQNT.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/jorvQNT.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed VST3 bundle: $HOME/.vst3/jorvQNT.vst3"
echo "Standalone application: $build/jorvQNT_artefacts/Release/Standalone/jorvQNT"
echo "Benchmark: $build/bench/jorvqnt_bench"
