#!/usr/bin/env bash
# Builds Vornel Plugin and runs its main jobs.
#
#   ./build.sh demo    build, then render the built-in test card with a preset
#                      to a PNG and to a short MP4 clip
#   ./build.sh test    build everything and run the whole test suite
#   ./build.sh build   configure and build the native preset only
#
# Missing Debian packages are installed with apt-get (as root, or through sudo).
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libopenimageio-dev ffmpeg mkvtoolnix zlib1g-dev
  binutils-mingw-w64-x86-64 gcc-mingw-w64-x86-64
  mingw-w64 g++-mingw-w64-x86-64 wine wine64
)

install_missing_packages() {
  local missing=()
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  # Recommends included: the Wine prefix setup has only been tried with them.
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >&2
}

# build_preset <preset> [extra configure arguments...]
build_preset() {
  cmake --preset "$1" "${@:2}" >/dev/null
  cmake --build --preset "$1"
}

case "${1:-}" in
  demo)
    install_missing_packages "${PACKAGES[@]}"
    build_preset native >/dev/null
    mkdir -p out
    ./build/native/tools/vornel render --preset "Cinta danada" -o out/vornel-demo.png
    ./build/native/tools/vornel render --preset "Televisor CRT" --size 1280x720 --frames 48 \
      -o out/vornel-demo.mp4
    echo "$PWD/out/vornel-demo.png"
    echo "$PWD/out/vornel-demo.mp4"
    ;;
  test)
    install_missing_packages "${PACKAGES[@]}"
    # VornelPlugin.aex and its test host first: the native tests run them under Wine.
    build_preset windows
    build_preset native -DVORNEL_WINDOWS_BUILD_DIR="$PWD/build/windows"
    build_preset sanitize
    ctest --preset native
    ctest --preset sanitize
    ;;
  build)
    install_missing_packages "${PACKAGES[@]}"
    build_preset native
    ;;
  *)
    echo "usage: $0 demo|test|build" >&2
    exit 2
    ;;
esac
