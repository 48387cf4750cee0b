# Shared functions of ./zir. Sourced, not run.

ZIR_PACKAGES=(cmake ninja-build ccache g++ libgtest-dev libgmock-dev
  g++-mingw-w64-i686 mingw-w64-i686-dev
  wine wine32:i386 xvfb xauth imagemagick
  libgl1-mesa-dri:i386 libglx-mesa0:i386 libgl1:i386)  # Direct3D 9 under Wine (the refresh measurement)
# Only the Windows installer needs NSIS: ./zir package, and ./zir test, whose end-to-end suite installs it.
ZIR_INSTALLER_PACKAGES=(nsis)
# Only `./zir fuzz` needs clang and its runtime (libFuzzer, ASan, UBSan); the tests and CI do without them.
ZIR_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

zir_log() { printf '\033[1m[zir]\033[0m %s\n' "$*" >&2; }

# The packages of the list given that are not installed yet.
zir_missing_packages() {
  local p missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  printf '%s\n' "${missing[@]}"
}

# The bench runs Wine under ru_RU.UTF-8: Wine takes the ANSI code page 1251 from it, and with the locale
# generated, non-ASCII command-line arguments reach Windows programs intact.
zir_locale() {
  locale -a 2>/dev/null | grep -qix 'ru_RU.utf8' && return 0
  local sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  if ! dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q 'install ok installed'; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends locales </dev/null
  fi
  if ! grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'ru_RU.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  fi
  $sudo locale-gen >/dev/null
}

# zir_setup [extra packages...]: the build's packages and the extra ones.
zir_setup() {
  local missing
  missing=$(zir_missing_packages "${ZIR_PACKAGES[@]}" "$@")
  if [ -z "$missing" ]; then zir_locale; return 0; fi
  zir_log "installing: $(echo $missing)"
  local sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -q
  # shellcheck disable=SC2086
  $sudo apt-get install -y -q --no-install-recommends $missing </dev/null
  zir_locale
}

zir_setup_fuzz() { zir_setup "${ZIR_FUZZ_PACKAGES[@]}"; }

zir_jobs() { nproc 2>/dev/null || echo 2; }

# Several people (or agents) can build side by side: ZIR_BUILD_DIR and ZIR_DIST_DIR move the trees.
ZIR_BUILD="${ZIR_BUILD_DIR:-$ROOT/build}"
ZIR_DIST="${ZIR_DIST_DIR:-$ROOT/dist/ZIR}"

source "$ROOT/scripts/engine.sh"

# A compiler cache, when the machine has one, lets side-by-side checkouts share their objects.
zir_launcher() {
  if command -v ccache >/dev/null 2>&1; then
    echo "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
  fi
}

zir_build() {
  local sanitize="${ZIR_SANITIZE:-ON}"
  local launcher
  launcher=$(zir_launcher)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$ROOT")}"
  # The real engine first: the native tree registers its tests against it when it is there.
  zir_engine
  # -O1 with line tables only: what the sanitizers need for readable reports, and the quickest build.
  cmake -S . -B "$ZIR_BUILD/native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DZIR_SANITIZE="$sanitize" -DZIR_DIST="$ZIR_DIST" -DZIR_ENGINE_DIR="$ZIR_ENGINE_NATIVE" $launcher >/dev/null
  cmake -S . -B "$ZIR_BUILD/win32" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" -DZIR_DIST="$ZIR_DIST" $launcher >/dev/null
  cmake --build "$ZIR_BUILD/win32" -j "$(zir_jobs)"
  cmake --build "$ZIR_BUILD/win32" --target dist
  cmake --build "$ZIR_BUILD/native" -j "$(zir_jobs)"
}

# The Windows installer of the program folder, written beside it: <dist>/../ZIR-<version>-setup.exe.
zir_package() {
  cmake --build "$ZIR_BUILD/win32" --target installer
}

# --- Coverage-guided fuzzing: tests/fuzz/targets/*.cpp under libFuzzer, in the clang tree build/fuzz --------

