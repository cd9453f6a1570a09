#!/usr/bin/env bash
# Installs every Debian package the build, the application and the tests need.
# Does nothing when all are present; runs apt-get update only when something is missing.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
  qt6-svg-dev qt6-multimedia-dev   # pictures; the beep
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev openssl
  clang libclang-rt-14-dev llvm   # llvm: llvm-symbolizer for readable sanitizer reports
  fonts-crosextra-carlito fonts-dejavu fonts-dejavu-extra
  xvfb xauth xdotool imagemagick poppler-utils   # end-to-end runs, screenshots, PDF checks
  locales
  ca-certificates
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# npm may come with a nodejs build that is not Debian's; only the command matters.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages: ${missing[*]} (run as root to install them)" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
