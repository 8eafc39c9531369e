#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine needs, builds the program (release:
# the calvora target with the sample descriptions and the sample project, no
# tests or benchmarks) and starts it with the arguments given.
#
#   scripts/run.sh [--simulated-meter] [PROJECT-FILE]
#
# --simulated-meter first starts the meter simulator playing the sample meter
# as unit 1 on COM1 (FENNICK_COM1) and on the emulated infrared medium
# (FENNICK_IRDA_DIR), and stops it when the program ends, Ctrl+C included
# (see scripts/with-simulated-meter.sh). Without a project file it opens the
# user's copy of the sample project (~/Documents/Calvora/sample_bus.cvz, made
# from the template beside the program the first time and kept from then on,
# see scripts/user-sample-project.sh), whose Modbus RTU driver folder scans
# the bus.
#
# File names given relative to the folder run.sh is started in open there,
# although the script works from the clone's folder.
set -euo pipefail

simulated_meter=no
if [[ ${1:-} == --simulated-meter ]]; then
  simulated_meter=yes
  shift
fi

arguments=()
switches_ended=no
for argument in "$@"; do
  if [[ $switches_ended == no && $argument == -- ]]; then
    switches_ended=yes
  elif [[ ($switches_ended == no && $argument == -?*) || $argument == /* ]]; then
    :
  else
    argument=$PWD/$argument
  fi
  arguments+=("$argument")
done
set -- "${arguments[@]}"
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target calvora

program=build/release/shell/calvora
sample_project=build/release/share/calvora/projects/sample_bus.cvz
if [[ ! -x $program ]]; then
  echo "Built the libraries into build/release, but $program is missing." >&2
  exit 1
fi
if [[ $simulated_meter == yes ]]; then
  if (($# == 0)); then
    set -- "$(scripts/user-sample-project.sh "$sample_project")"
  fi
  exec scripts/with-simulated-meter.sh "$program" "$@"
fi
exec "$program" "$@"
