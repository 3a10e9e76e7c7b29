#!/usr/bin/env bash
# install-deps.sh waits for a package manager's lock that another process
# holds, says once what it waits for, and fails naming the holder when its
# bound runs out. The package commands are stand-ins on PATH and the lock is
# a scratch file held with flock(1): the machine's real package lock is never
# taken.
set -uo pipefail
script="$(cd "$(dirname "$0")/.." && pwd)/install-deps.sh"
for tool in flock stat awk; do
  command -v "$tool" > /dev/null || { echo "missing tool: $tool"; exit 1; }
done

tmp=$(mktemp -d)
holder_pid=""
cleanup() {
  rm -f "$tmp/hold"
  [ -n "$holder_pid" ] && kill "$holder_pid" 2> /dev/null
  wait 2> /dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

mkdir "$tmp/bin"
# Every package counts as missing; apt-get notes its arguments.
printf '#!/bin/sh\nexit 1\n' > "$tmp/bin/dpkg-query"
printf '#!/bin/sh\necho "$*" >> "%s/apt.log"\n' "$tmp" > "$tmp/bin/apt-get"
printf '#!/bin/sh\nexec "$@"\n' > "$tmp/bin/sudo"
chmod +x "$tmp/bin/"*
export PATH="$tmp/bin:$PATH"
export APT_LOCK_FILES="$tmp/lock-frontend"

passed=0
failed=0
check() {  # check NAME CONDITION...
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}
wait_for() {  # wait_for SECONDS CONDITION...
  local end=$((SECONDS + $1)); shift
  until "$@"; do [ "$SECONDS" -lt "$end" ] || return 1; sleep 0.1; done
}

# Holds the lock until $tmp/hold is removed.
hold_lock() {
  touch "$tmp/hold"
  flock -x "$APT_LOCK_FILES" sh -c "while [ -e '$tmp/hold' ]; do sleep 0.1; done" &
  holder_pid=$!
  wait_for 10 grep -q " $holder_pid " /proc/locks
}

# 1. A lock held for a while is waited for, with one line naming the holder.
hold_lock
APT_LOCK_WAIT=120 bash "$script" > "$tmp/out" 2>&1 &
run=$!
check "says what it waits for" wait_for 60 grep -q "is held by process $holder_pid (flock)" "$tmp/out"
sleep 1.5
check "no package command while the lock is held" test ! -e "$tmp/apt.log"
rm -f "$tmp/hold"
wait "$holder_pid"; holder_pid=""
wait "$run"; status=$?
check "goes on once the lock is free" test "$status" -eq 0
check "one waiting line" test "$(grep -c '^Waiting up to 120 s for the package manager: ' "$tmp/out")" -eq 1
check "update then install, each with apt's lock timeout" \
  grep -qzE '^-o DPkg::Lock::Timeout=[0-9]+ update -qq
-o DPkg::Lock::Timeout=[0-9]+ install -y -qq --no-install-recommends ' "$tmp/apt.log"
cat "$tmp/out"

# 2. A lock that outlasts the bound fails the set-up, naming the holder.
rm -f "$tmp/apt.log"
hold_lock
APT_LOCK_WAIT=2 bash "$script" > "$tmp/out" 2> "$tmp/err"; status=$?
check "fails when the bound runs out" test "$status" -ne 0
check "names the holder" grep -q "gave up after waiting 2 s for the package manager: $APT_LOCK_FILES is held by process $holder_pid (flock)" "$tmp/err"
check "runs no package command" test ! -e "$tmp/apt.log"
cat "$tmp/err"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
