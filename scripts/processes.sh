# shellcheck shell=bash
# Processes that a sourcing script starts and stops: the virtual display's (virtual-display.sh)
# and the Wayland session's (wayland-session.sh).
#
#   stopProcess PID
#   waitForCommand ERROR SECONDS PID WHAT LOGS COMMAND...

# stopProcess PID: ends the process and waits for its end (up to 5 s for one that is not our
# child, then it is killed).
stopProcess() {
  local i
  kill "$1" 2>/dev/null || return 0
  wait "$1" 2>/dev/null || true
  for i in $(seq 50); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
}

# waitForCommand ERROR SECONDS PID WHAT LOGS COMMAND...: polls the command until it succeeds;
# fails when the process PID ends first or the time runs out, saying so through the function
# ERROR, naming WHAT and the folder LOGS of its output.
waitForCommand() {
  local error=$1 limit=$2 pid=$3 what=$4 logs=$5 deadline=$((SECONDS + $2))
  shift 5
  until "$@" >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { "$error" "$what ended at its start (see $logs)"; return 1; }
    [ $SECONDS -lt $deadline ] || { "$error" "$what did not answer within $limit s (see $logs)"; return 1; }
    sleep 0.1
  done
}