# Runs each target (all, or those named) for SECONDS, one after the other: the machine is shared. The corpus
# each run grows is kept in build/fuzz/corpus/<target> for the next run; the seeds in the repo are read
# only. A finding (crash, broken property, leak, hang, memory blow-up) is written to
# build/fuzz/findings/<target>/ and fails the command.
zir_fuzz() {
  local seconds="${1:-60}"
  shift || true
  local tree="$ZIR_BUILD/fuzz" launcher
  launcher=$(zir_launcher)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$ROOT")}"
  CC=clang CXX=clang++ cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DZIR_FUZZ=ON $launcher >/dev/null
  cmake --build "$tree" -j "$(zir_jobs)" --target fuzz
  local targets=("$@") t failed=()
  if [ ${#targets[@]} -eq 0 ]; then
    for t in "$ROOT"/tests/fuzz/targets/*.cpp; do targets+=("$(basename "$t" .cpp)"); done
  fi
  for t in "${targets[@]}"; do
    zir_fuzz_one "$tree" "$t" "$seconds" || failed+=("$t")
  done
  if [ ${#failed[@]} -gt 0 ]; then
    zir_log "findings in: ${failed[*]} (inputs in $tree/findings/; keep each in tests/fuzz/regressions/<target>/)"
    return 1
  fi
}

zir_fuzz_one() {
  local tree="$1" name="$2" seconds="$3"
  local exe="$tree/tests/fuzz/fuzz_$name" corpus="$tree/corpus/$name" findings="$tree/findings/$name/"
  local log="$tree/logs/$name.log"
  [ -x "$exe" ] || { zir_log "no fuzz target $name"; return 1; }
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  local rc=0
  # -timeout: a single input taking seconds is a hang; -rss_limit_mb keeps one target from starving the
  # others on the shared machine.
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings" "$corpus" "$ROOT/tests/fuzz/corpus/$name" >"$log" 2>&1 || rc=$?
  local execs rate cov ft corp
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  corp=$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' "$log" | tail -1 | cut -d' ' -f2)
  local verdict="clean"
  if [ "$rc" -ne 0 ]; then
    verdict="FINDING: $(grep -m1 -E 'ERROR: |fuzz property broken|runtime error' "$log" | sed 's/^==[0-9]*==//') " \
      "input $(ls -t "$findings" 2>/dev/null | head -1), log $log"
  fi
  printf '%-16s %8s exec/s %10s runs  %5s edges %6s features  corpus %-12s %s\n' "$name" "${rate:-?}" \
    "${execs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$verdict"
  return "$rc"
}

# --- Wine bench: one Xvfb and one fresh prefix per run, both ended on exit ---------------------------

ZIR_XVFB_PID=""
ZIR_SHARD_PIDS=()
ZIR_SHARD_PREFIXES=()

# Starts an Xvfb on a free display; sets ZIR_NEW_DISPLAY and ZIR_NEW_XVFB_PID.
zir_xvfb_start() {
  local n i
  for n in $(seq 91 140); do
    [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] || break
  done
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  ZIR_NEW_XVFB_PID=$!
  for i in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X${n}" ] && break
    sleep 0.05
  done
  ZIR_NEW_DISPLAY=":$n"
}

zir_bench_up() {
  zir_xvfb_start
  ZIR_XVFB_PID=$ZIR_NEW_XVFB_PID
  export DISPLAY="$ZIR_NEW_DISPLAY"
  export WINEPREFIX="$ZIR_BUILD/wineprefix"
  export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export LC_ALL=ru_RU.UTF-8
  rm -rf "$WINEPREFIX"
  zir_log "new Wine prefix in $WINEPREFIX, display $DISPLAY"
  wineboot -i >/dev/null 2>&1 || true
  # Without a window manager, Wine waits ~2 s for one whenever a managed window is hidden or destroyed.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
  wineserver -w 2>/dev/null || true
  trap zir_bench_down EXIT
}

zir_bench_down() {
  local p
  for p in "${ZIR_SHARD_PREFIXES[@]}"; do WINEPREFIX="$p" wineserver -k 2>/dev/null || true; done
  for p in "${ZIR_SHARD_PIDS[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  ZIR_SHARD_PIDS=() ZIR_SHARD_PREFIXES=()
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
  if [ -n "$ZIR_XVFB_PID" ]; then kill "$ZIR_XVFB_PID" 2>/dev/null || true; wait "$ZIR_XVFB_PID" 2>/dev/null || true; fi
  ZIR_XVFB_PID=""
}

zir_test() {
  zir_bench_up
  export ZIR_DIST
  local shards="${ZIR_E2E_SHARDS:-2}"
  if [ $# -gt 0 ] || [ "$shards" -le 1 ]; then
    # Unit tests may run side by side; the end-to-end tests share one prefix and take a lock.
    ctest --test-dir "$ZIR_BUILD/native" --output-on-failure -j 2 "$@"
    return
  fi
  zir_test_sharded "$shards"
}

# The whole suite: the unit tests side by side, then the end-to-end tests in SHARDS groups at once. The
# end-to-end tests mostly wait on Wine, so groups overlap well; each group has its own display, its own
# copy of the fresh prefix and its own program folder (tests put hooks and commands there), and inside a
# group they take turns as before.
zir_test_sharded() {
  local shards=$1 rc=0 k i
  ctest --test-dir "$ZIR_BUILD/native" --output-on-failure -j 2 -LE e2e || rc=1
  local names=()
  mapfile -t names < <(ctest --test-dir "$ZIR_BUILD/native" -N -L e2e | sed -n 's/^ *Test *#[0-9]*: //p')
  wineserver -w 2>/dev/null || true  # the fresh prefix is settled before it is copied
  local base_prefix="$WINEPREFIX" base_display="$DISPLAY" pids=() logs=()
  for k in $(seq 0 $((shards - 1))); do
    local regex=""
    for i in "${!names[@]}"; do
      if [ $((i % shards)) -eq "$k" ]; then regex+="${regex:+|}${names[$i]}"; fi
    done
    [ -n "$regex" ] || continue
    local prefix="$base_prefix" display="$base_display" dist="$ZIR_DIST"
    if [ "$k" -gt 0 ]; then
      prefix="$base_prefix-$k"
      # The program folder keeps its name and its neighbours (testbin, bench, the installer): a copy of the
      # folder beside links to the rest.
      local parent="$(dirname "$ZIR_DIST")" group="$(dirname "$ZIR_DIST")-group$k" item
      dist="$group/$(basename "$ZIR_DIST")"
      rm -rf "$prefix" "$group"
      cp -a "$base_prefix" "$prefix"
      mkdir -p "$group"
      for item in "$parent"/*; do
        [ "$item" = "$ZIR_DIST" ] || ln -s "$item" "$group/$(basename "$item")"
      done
      cp -a "$ZIR_DIST" "$dist"
      zir_xvfb_start
      ZIR_SHARD_PIDS+=("$ZIR_NEW_XVFB_PID")
      ZIR_SHARD_PREFIXES+=("$prefix")
      display="$ZIR_NEW_DISPLAY"
    fi
    local log="$ZIR_BUILD/e2e-group$k.log"
    logs+=("$log")
    zir_log "end-to-end group $((k + 1)) of $shards: display $display, prefix $prefix"
    WINEPREFIX="$prefix" DISPLAY="$display" ZIR_DIST="$dist" \
      ctest --test-dir "$ZIR_BUILD/native" --output-on-failure -L e2e -R "^($regex)\$" >"$log" 2>&1 &
    pids+=($!)
  done
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || rc=1
    echo "===== end-to-end group $((i + 1)) of ${#pids[@]} ====="
    cat "${logs[$i]}"
  done
  for k in $(seq 1 $((shards - 1))); do rm -rf "$(dirname "$ZIR_DIST")-group$k"; done
  return "$rc"
}

# The demo's report and its screenshot of the desktop are kept together in $ZIR_BUILD/demo/.
zir_demo() {
  zir_bench_up
  # On a bare X display Wine hands tray icons to an X tray that is not there; a desktop with Wine's own
  # taskbar keeps them on the screenshot, beside the player and its on-screen text.
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell /f >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d 1920x1080 /f >/dev/null 2>&1 || true
  wineserver -w 2>/dev/null || true
  export ZIR_DIST
  local out="$ZIR_BUILD/demo"
  mkdir -p "$out"
  "$ZIR_BUILD/native/tests/e2e/zir_demo" "$out" "$@" | tee "$out/demo.txt"
  return "${PIPESTATUS[0]}"
}

zir_bench() {
  local name="${1:?which benchmark? (see bench/)}"
  shift
  if [ -x "bench/$name.sh" ]; then
    zir_bench_up
    export ZIR_DIST
    "bench/$name.sh" "$@"
  elif [[ "$name" == *.exe ]]; then
    # The Windows build of an engine benchmark: the 32-bit engine the manager drives, under Wine, beside
    # the emulator's avisynth.dll in the test equipment.
    zir_bench_up
    (cd "$ZIR_DIST/../testbin" && wine "./$name" "$@")
  else
    # Native benchmarks run on an optimised tree without sanitizers.
    cmake -S . -B "$ZIR_BUILD/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZIR_SANITIZE=OFF \
      -DZIR_ENGINE_DIR="$ZIR_ENGINE_NATIVE" >/dev/null
    cmake --build "$ZIR_BUILD/release" -j "$(zir_jobs)" --target "$name"
    "$ZIR_BUILD/release/bench/$name" "$@"
  fi
}
