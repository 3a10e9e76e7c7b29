#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the peer checks need.
# Only missing packages are installed, so a prepared machine pays nothing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqt6sql6-sqlite qt6-translations-l10n
  libsqlite3-dev sqlite3
  libxml2-utils
  gdal-bin gdal-data shapelib
  locales-all
  xxd rsync
  xvfb openbox xdotool wmctrl x11-utils
  mdbtools poppler-utils
  libgeos-dev python3-shapely python3-gdal
  qhull-bin
  libcgal-dev
  clang libclang-rt-dev lld libxml2-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# On a freshly booted machine the system's own updater often holds the
# package manager's locks for the first minutes: wait for them, up to
# APT_LOCK_WAIT seconds, rather than fail at once.
APT_LOCK_WAIT="${APT_LOCK_WAIT:-600}"
APT_LOCK_FILES="${APT_LOCK_FILES:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock}"
PROC_LOCKS="${PROC_LOCKS:-/proc/locks}"

# Names the first lock file that a process holds, and the process, or
# prints nothing. It reads the kernel's lock table and takes no lock itself.
lock_holder() {
  local f dev ino id pid name
  for f in $APT_LOCK_FILES; do
    read -r dev ino < <(stat -L -c '%d %i' "$f" 2>/dev/null) || continue
    id=$(printf '%02x:%02x:%s' $(( (dev >> 8) & 0xfff )) $(( (dev & 0xff) | ((dev >> 12) & 0xfff00) )) "$ino")
    pid=$(awk -v id="$id" '$2 != "->" && $6 == id { print $5; exit }' "$PROC_LOCKS")
    if [ -n "$pid" ]; then
      name=$(cat "/proc/$pid/comm" 2>/dev/null || echo "?")
      echo "$f is held by process $pid ($name)"
      return
    fi
  done
}

# Waits until no package process holds a lock, saying once what it waits
# for; fails naming the holder when the deadline (in SECONDS) passes.
wait_for_package_locks() {
  local deadline=$1 holder said=""
  while holder=$(lock_holder) && [ -n "$holder" ]; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "install-deps: gave up after waiting ${APT_LOCK_WAIT} s for the package manager: $holder" >&2
      return 1
    fi
    if [ -z "$said" ]; then
      echo "Waiting up to ${APT_LOCK_WAIT} s for the package manager: $holder"
      said=1
    fi
    sleep 1
  done
}

# apt-get with the wait: apt's own lock timeout covers a lock taken between
# the check and the call, except the package lists' lock of "update", so a
# call that fails while another process holds a lock is tried again.
apt_get() {
  local deadline=$((SECONDS + APT_LOCK_WAIT)) left
  while true; do
    wait_for_package_locks "$deadline" || return 1
    left=$((deadline - SECONDS)); [ "$left" -gt 0 ] || left=1
    if $SUDO apt-get -o DPkg::Lock::Timeout="$left" "$@"; then return 0; fi
    if [ -z "$(lock_holder)" ] || [ "$SECONDS" -ge "$deadline" ]; then return 1; fi
  done
}

apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
