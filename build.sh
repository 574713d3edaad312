#!/usr/bin/env bash
# Builds Vornel Plugin and runs its main jobs.
#
#   ./build.sh demo    build the vornel renderer and the frei0r filter, then
#                      render the built-in test card: the eight presets on one
#                      contact sheet (JPEG), a preset to a PNG and another to
#                      a short MP4 clip, all in out/
#   ./build.sh test    build everything and run the whole test suite, then each
#                      fuzz target for a short while
#   ./build.sh fuzz [SECONDS]
#                      build the fuzz targets and run each for SECONDS
#                      (default 600), all at once
#   ./build.sh build   configure and build the native preset: the renderer,
#                      the frei0r filter, the tests and the benchmarks
#
# Missing Debian packages are installed with apt-get (as root, or through
# sudo); what apt-get and dpkg print goes to build/packages.log, and the
# terminal gets one line per step.
set -euo pipefail
cd "$(dirname "$0")"

# What the renderer needs (mkvmerge gives clips whose frames do not follow one
# rate their times back) and the frei0r filter's header, and so all the demo
# installs.
DEMO_PACKAGES=(cmake ninja-build g++ pkg-config libopenimageio-dev ffmpeg mkvtoolnix frei0r-plugins-dev)
# The native tests and benchmarks, the frei0r header, and melt and GStreamer
# (its frei0r element is in plugins-bad) to test the filter in, with libxml2
# to read Kdenlive's effect description (ffmpeg is above); the plug-in tests
# compile the PiPL with windres.
NATIVE_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  frei0r-plugins-dev melt libmlt-data zlib1g-dev libxml2-dev
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  binutils-mingw-w64-x86-64
)
# The fuzz targets: clang's libFuzzer and sanitizer runtimes.
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)
# VornelPlugin.aex, cross-built, and Wine to run it in the tests.
WINDOWS_PACKAGES=(gcc-mingw-w64-x86-64 mingw-w64 g++-mingw-w64-x86-64 wine wine64)

LOG=build/packages.log
apt_lists_updated=no

# run_step <message> <command...>: one line on the terminal, the command's
# output in the log; on failure the log's last lines are shown.
run_step() {
  local message=$1
  shift
  mkdir -p build
  printf '%s ... ' "$message" >&2
  printf '\n### %s\n$ %s\n' "$message" "$*" >>"$LOG"
  if "$@" >>"$LOG" 2>&1; then
    echo "done" >&2
  else
    echo "failed. The end of $LOG:" >&2
    tail -n 25 "$LOG" >&2
    exit 1
  fi
}

# install_missing_packages <what they are for> <with-recommends|no-recommends> <package...>
install_missing_packages() {
  local purpose=$1 recommends=$2
  shift 2
  local missing=()
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  if [ "$apt_lists_updated" = no ]; then
    run_step "Updating the package lists (apt-get's output: $LOG)" "${sudo[@]}" apt-get update
    apt_lists_updated=yes
  fi
  # Wine's recommends are installed: the Wine prefix setup has only been
  # tried with them. The rest works without theirs, which are many.
  local flags=(-y)
  [ "$recommends" = no-recommends ] && flags+=(--no-install-recommends)
  run_step "Installing ${missing[*]} and what they need, for $purpose" \
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install "${flags[@]}" "${missing[@]}"
}

# configure <preset> [extra arguments...]: CMake's report goes to build/configure-<preset>.log.
configure() {
  mkdir -p build
  local log="build/configure-$1.log"
  printf 'Configuring the %s build (log: %s) ... ' "$1" "$log" >&2
  if cmake --preset "$1" "${@:2}" >"$log" 2>&1; then
    echo "done" >&2
  else
    echo "failed:" >&2
    tail -n 25 "$log" >&2
    exit 1
  fi
}

# build_preset <preset> [cmake --build arguments...]: the compiler's progress is shown.
build_preset() {
  echo "Building the $1 build:" >&2
  cmake --build --preset "$1" "${@:2}"
}

# run_tests <preset>: the preset's tests, as many at once as there are cores
# (those that need the machine to themselves run alone), then why each
# skipped test was skipped: ctest itself only says "Skipped".
run_tests() {
  local status=0
  ctest --preset "$1" -j "$(nproc)" || status=$?
  local log="build/$1/Testing/Temporary/LastTest.log"
  if [ -f "$log" ]; then
    # GoogleTest writes "<file>:<line>: Skipped" and then the reason.
    awk -v preset="$1" '
      /^[0-9]+\/[0-9]+ Testing: / { sub(/^[0-9]+\/[0-9]+ Testing: /, ""); test = $0; next }
      / Skipped$/ && test != "" { want = 1; next }
      want && NF { printf "skipped (%s) %s: %s\n", preset, test, $0; want = 0 }
    ' "$log"
  fi
  return "$status"
}

