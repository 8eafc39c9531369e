#!/usr/bin/env bash
# scripts/with-simulated-meter.sh, the part of `scripts/run.sh --simulated-meter`
# that plays the meter: the meter answers Modbus on FENNICK_COM1 (registers and
# Report Slave ID of the sample meter, read with mbpoll, a master nobody here
# wrote) and is on the infrared medium in FENNICK_IRDA_DIR; when the command
# ends, or on Ctrl+C (SIGINT to the whole process group) or SIGTERM to the
# script, the command and the simulator are gone and the directory removed.
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
wrapper=$root/scripts/with-simulated-meter.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# The command run beside the meter ($0 the scratch directory) writes down what it saw: the exported
# names, the wrapper's children (the simulator among them) and itself.
record='echo "$FENNICK_COM1" >"$0/com1"; echo "$FENNICK_IRDA_DIR" >"$0/irda";
  ps -o pid= --ppid $PPID | tr -d " " | grep -vx "$$" >"$0/children"; echo $$ >"$0/self"'

alive() {
  local pid
  for pid in "$@"; do
    # A zombie no longer runs anything.
    if [[ -e /proc/$pid ]] && ! grep -q '^State:[[:space:]]*Z' "/proc/$pid/status" 2>/dev/null; then
      return 0
    fi
  done
  return 1
}

expect_gone() {
  local label=$1
  local pids
  pids=$(cat "$scratch/children" "$scratch/self" 2>/dev/null | tr '\n' ' ')
  for _ in $(seq 50); do
    # shellcheck disable=SC2086
    alive $pids || break
    sleep 0.1
  done
  # shellcheck disable=SC2086
  alive $pids && fail "$label: processes still running: $pids"
  [[ -e $(cat "$scratch/irda") ]] && fail "$label: the infrared directory $(cat "$scratch/irda") is left behind"
  return 0
}

# 1. Talk Modbus to the meter, then let the command end normally.
output=$("$wrapper" bash -c "$record"'
  mbpoll -m rtu -a 1 -b 19200 -P none -t 4 -r 7000 -c 6 -1 -o 2 "$FENNICK_COM1" || exit 11
  mbpoll -m rtu -a 1 -b 19200 -P none -u -1 -o 2 "$FENNICK_COM1" || exit 12
  ls "$FENNICK_IRDA_DIR"/*/FlowMeter >/dev/null || exit 13
  cat "$FENNICK_IRDA_DIR"/*/name; echo
  exit 7' "$scratch" 2>&1)
status=$?
[[ $status == 7 ]] || fail "the command's exit status 7 came back as $status: $output"
[[ $(cat "$scratch/com1") == /dev/pts/* ]] || fail "FENNICK_COM1 is not a pseudo-terminal: $(cat "$scratch/com1")"
[[ -n $(cat "$scratch/children") ]] || fail "no simulator ran beside the command"
# "Brisa Tarvo" as the device type text at 4:7000: "Br" "is" "a " "Ta" "rv" "o\0".
grep -q '\[7000\]:[[:space:]]*17010' <<<"$output" || fail "register 7000 is not 'Br': $output"
grep -q '\[7005\]:[[:space:]]*28416' <<<"$output" || fail "register 7005 is not 'o': $output"
grep -q 'Ostra Flow.*Brisa Tarvo.*Tarvo Bus' <<<"$output" || fail "Report Slave ID does not name the sample meter: $output"
grep -qx 'Brisa Tarvo' <<<"$output" || fail "no device named 'Brisa Tarvo' on the infrared medium: $output"
expect_gone "after the command"

# 2. Ctrl+C: SIGINT to the whole foreground process group.
for signal in INT TERM; do
  rm -f "$scratch"/*
  # A background job of this script starts with SIGINT ignored; a script
  # started from a terminal does not.
  setsid env --default-signal=INT "$wrapper" bash -c "$record"'; sleep 300' "$scratch" >/dev/null 2>&1 &
  wrapper_pid=$!
  for _ in $(seq 100); do
    [[ -s $scratch/self ]] && break
    sleep 0.1
  done
  if [[ ! -s $scratch/self ]]; then
    fail "$signal: the command never ran"
    kill -KILL -- "-$wrapper_pid" 2>/dev/null
    continue
  fi
  if [[ $signal == INT ]]; then
    kill -INT -- "-$wrapper_pid" # the terminal's Ctrl+C
  else
    kill -TERM "$wrapper_pid" # the script alone
  fi
  for _ in $(seq 50); do
    alive "$wrapper_pid" || break
    sleep 0.1
  done
  if alive "$wrapper_pid"; then
    fail "$signal: the script still runs"
    kill -KILL -- "-$wrapper_pid" 2>/dev/null
  fi
  wait "$wrapper_pid"
  status=$?
  [[ $status -ge 128 ]] || fail "$signal: the script ended with $status, not as signalled"
  expect_gone "$signal"
done

if ((failures)); then
  exit 1
fi
echo "simulated meter: all checks passed"
