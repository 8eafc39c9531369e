#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine needs, builds the sanitizer presets
# and runs every test: the whole suite under Address + UB sanitizers, then the
# threaded tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# Formatting first: a file out of style fails the run before any build.
scripts/format.sh --check

jobs=$(nproc)
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# Only the threaded tests run under ThreadSanitizer: only they are built.
cmake --preset tsan
cmake --build --preset tsan -j "$jobs" --target calvora_thread_tests
ctest --preset tsan -j "$jobs" -L threads
