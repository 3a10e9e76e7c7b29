#!/usr/bin/env bash
# Installs what is missing, builds the program, makes the demonstration job
# once (in the program's per-user data folder) and starts the program. When
# no map database is set yet, the program's settings are pointed at the
# demonstration job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target velantra2012 diredazivu segmarudll nodalexdll demojob
"$BUILD_DIR/bin/demojob" --ajustes
exec "$BUILD_DIR/bin/velantra2012" "$@"
