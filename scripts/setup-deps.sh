#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, only those missing; quiet when all are there.
set -euo pipefail
packages=(build-essential cmake ninja-build ccache pkg-config qt6-base-dev libgl-dev libsqlite3-dev
          libgtest-dev fonts-liberation poppler-utils qt6-translations-l10n libxlsxwriter-dev zlib1g-dev
          libboost-dev libsodium-dev postgresql libpq-dev help2man dpkg-dev file)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
