#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine needs, builds Calvora (release) and
# starts the program with the arguments given.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"

if [[ -x build/release/shell/calvora ]]; then
  exec build/release/shell/calvora "$@"
fi
echo "Built the libraries into build/release, but build/release/shell/calvora is missing." >&2
exit 1
