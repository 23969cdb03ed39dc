#!/usr/bin/env bash
# Turns a fresh Debian 12 machine into a Galvoran build machine.
# Idempotent: a second run only checks what is already there.
# Third-party sources come from Debian's source packages and are built for
# mingw-w64 into a cache outside the clone ($GALVORAN_CACHE).
set -euo pipefail

CACHE=${GALVORAN_CACHE:-/var/cache/galvoran}
DEPS=$CACHE/deps
SRC=$CACHE/src
JOBS=$(nproc)
mkdir -p "$DEPS" "$SRC"

say() { echo "bootstrap: $*"; }
die() { echo "bootstrap: $*" >&2; exit 1; }

# ---------------------------------------------------------------- packages
PKGS=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
      binutils-mingw-w64-x86-64 cmake ninja-build ccache wine64 wine xvfb
      libvulkan1 libz-mingw-w64-dev googletest imagemagick x11-apps x11-utils zstd
      openssl dpkg-dev xz-utils python3 pkg-config xorriso genisoimage
      clang-14 libclang-rt-14-dev llvm-14 fonts-dejavu-core python3-fonttools vkd3d-compiler)

sources_file=/etc/apt/sources.list.d/galvoran.sources
want_sources='Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm trixie sid
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'
stamp=$CACHE/apt.stamp
if [ ! -f "$sources_file" ] || [ "$(cat "$sources_file")" != "$want_sources" ]; then
  printf '%s\n' "$want_sources" > "$sources_file"
  rm -f "$stamp"
