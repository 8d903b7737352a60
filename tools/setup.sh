#!/usr/bin/env bash
# Installs the Debian packages the build, the gallery and the tests need, and any
# further packages named as arguments (tools/windows.sh names its own); does
# nothing when all are present. A package for i386 (wine32:i386) adds that
# architecture first.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config
  libfreetype-dev libfontconfig-dev libharfbuzz-dev libfribidi-dev fonts-liberation fonts-dejavu-core
  fonts-wqy-microhei fonts-lohit-deva fonts-tlwg-garuda-ttf
  zlib1g-dev libjpeg62-turbo-dev libgif-dev
  libgtest-dev libbenchmark-dev pybind11-dev python3-dev python3-pytest python3-pil
  libpng-dev pngcheck libdeflate-dev
  chromium chromium-driver python3-selenium
  python3-venv python3-pip python3-numpy mypy ccache
  librsvg2-bin libxml2-utils
  libmicrohttpd-dev libsimdjson-dev rapidjson-dev libxxhash-dev haproxy python3-jsonschema
  "$@"
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
