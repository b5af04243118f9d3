#!/usr/bin/env bash
# Installs the build and test dependencies from Debian's archive when any is missing (the
# printing tests read their PDF files back with poppler-utils, a program test looks for its
# warning's window on its own X server with x11-utils; the installation check and the
# Debian package need dpkg-dev, desktop-file-utils and strace; the monitor's Japanese interface
# takes Qt's own button texts from qt6-translations-l10n).
#   scripts/setup.sh [more packages...]
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config
          qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev libgl-dev
          fonts-dejavu-core fonts-ipafont-gothic qt6-translations-l10n libgtest-dev libgmock-dev googletest libbenchmark-dev
          xvfb x11-utils poppler-utils dpkg-dev desktop-file-utils strace "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
