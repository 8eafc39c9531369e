#!/usr/bin/env bash
# Runs a command beside a simulated meter: the meter simulator plays the sample
# meter (share/descriptions/brisa_tarvo_v302.dsc with its option module) as
# unit 1 on a pseudo-terminal, exported as FENNICK_COM1, and on an emulated
# infrared medium in a private directory, exported as FENNICK_IRDA_DIR.
# The simulator stops when the command ends, also on Ctrl+C or a TERM or HUP
# signal (the command is ended first), and its directory is removed.
#
#   scripts/with-simulated-meter.sh COMMAND [ARGUMENT...]
set -euo pipefail

if (($# == 0)); then
  echo "usage: $0 COMMAND [ARGUMENT...]" >&2
  exit 2
fi

root=$(cd "$(dirname "$0")/.." && pwd)
meter=$root/share/descriptions/brisa_tarvo_v302.dsc
irda_device=0000B302
irda_name="Brisa Tarvo"

workdir=$(mktemp -d "${TMPDIR:-/tmp}/calvora-meter.XXXXXX")
irda_dir=$workdir/irda
sim_pid=""
command_pid=""

stop() {
  local status=$?
  trap - EXIT INT TERM HUP
  if [[ -n $command_pid ]] && kill -0 "$command_pid" 2>/dev/null; then
    kill -TERM "$command_pid" 2>/dev/null || true
    wait "$command_pid" 2>/dev/null || true
  fi
  if [[ -n $sim_pid ]] && kill -0 "$sim_pid" 2>/dev/null; then
    # Asked to quit, the simulator takes its devices off the medium itself.
    echo '{"cmd": "quit"}' >&"${SIM[1]}" 2>/dev/null || true
    for _ in $(seq 20); do
      kill -0 "$sim_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$workdir"
  exit "$status"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The simulator ignores Ctrl+C (Python keeps an ignored SIGINT ignored): it
# is stopped here, in order, after the command.
coproc SIM {
  trap '' INT
  exec /usr/bin/python3 "$root/tests/sim/meter_sim.py" --rtu --irda-dir "$irda_dir" --map "$meter" \
    2>"$workdir/simulator.log"
}
sim_pid=$SIM_PID

# Asks the simulator one control line and checks its answer.
ask() {
  local answer
  echo "$1" >&"${SIM[1]}"
  if ! read -r -t 10 answer <&"${SIM[0]}" || [[ $answer != *'"ok": true'* ]]; then
    echo "meter simulator: '$1' failed: ${answer:-no answer}" >&2
    exit 1
  fi
}

ready=""
if ! read -r -t 15 ready <&"${SIM[0]}" || [[ ! $ready =~ \"pty\":\ \"([^\"]+)\" ]]; then
  echo "meter simulator did not start: ${ready:-no answer}" >&2
  cat "$workdir/simulator.log" >&2 || true
  exit 1
fi
export FENNICK_COM1=${BASH_REMATCH[1]}
export FENNICK_IRDA_DIR=$irda_dir
ask "{\"cmd\": \"add_slave\", \"unit\": 1, \"irda_device\": \"$irda_device\", \"irda_name\": \"$irda_name\"}"
echo "Simulated meter \"$irda_name\" (unit 1) on FENNICK_COM1=$FENNICK_COM1 and in FENNICK_IRDA_DIR=$irda_dir" >&2

# In the background, so a signal reaches the traps at once; the command's
# standard input stays the terminal's.
"$@" <&0 &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=""
exit "$status"
