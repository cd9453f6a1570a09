#!/usr/bin/env bash
# Installs what is missing, builds everything and starts Torvan Touch Software.
#
# What is configured in build/bin/Settings.ini is used as it is. What is not gets an
# embedded default:
#   - no real serial port configured (and TORVAN_PORT_DIR not set): the ergometer
#     simulator (v11, model QX9) runs as COM3 in a private port folder while the
#     program runs, and stops when it ends. A real port is an alias in build/bin/ports
#     to a serial device, or a USB serial adapter (COM5 and up) that is plugged in;
#     with TORVAN_PORT_DIR set, that folder is used as it is;
#   - no database configured: a demo database (two groups, a dozen persons, one custom
#     protocol, written as the person-management program would) beside the program,
#     and Settings.ini pointing at it.
#   - no display: a virtual one (Xvfb) on :99 or the next free number.
# Arguments go to the program ("-debug" opens the debug console on standard error).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash scripts/setup-debian.sh

build=${TORVAN_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"

bin=$(cd "$build/bin" && pwd)
ini="$bin/Settings.ini"

# The value of a key in a section of Settings.ini (case-insensitive names, CRLF allowed).
ini_value() {
  [ -f "$ini" ] || return 0
  awk -v section="$1" -v key="$2" '
    { sub(/\r$/, "") }
    /^[ \t]*\[/ { s = $0; gsub(/^[ \t]*\[|\][ \t]*$/, "", s); in_section = (tolower(s) == tolower(section)); next }
    in_section {
      eq = index($0, "="); if (eq == 0) next
      k = substr($0, 1, eq - 1); gsub(/^[ \t]+|[ \t]+$/, "", k)
      if (tolower(k) == tolower(key)) { v = substr($0, eq + 1); gsub(/^[ \t]+|[ \t]+$/, "", v); print v; exit }
    }' "$ini"
}

# Sets a key in a section, adding the section or the key where missing, keeping the rest.
ini_set() {
  local tmp
  tmp=$(mktemp)
  if [ -f "$ini" ]; then cp "$ini" "$tmp"; fi
  awk -v section="$1" -v key="$2" -v value="$3" '
    function flush() { if (in_section && !done) { print key "=" value; done = 1 } }
    { line = $0; sub(/\r$/, "", line) }
    line ~ /^[ \t]*\[/ {
      flush()
      s = line; gsub(/^[ \t]*\[|\][ \t]*$/, "", s); in_section = (tolower(s) == tolower(section)); seen = seen || in_section
      print; next
    }
    in_section && index(line, "=") > 0 {
      k = substr(line, 1, index(line, "=") - 1); gsub(/^[ \t]+|[ \t]+$/, "", k)
      if (tolower(k) == tolower(key)) { if (!done) print key "=" value; done = 1; next }
    }
    { print }
    END { flush(); if (!seen) { print "[" section "]"; print key "=" value } }' "$tmp" > "$tmp.new"
  mv "$tmp.new" "$ini"
  rm -f "$tmp"
}

# True when COMn names a serial device that an ergometer is plugged into: an alias in
# the program's port folder to a device that is not a pseudo-terminal, or a USB serial
# adapter (COM5..COM12 -> ttyUSB0..7, COM13..COM20 -> ttyACM0..7) that is there. The
# built-in ports (COM1..COM4) exist on most machines whatever is plugged in: they count
# through an alias only.
real_port() {
  local name=$1 n dev alias
  [[ "$name" =~ ^[Cc][Oo][Mm]([0-9]+)$ ]] || return 1
  n=${BASH_REMATCH[1]}
  alias="$bin/ports/COM$n"
  if [ -L "$alias" ]; then
    dev=$(readlink "$alias")
    [[ "$dev" != /dev/pts/* ]] && [ -c "$dev" ]
    return
  fi
  if [ "$n" -ge 5 ] && [ "$n" -le 12 ]; then dev=/dev/ttyUSB$((n - 5))
  elif [ "$n" -ge 13 ] && [ "$n" -le 20 ]; then dev=/dev/ttyACM$((n - 13))
  else return 1
  fi
  [ -c "$dev" ]
}

pids=()
port_dir=""
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ -n "$port_dir" ]; then rm -rf "$port_dir"; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ -z "$(ini_value Database 'Optional Path')" ]; then
  demo="$bin/demo/kyt-demo.s3db"
  mkdir -p "$bin/demo"
  "$bin/seeddb" "$demo"
  ini_set Database "Optional Path" "$demo"
  echo "Demo database: $demo (Settings.ini points at it)"
fi

serial=$(ini_value Settings SerialPort)
if [ -z "${TORVAN_PORT_DIR:-}" ] && ! real_port "$serial"; then
  port_dir=$(mktemp -d /tmp/torvan-ports.XXXXXX)
  # Its own session (as the display's): Ctrl+C in the terminal reaches the program alone,
  # which then closes as it should; both helpers are stopped once it has ended.
  setsid "$bin/ergosim" --port-dir "$port_dir" --port COM3 --personality v11 --quiet < /dev/null > "$port_dir.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -L "$port_dir/COM3" ] && break; sleep 0.1; done
  export TORVAN_PORT_DIR=$port_dir
  echo "Ergometer simulator: COM3 in $port_dir (stops with the program)"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  display=99
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  setsid Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp > /dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
  export DISPLAY=":$display"
  echo "No display: running on the virtual display $DISPLAY (screenshot: DISPLAY=$DISPLAY import -window root shot.png)"
fi

set +e
"$bin/torvan-touch" "$@"
code=$?
set -e
exit "$code"
