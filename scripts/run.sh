#!/usr/bin/env bash
# Installs what is missing, builds everything and starts it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash scripts/setup-debian.sh

build=${TORVAN_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"

bin="$build/bin"
if [ -x "$bin/torvan-touch" ]; then
  exec "$bin/torvan-touch" "$@"
elif [ -x "$bin/ergosim" ]; then
  echo "Starting the ergometer simulator as COM3 (Ctrl+C ends it)."
  exec "$bin/ergosim" --port-dir "$bin/ports" --port COM3 "$@"
else
  echo "Built into $bin."
fi
