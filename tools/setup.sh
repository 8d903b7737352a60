#!/usr/bin/env bash
# Installs the Debian packages the build, the gallery and the tests need, and any
# further packages named as arguments (tools/windows.sh names its own); does
# nothing when all are present. A package for i386 (wine32:i386) adds that
# architecture first. Then the npm packages of package-lock.json (node-addon-api,
# cmake-js, TypeScript, the OpenAPI validator) into node_modules/, once per version of the lock file.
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
  libmicrohttpd-dev libsimdjson-dev rapidjson-dev libxxhash-dev libssl-dev haproxy python3-jsonschema
  "$@"
)
# Node.js, npm and the Node-API headers from Debian, unless the machine has a
# Node.js of its own (one that brings npm and the headers with it).
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
[ -f /usr/include/node/node_api.h ] || packages+=(libnode-dev)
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
  # A first boot's or an unattended upgrade's apt may hold the lock: wait for it.
  lock=(-o DPkg::Lock::Timeout=600)
  $sudo apt-get "${lock[@]}" update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${lock[@]}" install -y --no-install-recommends "${missing[@]}"
fi

# Scripts off: the package's own install script is the addon's build, which
# tools/build.sh does through the project's CMake build.
cd "$(dirname "$0")/.."
if ! cmp -s package-lock.json node_modules/.plotvane-lock; then
  npm ci --ignore-scripts --no-audit --no-fund
  cp package-lock.json node_modules/.plotvane-lock
fi
