#!/usr/bin/env bash
# What `scripts/run.sh` builds and starts: the calvora target brings the
# sample descriptions and the sample project and nothing of the tests or
# benchmarks (asked of the build tree's own ninja); run.sh builds that target
# alone and, with --simulated-meter and no project named, opens the sample
# project (run.sh run in a copy whose installer, cmake, meter wrapper and
# program only say how they were called).
#
#   run_script_test.sh BUILD-DIRECTORY NINJA
set -uo pipefail

build=$1
ninja=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# ---- the program target's inputs
inputs=$("$ninja" -C "$build" -t inputs calvora) || fail "ninja -t inputs calvora"
for needed in share/calvora_sample_descriptions share/calvora_sample_project; do
  grep -qx "$needed" <<<"$inputs" || fail "calvora does not depend on $needed"
done
if grep -E '(^|/)(tests|bench)/' <<<"$inputs" >"$scratch/extra"; then
  fail "calvora depends on test or benchmark files: $(head -3 "$scratch/extra" | tr '\n' ' ')"
fi
[[ -s $build/share/calvora/projects/sample_bus.cvz ]] || fail "no sample project in $build/share/calvora/projects"

# ---- run.sh in a copy with stand-ins
copy=$scratch/clone
mkdir -p "$copy/scripts" "$scratch/bin" "$copy/build/release/shell"
cp "$root/scripts/run.sh" "$copy/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$copy/scripts/install-deps.sh"
printf '#!/bin/sh\necho "wrapper $*" >>"%s"\n' "$scratch/calls" >"$copy/scripts/with-simulated-meter.sh"
printf '#!/bin/sh\necho "cmake $*" >>"%s"\n' "$scratch/calls" >"$scratch/bin/cmake"
printf '#!/bin/sh\necho "program $*" >>"%s"\n' "$scratch/calls" >"$copy/build/release/shell/calvora"
chmod +x "$copy/scripts/"*.sh "$scratch/bin/cmake" "$copy/build/release/shell/calvora"

run() {
  : >"$scratch/calls"
  PATH=$scratch/bin:$PATH "$copy/scripts/run.sh" "$@" || fail "run.sh $* ended with $?"
}

run --simulated-meter
grep -Eq '^cmake --build --preset release -j [0-9]+ --target calvora$' "$scratch/calls" ||
  fail "run.sh does not build the calvora target alone: $(grep -- --build "$scratch/calls")"
grep -qx 'wrapper build/release/shell/calvora build/release/share/calvora/projects/sample_bus.cvz' "$scratch/calls" ||
  fail "run.sh --simulated-meter does not open the sample project: $(grep wrapper "$scratch/calls")"

run --simulated-meter plant.cvz
grep -qx 'wrapper build/release/shell/calvora plant.cvz' "$scratch/calls" ||
  fail "a project named is not the one opened: $(grep wrapper "$scratch/calls")"

run
grep -qx 'program ' "$scratch/calls" || fail "run.sh alone starts the program with arguments: $(grep program "$scratch/calls")"

if ((failures)); then
  exit 1
fi
echo "run.sh builds the program alone and opens the sample project"
