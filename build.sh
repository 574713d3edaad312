#!/usr/bin/env bash
# Builds Vornel Plugin and runs its main jobs.
#
#   ./build.sh demo    build, then render the built-in test card with a preset
#                      to a PNG and to a short MP4 clip
#   ./build.sh test    build everything and run the whole test suite, then each
#                      fuzz target for a short while
#   ./build.sh fuzz [SECONDS]
#                      build the fuzz targets and run each for SECONDS
#                      (default 600), both at once
#   ./build.sh build   configure and build the native preset only
#
# Missing Debian packages are installed with apt-get (as root, or through sudo).
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libopenimageio-dev ffmpeg
  binutils-mingw-w64-x86-64 gcc-mingw-w64-x86-64
  mingw-w64 g++-mingw-w64-x86-64 wine wine64
  clang-14 libclang-rt-14-dev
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

# run_fuzzers <seconds>: runs every fuzz target for that long, the two side by
# side. Each starts from the seeds in fuzz/corpus/<target>/ and from what
# earlier runs added in build/fuzz/corpus/<target>/; an input that breaks an
# invariant or trips a sanitizer is saved in build/fuzz/findings/ and fails
# the run.
run_fuzzers() {
  local seconds="$1"
  if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "fuzz: SECONDS must be a whole number of seconds, not '$seconds'" >&2
    return 2
  fi
  local targets=(effect_main render_frame)
  build_preset fuzz
  mkdir -p build/fuzz/findings build/fuzz/logs
  local pids=()
  for target in "${targets[@]}"; do
    mkdir -p "build/fuzz/corpus/$target"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      "build/fuzz/fuzz/vornel_fuzz_$target" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 \
      -artifact_prefix="build/fuzz/findings/$target-" \
      "build/fuzz/corpus/$target" "fuzz/corpus/$target" >"build/fuzz/logs/$target.log" 2>&1 &
    pids+=($!)
  done
  local failed=0
  for i in "${!targets[@]}"; do
    local target="${targets[$i]}" log="build/fuzz/logs/${targets[$i]}.log"
    if wait "${pids[$i]}"; then
      echo "fuzz $target: $(sed -n 's/^stat::number_of_executed_units: *//p' "$log") executions, no findings"
    else
      failed=1
      echo "fuzz $target: FAILED, see $log and build/fuzz/findings/" >&2
      grep -E "invariant broken|while running|ERROR:|runtime error|SUMMARY|Test unit written" "$log" >&2 || tail -n 20 "$log" >&2
    fi
  done
  return "$failed"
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
    run_fuzzers 60
    ;;
  fuzz)
    install_missing_packages "${PACKAGES[@]}"
    run_fuzzers "${2:-600}"
    ;;
  build)
    install_missing_packages "${PACKAGES[@]}"
    build_preset native
    ;;
  *)
    echo "usage: $0 demo|test|build|fuzz [SECONDS]" >&2
    exit 2
    ;;
esac
