#!/usr/bin/env bash
# Cross-builds the libraries the Windows DLLs link (FreeType, libjpeg-turbo, giflib,
# libdeflate)
# from Debian's own source packages, the same versions and patches the Linux build
# uses, once per machine: bash tools/windows/libraries.sh PREFIX win64|win32.
# A finished prefix carries a stamp naming the source versions and is left alone.
set -euo pipefail
prefix=$1
arch=$2
here=$(cd "$(dirname "$0")" && pwd)
toolchain=$here/toolchain-$arch.cmake
case $arch in
  win64) triplet=x86_64-w64-mingw32 ;;
  win32) triplet=i686-w64-mingw32 ;;
  *) echo "unknown architecture $arch" >&2; exit 2 ;;
esac

sources=(freetype libjpeg-turbo giflib libdeflate)
recipe=3  # raise when the steps below change, so that caches are built again
versions="recipe $recipe: "$(for s in "${sources[@]}"; do apt-cache showsrc "$s" | awk '/^Version:/ {print $2; exit}'; done | tr '\n' ' ')
stamp="$prefix/.built-from"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$versions" ]; then
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get source --only-source -qq "${sources[@]}" >/dev/null

configure() {  # source folder, CMake options...
  local src=$1
  shift
  cmake -S "$src" -B "build-$(basename "$src")" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >/dev/null
}

# FreeType alone: no shaping, no compressed or PNG glyphs; gzip through the
# mingw zlib that the DLL links anyway (its own copy would define zlib twice).
freetype=$(ls -d freetype-*/)
configure "$freetype" -DBUILD_SHARED_LIBS=OFF \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON
cmake --build "build-$(basename "$freetype")" --target install >/dev/null

# libjpeg-turbo: the static library and its four headers, none of its programs.
jpeg=$(ls -d libjpeg-turbo-*/)
configure "$jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
  -DCMAKE_ASM_NASM_COMPILER=nasm
jpeg_build=build-$(basename "$jpeg")
cmake --build "$jpeg_build" --target jpeg-static >/dev/null
mkdir -p "$prefix/lib" "$prefix/include"
cp "$jpeg_build/libjpeg.a" "$prefix/lib/"
cp "$jpeg_build/jconfig.h" "$jpeg/jpeglib.h" "$jpeg/jmorecfg.h" "$jpeg/jerror.h" "$prefix/include/"

# giflib has only a Makefile for the host; its library is eight C files.
gif=$(ls -d giflib-*/)
objects=()
for c in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
  "$triplet-gcc-posix" -O2 -c "$gif/$c.c" -o "$c.o"
  objects+=("$c.o")
done
"$triplet-ar" rcs "$prefix/lib/libgif.a" "${objects[@]}"
cp "$gif/gif_lib.h" "$prefix/include/"

# libdeflate 1.14 has only a Makefile for the host too: its library is the C files of
# lib/ and lib/x86/ (the CPU's features are probed at run time, as on Linux).
deflate=$(ls -d libdeflate-*/)
objects=()
for c in "$deflate"/lib/*.c "$deflate"/lib/x86/*.c; do
  o=deflate-$(basename "$c" .c).o
  "$triplet-gcc-posix" -O2 -fomit-frame-pointer -std=c99 -D_ANSI_SOURCE -I"$deflate" -c "$c" -o "$o"
  objects+=("$o")
done
"$triplet-ar" rcs "$prefix/lib/libdeflate.a" "${objects[@]}"
cp "$deflate/libdeflate.h" "$prefix/include/"

echo "$versions" > "$stamp"
