#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine needs, builds Calvora (release) and
# starts the program with the arguments given.
#
#   scripts/run.sh [--simulated-meter] [PROJECT-FILE]
#
# --simulated-meter first starts the meter simulator playing the sample meter
# as unit 1 on COM1 (FENNICK_COM1) and on the emulated infrared medium
# (FENNICK_IRDA_DIR), and stops it when the program ends, Ctrl+C included
# (see scripts/with-simulated-meter.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

simulated_meter=no
if [[ ${1:-} == --simulated-meter ]]; then
  simulated_meter=yes
  shift
fi

scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"

program=build/release/shell/calvora
if [[ ! -x $program ]]; then
  echo "Built the libraries into build/release, but $program is missing." >&2
  exit 1
fi
if [[ $simulated_meter == yes ]]; then
  exec scripts/with-simulated-meter.sh "$program" "$@"
fi
exec "$program" "$@"
