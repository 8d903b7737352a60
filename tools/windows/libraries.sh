#!/usr/bin/env bash
# Cross-builds the libraries the Windows DLLs link (FreeType, libjpeg-turbo, giflib,
# libdeflate; HarfBuzz and FriBidi for text)
# from Debian's own source packages, the same versions and patches the Linux build
# uses, once per machine: bash tools/windows/libraries.sh PREFIX win64|win32.
# Each group of libraries leaves a stamp naming its source versions, and a group
# whose stamp is current is left alone, so adding a group rebuilds nothing else.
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

# "recipe N: " and the source versions; raise a recipe when its steps change, so
# that caches are built again.
versions() {  # recipe, sources...
  local recipe=$1
  shift
  echo "recipe $recipe: $(for s in "$@"; do apt-cache showsrc "$s" | awk '/^Version:/ {print $2; exit}'; done | tr '\n' ' ')"
}
sources=(freetype libjpeg-turbo giflib libdeflate)
versions=$(versions 3 "${sources[@]}")
stamp="$prefix/.built-from"
text_sources=(harfbuzz fribidi)
text_versions=$(versions 1 "${text_sources[@]}")
text_stamp="$prefix/.built-text-from"
current() { [ -f "$1" ] && [ "$(cat "$1")" = "$2" ]; }
current "$stamp" "$versions" && sources=()
current "$text_stamp" "$text_versions" && text_sources=()
if [ "${#sources[@]}" -eq 0 ] && [ "${#text_sources[@]}" -eq 0 ]; then
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get source --only-source -qq "${sources[@]}" "${text_sources[@]}" >/dev/null
mkdir -p "$prefix/lib" "$prefix/include"

# The C files of one library into PREFIX/lib/NAME.a: name, compiler options, files...
archive() {
  local name=$1 options=$2
  shift 2
  local objects=() c o
  for c in "$@"; do
    o=$name-$(basename "$c" .c).o
    "$triplet-gcc-posix" -O2 $options -c "$c" -o "$o"
    objects+=("$o")
  done
  "$triplet-ar" rcs "$prefix/lib/$name.a" "${objects[@]}"
}

build_text_libraries() {
  # HarfBuzz as its one amalgamated source file, with no platform font system.
  local hb
  hb=$(ls -d harfbuzz-*/)
  "$triplet-g++-posix" -O2 -std=c++11 -fno-exceptions -fno-rtti -w -c "$hb/src/harfbuzz.cc" -o harfbuzz.o
  "$triplet-ar" rcs "$prefix/lib/libharfbuzz.a" harfbuzz.o
  mkdir -p "$prefix/include/harfbuzz"
  cp "$hb"/src/hb.h "$hb"/src/hb-*.h "$prefix/include/harfbuzz/"

  # FriBidi's tables come generated in its source; its two configuration headers
  # are written here instead of by its build system.
  local fb version
  fb=$(ls -d fribidi-*/)
  version=$(basename "$fb" | sed 's/^fribidi-//')
  mkdir -p fribidi-config "$prefix/include/fribidi"
  sed -e 's/@PACKAGE@/fribidi/; s/@PACKAGE_NAME@/GNU FriBidi/; s/@PACKAGE_BUGREPORT@//' \
    -e "s/@FRIBIDI_VERSION@/$version/; s/@FRIBIDI_MAJOR_VERSION@/${version%%.*}/" \
    -e "s/@FRIBIDI_MINOR_VERSION@/$(cut -d. -f2 <<<"$version")/; s/@FRIBIDI_MICRO_VERSION@/$(cut -d. -f3 <<<"$version")/" \
    -e 's/@FRIBIDI_INTERFACE_VERSION@/4/g; s/@SIZEOF_INT@/4/; s/@FRIBIDI_MSVC_BUILD_PLACEHOLDER@//' \
    "$fb/lib/fribidi-config.h.in" > fribidi-config/fribidi-config.h
  printf '#define %s 1\n' HAVE_STDLIB_H HAVE_STRING_H HAVE_MEMSET HAVE_MEMMOVE HAVE_STRINGIZE STDC_HEADERS \
    > fribidi-config/config.h
  archive libfribidi "-w -DHAVE_CONFIG_H -DFRIBIDI_NO_DEPRECATED -Ifribidi-config -I$fb/lib" "$fb"/lib/*.c
  cp "$fb"/lib/fribidi*.h fribidi-config/fribidi-config.h "$prefix/include/fribidi/"
  echo "$text_versions" > "$text_stamp"
}
if [ "${#text_sources[@]}" -gt 0 ]; then
  build_text_libraries
fi
if [ "${#sources[@]}" -eq 0 ]; then
  exit 0
fi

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
archive libgif "" "$gif"/{dgif_lib,egif_lib,gifalloc,gif_err,gif_font,gif_hash,openbsd-reallocarray,quantize}.c
cp "$gif/gif_lib.h" "$prefix/include/"

# libdeflate 1.14 has only a Makefile for the host too: its library is the C files of
# lib/ and lib/x86/ (the CPU's features are probed at run time, as on Linux).
deflate=$(ls -d libdeflate-*/)
archive libdeflate "-fomit-frame-pointer -std=c99 -D_ANSI_SOURCE -I$deflate" "$deflate"/lib/*.c "$deflate"/lib/x86/*.c
cp "$deflate/libdeflate.h" "$prefix/include/"

echo "$versions" > "$stamp"
