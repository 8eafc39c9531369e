#!/usr/bin/env bash
# What `scripts/run.sh` builds and starts: the calvora target brings the
# sample descriptions and the sample project and nothing of the tests or
# benchmarks (asked of the build tree's own ninja); run.sh builds that target
# alone; with --simulated-meter and no project named it opens the user's copy
# of the sample project, made once in ~/Documents/Calvora and never
# overwritten; file names relative to the folder it was started in reach the
# program absolute (run.sh run in a copy whose installer, cmake, meter
# wrapper and program only say how they were called, with a home of its own).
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
mkdir -p "$copy/scripts" "$scratch/bin" "$copy/build/release/shell" "$copy/build/release/share/calvora/projects"
cp "$root/scripts/run.sh" "$root/scripts/user-sample-project.sh" "$copy/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$copy/scripts/install-deps.sh"
printf '#!/bin/sh\necho "wrapper $*" >>"%s"\n' "$scratch/calls" >"$copy/scripts/with-simulated-meter.sh"
printf '#!/bin/sh\necho "cmake $*" >>"%s"\n' "$scratch/calls" >"$scratch/bin/cmake"
printf '#!/bin/sh\necho "program $*" >>"%s"\n' "$scratch/calls" >"$copy/build/release/shell/calvora"
chmod +x "$copy/scripts/"*.sh "$scratch/bin/cmake" "$copy/build/release/shell/calvora"
template=$copy/build/release/share/calvora/projects/sample_bus.cvz
printf 'the sample as the build wrote it\n' >"$template"
home=$scratch/home
mkdir -p "$home" "$scratch/elsewhere"
user_copy=$home/Documents/Calvora/sample_bus.cvz

# run.sh started from $scratch/elsewhere with a home of its own.
run() {
  : >"$scratch/calls"
  (cd "$scratch/elsewhere" && HOME=$home PATH=$scratch/bin:$PATH "$copy/scripts/run.sh" "$@" 2>>"$scratch/errors") ||
    fail "run.sh $* ended with $?"
}

run --simulated-meter
grep -Eq '^cmake --build --preset release -j [0-9]+ --target calvora$' "$scratch/calls" ||
  fail "run.sh does not build the calvora target alone: $(grep -- --build "$scratch/calls")"
grep -qxF "wrapper build/release/shell/calvora $user_copy" "$scratch/calls" ||
  fail "run.sh --simulated-meter does not open the user's copy of the sample: $(grep wrapper "$scratch/calls")"
cmp -s "$template" "$user_copy" || fail "the user's copy is not the sample project"
grep -qF "$user_copy" "$scratch/errors" || fail "run.sh does not say where the copy is: $(cat "$scratch/errors")"
[[ -w $user_copy ]] || fail "the user's copy cannot be saved"

# The user's meters saved in the copy, the template written again by a build:
# the next start opens the copy as the user left it.
printf 'the user saved a meter here\n' >"$user_copy"
printf 'the sample as the next build wrote it\n' >"$template"
run --simulated-meter
grep -qxF "wrapper build/release/shell/calvora $user_copy" "$scratch/calls" ||
  fail "the second start does not open the copy: $(grep wrapper "$scratch/calls")"
[[ $(cat "$user_copy") == 'the user saved a meter here' ]] || fail "the second start overwrote the copy"
[[ $(ls -A "$home/Documents/Calvora") == sample_bus.cvz ]] ||
  fail "beside the copy: $(ls -A "$home/Documents/Calvora" | tr '\n' ' ')"

# File names relative to the folder run.sh was started in, switches and
# what follows "--" as the program's command line reads them.
run --simulated-meter plant.cvz
grep -qxF "wrapper build/release/shell/calvora $scratch/elsewhere/plant.cvz" "$scratch/calls" ||
  fail "a relative project is not made absolute: $(grep wrapper "$scratch/calls")"
run -Embedding ../site/plant.cvz /srv/abs.cvz
grep -qxF "program -Embedding $scratch/elsewhere/../site/plant.cvz /srv/abs.cvz" "$scratch/calls" ||
  fail "switches or absolute names changed: $(grep program "$scratch/calls")"
run -- -x.cvz --
grep -qxF "program -- $scratch/elsewhere/-x.cvz $scratch/elsewhere/--" "$scratch/calls" ||
  fail "names after \"--\" are not made absolute: $(grep program "$scratch/calls")"

run
grep -qx 'program ' "$scratch/calls" || fail "run.sh alone starts the program with arguments: $(grep program "$scratch/calls")"

if ((failures)); then
  exit 1
fi
echo "run.sh builds the program alone, opens the user's copy of the sample project and absolute file names"
