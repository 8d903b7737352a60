#!/usr/bin/env bash
# Installs the Debian packages the build, the gallery and the tests need, and any
# named as arguments (a benchmark's own); does nothing when all are present.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config
  libfreetype-dev libfontconfig-dev fonts-liberation
  zlib1g-dev libjpeg62-turbo-dev libgif-dev
  libgtest-dev libbenchmark-dev pybind11-dev python3-dev python3-pytest python3-pil
  libpng-dev pngcheck libdeflate-dev
  chromium chromium-driver python3-selenium
  "$@"
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
