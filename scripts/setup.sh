#!/usr/bin/env bash
# Installs what building and testing the run-time needs on Debian 12. Packages already present are
# left alone, so running it again costs nothing.
set -euo pipefail

packages=(
  cmake ninja-build clang libclang-rt-14-dev lld g++ pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev libxkbcommon-dev fonts-dejavu-core fonts-liberation2
  libpng-dev libjpeg62-turbo-dev zlib1g-dev libpulse-dev
  unixodbc unixodbc-dev odbcinst
  xvfb xauth xdotool faketime
  libsqliteodbc sqlite3
  poppler-utils groff-base binutils file dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
echo "setup: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
