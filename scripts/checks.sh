# Sourced by the check scripts: named checks that print PASS or FAIL, and a closing count.
checks_passed=0
checks_failed=0

# check "what is checked" command...: runs the command quietly; on failure prints its output.
check() {
  local what=$1 output
  shift
  if output=$("$@" 2>&1); then
    echo "PASS: $what"
    checks_passed=$((checks_passed + 1))
  else
    echo "FAIL: $what"
    [ -n "$output" ] && sed 's/^/    /' <<<"$output"
    checks_failed=$((checks_failed + 1))
  fi
}

# Ends the script: "checks: N passed, N failed", failing when any check failed.
checks_done() {
  echo "checks: $checks_passed passed, $checks_failed failed"
  [ "$checks_failed" -eq 0 ]
}

# run_quietly log command...: runs a build step, showing its log only when it fails.
run_quietly() {
  local log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    echo "FAIL: $*"
    tail -40 "$log" | sed 's/^/    /'
    return 1
  fi
}