fi
missing=()
for p in "${PKGS[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
mesa_ok=0
if dpkg-query -W -f='${Version}' mesa-vulkan-drivers 2>/dev/null | grep -qE '^(2[4-9]|[3-9][0-9])\.'; then mesa_ok=1; fi
# The DXBC writer's token definitions: directx-headers-dev of bookworm-backports
# (bookworm's own 1.606 is older than the one the writer is checked against).
dxh_ok=0
if dpkg-query -W -f='${Version}' directx-headers-dev 2>/dev/null | grep -qE '^1\.(61[4-9]|6[2-9][0-9]|[7-9][0-9][0-9])'; then dxh_ok=1; fi
if [ ${#missing[@]} -gt 0 ] || [ $mesa_ok = 0 ] || [ $dxh_ok = 0 ] || [ ! -f "$stamp" ]; then
  say "installing Debian packages"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${PKGS[@]}" >/dev/null
  apt-get install -y -qq -t bookworm-backports mesa-vulkan-drivers directx-headers-dev >/dev/null
  touch "$stamp"
fi

# ---------------------------------------------------------------- sources
# fetch NAME UPSTREAM_PREFIX: newest Debian revision of the wanted upstream
# version from any suite; unpacks into $SRC and prints the source folder.
fetch() {
  local name=$1 want=$2 vers ver dir
  vers=$(apt-cache showsrc "$name" 2>/dev/null | awk '/^Version:/{print $2}' |
         grep -E "^([0-9]+:)?${want//./\\.}" | sort -Vr | uniq || true)
  [ -n "$vers" ] || die "no Debian source package of $name $want in any suite"
  for ver in $vers; do
    dir=$SRC/$name-${ver//:/_}
    [ -f "$dir/.unpacked" ] && { echo "$dir"; return; }
  done
  # Newest revision first; a mirror may already have dropped a listed one.
  for ver in $vers; do
    dir=$SRC/$name-${ver//:/_}
    rm -rf "$dir" "$dir.dl"; mkdir -p "$dir.dl"
    if (cd "$dir.dl" && apt-get source -qq --download-only "$name=$ver" >/dev/null 2>&1); then
      # dpkg-source checks every file against the checksums in the .dsc
      (cd "$dir.dl" && dpkg-source --no-copy -x ./*.dsc "$dir" >/dev/null 2>&1) ||
        die "the source of $name $ver did not verify"
      rm -rf "$dir.dl"
      touch "$dir/.unpacked"
      echo "$dir"
      return
    fi
    rm -rf "$dir.dl"
  done
  die "could not download the source of $name $want"
}

TC=$(cd "$(dirname "$0")/.." && pwd)/cmake/toolchain-mingw.cmake
cmake_cross() { # src build prefix [args...]
  local s=$1 b=$2 p=$3; shift 3
  cmake -S "$s" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TC" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$p" "$@" >/dev/null
  cmake --build "$b" -j "$JOBS" >/dev/null
  cmake --install "$b" >/dev/null
}

# The codec library with the XMA decoders, its utility library and the
# resampling library that the installer carries beside them. The stamp names
# the configure flags, so a cache built with other flags is rebuilt; the new
# build is made beside the old one and swapped in, so that builds running
# meanwhile never find the folder half-made.
FFMPEG_FLAGS="--disable-everything --disable-programs --disable-doc \
  --disable-avformat --disable-avdevice --disable-swscale --disable-avfilter \
  --enable-swresample --enable-shared --disable-static --enable-decoder=xma1,xma2 --disable-x86asm"
build_ffmpeg() {
  local s; s=$(fetch ffmpeg 8.); local p=$DEPS/ffmpeg
  local stamp; stamp=.done-$(basename "$s")-$(printf '%s' "$FFMPEG_FLAGS" | cksum | cut -d' ' -f1)
  [ -f "$p/$stamp" ] && return
  say "building FFmpeg (XMA decoders and the resampler)"
  rm -rf "$p.new" "$p.old" "$s/_b"; mkdir -p "$s/_b"
  # shellcheck disable=SC2086
  (cd "$s/_b" && ../configure --target-os=mingw32 --arch=x86_64 --cross-prefix=x86_64-w64-mingw32- \
     --enable-cross-compile --prefix="$p.new" $FFMPEG_FLAGS \
     --extra-ldflags=-static >/dev/null && make -j "$JOBS" >/dev/null && make install >/dev/null)
  touch "$p.new/$stamp"
  [ -d "$p" ] && mv "$p" "$p.old"
  mv "$p.new" "$p"
  rm -rf "$p.old"
}

build_zstd() {
  local s; s=$(fetch libzstd 1.5.7); local p=$DEPS/zstd
  [ -f "$p/.done-$(basename "$s")" ] && return
  say "building zstd"
  rm -rf "$p"
  cmake_cross "$s/build/cmake" "$s/_b" "$p" -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_PROGRAMS=OFF \
    -DZSTD_BUILD_TESTS=OFF -DZSTD_MULTITHREAD_SUPPORT=OFF
  touch "$p/.done-$(basename "$s")"
}

build_xxhash() {
  local s; s=$(fetch xxhash 0.8.); local p=$DEPS/xxhash
  [ -f "$p/.done-$(basename "$s")" ] && return
  say "installing xxHash"
  rm -rf "$p"; mkdir -p "$p/include"
  cp "$s/xxhash.h" "$p/include/"
  touch "$p/.done-$(basename "$s")"
}

build_mspack() {
  local s; s=$(fetch libmspack 0.11); local p=$DEPS/mspack
  [ -f "$p/.done-$(basename "$s")" ] && return
  say "building libmspack"
  rm -rf "$p"; mkdir -p "$p/include" "$p/lib" "$s/_b"
  local d=$s; [ -d "$s/libmspack/mspack" ] && d=$s/libmspack
  # Only the LZX decoder and the system layer are needed.
  (cd "$s/_b" && for f in lzxd system; do
     x86_64-w64-mingw32-gcc-posix -O2 -c -I"$d" -I"$d/mspack" "$d/mspack/$f.c" -o $f.o || exit 1
   done && x86_64-w64-mingw32-ar rcs "$p/lib/libmspack.a" lzxd.o system.o)
  cp "$d/mspack/mspack.h" "$d/mspack/lzx.h" "$d/mspack/system.h" "$d/mspack/readbits.h" \
     "$d/mspack/readhuff.h" "$p/include/"
  touch "$p/.done-$(basename "$s")"
}

build_sdl2() {
  local s; s=$(fetch libsdl2 2.32); local p=$DEPS/sdl2
  [ -f "$p/.done-$(basename "$s")" ] && return
  say "building SDL2"
  rm -rf "$p"
  cmake_cross "$s" "$s/_b" "$p" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF \
    -DCMAKE_SHARED_LINKER_FLAGS=-static
  touch "$p/.done-$(basename "$s")"
}

build_imgui() {
  local s; s=$(fetch imgui 1.92); local p=$DEPS/imgui
  [ -f "$p/.done-$(basename "$s")" ] && return
  say "installing Dear ImGui sources"
  rm -rf "$p"; mkdir -p "$p/backends"
  cp "$s"/imgui*.cpp "$s"/imgui*.h "$s"/imstb_*.h "$p/"
  cp "$s"/backends/imgui_impl_sdl2.* "$s"/backends/imgui_impl_sdlrenderer2.* "$p/backends/"
  touch "$p/.done-$(basename "$s")"
}

build_gtest() {
  local p=$DEPS/gtest s=/usr/src/googletest
  [ -f "$p/.done" ] && return
  say "building GoogleTest"
  rm -rf "$p" "$CACHE/gtest-build"
  cmake_cross "$s" "$CACHE/gtest-build" "$p" -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF
  touch "$p/.done"
}

build_benchmark() {
  local s; s=$(fetch benchmark 1.); local p=$DEPS/benchmark
  [ -f "$p/.done-$(basename "$s")" ] && return
  say "building Google Benchmark"
  rm -rf "$p"
  cmake_cross "$s" "$s/_b" "$p" -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DGIT_VERSION=v0.0.0 -DBENCHMARK_ENABLE_INSTALL=ON -DHAVE_STD_REGEX=ON -DRUN_HAVE_STD_REGEX=1 \
    -DRUN_HAVE_STEADY_CLOCK=1 -DRUN_HAVE_POSIX_REGEX=0 -DRUN_HAVE_GNU_POSIX_REGEX=0
  touch "$p/.done-$(basename "$s")"
}

# The native sanitizer build's libraries (tools/native.sh): the same sources,
# compiled by clang with that build's flags. zlib comes from Debian's zlib
# source of the version of the mingw package the programs link.
NATIVE_FLAGS="-g -O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -fsanitize=fuzzer-no-link"
build_native() {
  local ms zs xs zl p=$DEPS/native stamp
  ms=$(fetch libmspack 0.11) && zs=$(fetch libzstd 1.5.7) && zl=$(fetch zlib 1.2.13) || return 1
  # The stamp changes with the flags, so new flags rebuild the libraries.
  stamp=$p/.done-$(echo "$NATIVE_FLAGS" | md5sum | cut -c1-8)-$(basename "$ms")-$(basename "$zs")-$(basename "$zl")
  [ -f "$stamp" ] && return
  say "building the native sanitizer libraries"
  rm -rf "$p"; mkdir -p "$p/mspack/include" "$p/mspack/lib" "$p/zlib/include" "$p/zlib/lib" "$p/_b"
  local d=$ms; [ -d "$ms/libmspack/mspack" ] && d=$ms/libmspack
  (cd "$p/_b" && for f in lzxd system; do
     # lzxd.c shifts 16-bit values into the sign bit of an int (the Intel
     # file size of the stream header): harmless, and not ours to change.
     clang-14 $NATIVE_FLAGS -fno-sanitize=shift-base -c -I"$d" -I"$d/mspack" "$d/mspack/$f.c" -o $f.o || exit 1
   done && ar rcs "$p/mspack/lib/libmspack.a" lzxd.o system.o)
  cp "$d/mspack/mspack.h" "$d/mspack/lzx.h" "$d/mspack/system.h" "$d/mspack/readbits.h" \
     "$d/mspack/readhuff.h" "$p/mspack/include/"
  cmake -S "$zs/build/cmake" -B "$p/_b/zstd" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_FLAGS="$NATIVE_FLAGS" \
    -DCMAKE_INSTALL_PREFIX="$p/zstd" -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_PROGRAMS=OFF \
    -DZSTD_BUILD_TESTS=OFF -DZSTD_MULTITHREAD_SUPPORT=OFF >/dev/null
  cmake --build "$p/_b/zstd" -j "$JOBS" >/dev/null && cmake --install "$p/_b/zstd" >/dev/null
  (cd "$p/_b" && for f in "$zl"/*.c; do
     clang-14 $NATIVE_FLAGS -DHAVE_UNISTD_H -c "$f" -o "z_$(basename "$f" .c).o" || exit 1
   done && ar rcs "$p/zlib/lib/libz.a" z_*.o)
  cp "$zl/zlib.h" "$zl/zconf.h" "$p/zlib/include/"
  [ -f "$p/zlib/lib/libz.a" ] && [ -f "$p/zstd/lib/libzstd.a" ] || return 1
  rm -rf "$p/_b"
  touch "$stamp"
}

# One cache lock, so that two scripts never build into the same folder.
exec 9>"$CACHE/.lock"
flock 9
# Each build's own output goes to a log of its own; a failure shows its end.
mkdir -p "$CACHE/logs"
logged() {
  local log=$CACHE/logs/$1.log
  if ! "build_$1" >"$log.out" 2>"$log"; then
    tail -n 20 "$log" >&2
    return 1
  fi
  cat "$log.out"
}
logged zstd & logged xxhash & logged mspack & logged imgui & logged gtest & logged native &
wait
logged ffmpeg & logged sdl2 & logged benchmark &
wait
for d in ffmpeg zstd xxhash mspack sdl2 imgui gtest benchmark native; do
  ls "$DEPS/$d"/.done* >/dev/null 2>&1 || die "$d did not build (run again to see why)"
done
say "ready (dependencies in $DEPS)"