# run_fuzzers <seconds>: runs every fuzz target for that long, all side by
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
  local targets=(effect_main render_frame openfx_entry)
  configure fuzz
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
  # A line now and then while they run: how far each has got.
  local started=$SECONDS next_report=15 elapsed
  while kill -0 "${pids[@]}" 2>/dev/null; do
    sleep 1
    elapsed=$((SECONDS - started))
    if (( elapsed >= next_report )); then
      next_report=$((next_report + 15))
      local line="fuzz: ${elapsed}s of ${seconds}s:" target
      for target in "${targets[@]}"; do
        # libFuzzer's status lines start "#<inputs run>".
        line+=" $target $(grep -ao '^#[0-9]*' "build/fuzz/logs/$target.log" 2>/dev/null | tail -n 1 | tr -d '#' || true) runs;"
      done
      echo "${line%;}"
    fi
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

# render_demo: the demo's pictures, from the built-in test card, in out/.
render_demo() {
  local vornel=build/native/tools/vornel
  mkdir -p out
  echo "Rendering the demo with $vornel:" >&2
  "$vornel" render --preset "Cinta danada" -o out/vornel-demo.png -q
  "$vornel" render --preset "Televisor CRT" --size 1280x720 --frames 48 -o out/vornel-demo.mp4 -q
  write_contact_sheet out/vornel-presets.jpg
  echo "  $PWD/out/vornel-presets.jpg  the eight presets side by side (docs/presets.jpg is a copy)"
  echo "  $PWD/out/vornel-demo.png     the test card as damaged tape, preset 4 \"Cinta danada\", 1920x1080"
  echo "  $PWD/out/vornel-demo.mp4     two seconds of the card on a curved CRT, preset 3 \"Televisor CRT\""
  local filter
  filter=$(find build/native -name vornel.so -print -quit)
  [ -n "$filter" ] && echo "  $PWD/$filter  the frei0r filter for ffmpeg, melt, Kdenlive and Shotcut"
  echo "'cmake --install build/native --prefix ~/.local' installs vornel and the filter." >&2
}

# write_contact_sheet <file.jpg>: the test card with each preset at 1280x720,
# made smaller and laid out in two rows of four (presets 1 to 4, then 5 to 8).
write_contact_sheet() {
  local sheet=$1 work inputs=() scaled="" stacked=""
  work=$(mktemp -d)
  for preset in 1 2 3 4 5 6 7 8; do
    build/native/tools/vornel render --preset "$preset" --size 1280x720 -o "$work/$preset.png" -q
    inputs+=(-i "$work/$preset.png")
    scaled+="[$((preset - 1)):v]scale=400:225:flags=area[t$preset];"
    stacked+="[t$preset]"
  done
  ffmpeg -v error -nostdin -y "${inputs[@]}" -filter_complex \
    "${scaled}${stacked}xstack=inputs=8:layout=0_0|w0_0|w0+w1_0|w0+w1+w2_0|0_h0|w0_h0|w0+w1_h0|w0+w1+w2_h0" \
    -frames:v 1 -q:v 4 "$sheet"
  rm -rf "$work"
}

case "${1:-}" in
  demo)
    install_missing_packages "the demo" no-recommends "${DEMO_PACKAGES[@]}"
    # The renderer and the frei0r filter: no tests, so nothing else is needed.
    configure native -DVORNEL_TESTS=OFF -DVORNEL_FREI0R=ON
    build_preset native --target vornel vornel_frei0r
    render_demo
    ;;
  test)
    install_missing_packages "the demo's renderer" no-recommends "${DEMO_PACKAGES[@]}"
    install_missing_packages "the native tests" no-recommends "${NATIVE_TEST_PACKAGES[@]}"
    install_missing_packages "the Windows plug-in and Wine" with-recommends "${WINDOWS_PACKAGES[@]}"
    install_missing_packages "the fuzz targets" no-recommends "${FUZZ_PACKAGES[@]}"
    # VornelPlugin.aex and its test host first: the native tests run them under Wine.
    configure windows
    build_preset windows
    configure native -DVORNEL_WINDOWS_BUILD_DIR="$PWD/build/windows"
    build_preset native
    configure sanitize
    build_preset sanitize
    run_tests native
    run_tests sanitize
    run_fuzzers 60
    ;;
  fuzz)
    install_missing_packages "the fuzz targets" no-recommends cmake ninja-build "${FUZZ_PACKAGES[@]}"
    run_fuzzers "${2:-600}"
    ;;
  build)
    install_missing_packages "the renderer" no-recommends "${DEMO_PACKAGES[@]}"
    install_missing_packages "the native tests" no-recommends "${NATIVE_TEST_PACKAGES[@]}"
    configure native
    build_preset native
    ;;
  *)
    echo "usage: $0 demo|test|build|fuzz [SECONDS]" >&2
    exit 2
    ;;
esac
