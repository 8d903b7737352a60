#!/usr/bin/env bash
# Builds the Windows deliverables, Plotvane64.dll (build-win64/) and Plotvane32.dll
# (build-win32/), with mingw-w64 from the same sources as the Linux library.
# Installs what is missing (compilers, widl, Wine, qemu-user for 32-bit Wine on
# kernels that refuse 32-bit programs), cross-builds FreeType, libjpeg-turbo,
# giflib, libdeflate, HarfBuzz and FriBidi once per machine into $PV_WIN_CACHE (default
# ~/.cache/plotvane-win), then builds both DLLs and prints where they are.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cache=${PV_WIN_CACHE:-$HOME/.cache/plotvane-win}

bash tools/setup.sh \
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools libwine-dev \
  libz-mingw-w64-dev nasm dpkg-dev wine wine64 wine32:i386 qemu-user

# The libraries come from Debian's source packages: give apt the source entries of
# the Debian suites this machine already uses.
src_list=/etc/apt/sources.list.d/plotvane-src.sources
if [ ! -f "$src_list" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  awk 'BEGIN { RS = ""; ORS = "\n\n" } /debian-archive-keyring/ && /Types: deb/ {
         sub(/Types: deb/, "Types: deb-src"); print }' /etc/apt/sources.list.d/*.sources \
    | $sudo tee "$src_list" >/dev/null
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
fi

# The type libraries' IDL is written by the Linux build from the member table.
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja
cmake --build build --target write_idl

for arch in win64 win32; do
  bash tools/windows/libraries.sh "$cache/$arch" "$arch"
  dir=build-$arch
  [ -f "$dir/build.ninja" ] || cmake -S . -B "$dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/tools/windows/toolchain-$arch.cmake" \
    -DPV_WIN_PREFIX="$cache/$arch" -DPV_WRITE_IDL="$root/build/write_idl" -DCMAKE_BUILD_TYPE=Release
  cmake --build "$dir"
done
for arch in win64 win32; do
  ls "$root/build-$arch"/Plotvane*.dll
done
