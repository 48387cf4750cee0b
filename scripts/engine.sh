# The real engine the generated scripts run in: AviSynth+ and MVTools2, built from the source archives of
# the test bench into the build tree (never the repository, never the program folder). Sourced by lib.sh.
#
#   zir_engine_native   Linux: $ZIR_ENGINE_NATIVE/include/avisynth/avisynth_c.h,
#                              $ZIR_ENGINE_NATIVE/lib/libavisynth.so, $ZIR_ENGINE_NATIVE/lib/libmvtools2.so
#   zir_engine_win32    MinGW i686: $ZIR_ENGINE_WIN32/include/avisynth/avisynth_c.h,
#                              $ZIR_ENGINE_WIN32/bin/AviSynth.dll, $ZIR_ENGINE_WIN32/bin/MvTools2.dll,
#                              $ZIR_ENGINE_WIN32/lib/avisynth.lib.a (import library of the C API, stdcall names)
#
# Each part is cached by a stamp holding its archive's checksum and its build flags: a second run costs a
# checksum. ccache serves the objects of a rebuild when it is installed.

ZIR_THIRD_PARTY="${ZIR_THIRD_PARTY:-$(dirname "$ROOT")/shared/third_party}"
ZIR_ENGINE="$ZIR_BUILD/engine"
ZIR_ENGINE_NATIVE="$ZIR_ENGINE/native"
ZIR_ENGINE_WIN32="$ZIR_ENGINE/win32"
# Raised whenever the way the engine is built changes, so that every cached build is redone.
ZIR_ENGINE_RECIPE=1

# The archive of a part (avisynthplus, mvtools): the one file matching <part>-*.tar.xz.
zir_engine_archive() {
  local found=("$ZIR_THIRD_PARTY/$1"-*.tar.xz)
  [ -f "${found[0]}" ] || return 1
  echo "${found[0]}"
}

zir_engine_available() {
  zir_engine_archive avisynthplus >/dev/null && zir_engine_archive mvtools >/dev/null
}

# zir_engine_source PART: the archive extracted once into $ZIR_ENGINE/src/<archive name>; prints the folder.
zir_engine_source() {
  local archive name dir sum
  archive=$(zir_engine_archive "$1") || { zir_log "no $1 archive in $ZIR_THIRD_PARTY"; return 1; }
  name=$(basename "$archive" .tar.xz)
  dir="$ZIR_ENGINE/src/$name"
  sum=$(sha256sum "$archive" | cut -d' ' -f1)
  if [ "$(cat "$dir.stamp" 2>/dev/null)" != "$sum" ]; then
    rm -rf "$dir" "$dir.stamp"
    mkdir -p "$dir"
    tar -xJf "$archive" -C "$dir" --strip-components=1
    echo "$sum" >"$dir.stamp"
  fi
  echo "$dir"
}

# zir_engine_part PART TREE TARGET SOURCE_SUBDIR CMAKE_ARGS...: configures and builds one part unless its
# stamp (archive checksum, recipe, arguments) says the same build is already there. TARGET "install"
# installs into TREE's prefix.
zir_engine_part() {
  local part="$1" tree="$2" target="$3" sub="$4"
  shift 4
  local src archive stamp want
  src=$(zir_engine_source "$part") || return 1
  archive=$(zir_engine_archive "$part")
  stamp="$tree/$part.stamp"
  want="$(sha256sum "$archive" | cut -d' ' -f1) recipe=$ZIR_ENGINE_RECIPE $*"
  if [ "$(cat "$stamp" 2>/dev/null)" = "$want" ]; then return 0; fi
  zir_log "engine: building $part ($(basename "$tree"))"
  local build="$tree/build-$part" start=$SECONDS
  rm -f "$stamp"
  cmake -S "$src/$sub" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release $(zir_launcher) "$@" >"$tree/$part.configure.log" 2>&1 \
    || { tail -30 "$tree/$part.configure.log"; zir_log "engine: configuring $part failed"; return 1; }
  cmake --build "$build" -j "$(zir_jobs)" --target "$target" >"$tree/$part.build.log" 2>&1 \
    || { grep -m20 -B2 -A8 'error' "$tree/$part.build.log" || tail -40 "$tree/$part.build.log"
         zir_log "engine: building $part failed (log: $tree/$part.build.log)"; return 1; }
  zir_log "engine: $part ($(basename "$tree")) built in $((SECONDS - start)) s"
  echo "$want" >"$stamp"
}

zir_engine_native() {
  local tree="$ZIR_ENGINE_NATIVE"
  mkdir -p "$tree"
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$ROOT")}"
  # The bundled plug-ins are not needed; the plug-in folder it would load on its own is the prefix's, which
  # holds none.
  zir_engine_part avisynthplus "$tree" install . -DENABLE_PLUGINS=OFF \
    -DCMAKE_INSTALL_PREFIX="$tree" -DCMAKE_INSTALL_LIBDIR=lib || return 1
  # -Bsymbolic: the plug-in's own AVS_linkage must not bind to the engine's exported symbol of that name,
  # or AvisynthPluginInit3 writes into the engine's read-only copy and crashes.
  zir_engine_part mvtools "$tree" mvtools2 . -DCMAKE_SHARED_LINKER_FLAGS=-Wl,-Bsymbolic || return 1
  if ! cmp -s "$tree/build-mvtools/Sources/libmvtools2.so" "$tree/lib/libmvtools2.so"; then
    cp "$tree/build-mvtools/Sources/libmvtools2.so" "$tree/lib/libmvtools2.so"
  fi
}

zir_engine_win32() {
  local tree="$ZIR_ENGINE_WIN32"
  mkdir -p "$tree"
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$ROOT")}"
  # The C and C++ runtimes and winpthread are linked in, so the two DLLs need nothing beside them. The
  # projects set CMAKE_SHARED_LINKER_FLAGS themselves on Windows; the Release flags are left to us.
  local common=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686-posix.cmake"
    "-DCMAKE_SHARED_LINKER_FLAGS_RELEASE=-static -static-libgcc -static-libstdc++")
  # Its version resource, which the project leaves to Visual Studio builds, is compiled in: the product name
  # is how a host tells AviSynth+ from classic AviSynth.
  zir_engine_part avisynthplus "$tree" install . "${common[@]}" -DENABLE_PLUGINS=OFF \
    -DCMAKE_PROJECT_INCLUDE="$ROOT/cmake/engine-avisynth-version.cmake" \
    -DCMAKE_INSTALL_PREFIX="$tree" -DCMAKE_INSTALL_LIBDIR=lib || return 1
  # One MVTools2 source includes "Windows.h" by its mixed-case name.
  zir_engine_part mvtools "$tree" MvTools2 . "${common[@]}" \
    "-DCMAKE_CXX_FLAGS=-I$ROOT/cmake/engine-win32-include" || return 1
  if ! cmp -s "$tree/build-mvtools/Sources/MvTools2.dll" "$tree/bin/MvTools2.dll"; then
    cp "$tree/build-mvtools/Sources/MvTools2.dll" "$tree/bin/MvTools2.dll"
  fi
  # The engine exports its C API undecorated while a MinGW caller asks for the stdcall names
  # (avs_invoke@20): an import library from the engine's own export list joins the two.
  local def="$tree/lib/avisynth.def" src
  src=$(zir_engine_source avisynthplus) || return 1
  if [ ! -f "$tree/lib/avisynth.lib.a" ] || [ "$src/avs_core/core/avisynth.def" -nt "$tree/lib/avisynth.lib.a" ] \
     || [ "$tree/bin/AviSynth.dll" -nt "$tree/lib/avisynth.lib.a" ]; then
    { echo "LIBRARY AviSynth.dll"; echo "EXPORTS"
      sed -n 's/^ *\([A-Za-z0-9_]*\) *= *_\1@\([0-9]*\) *$/  \1@\2/p' "$src/avs_core/core/avisynth.def"; } >"$def"
    i686-w64-mingw32-dlltool -k -d "$def" -l "$tree/lib/avisynth.lib.a"
  fi
}

# Both kinds, when the archives are there; a checkout without them builds the rest and skips the engine
# tests (they are registered only when the engine is built).
zir_engine() {
  if ! zir_engine_available; then
    zir_log "engine: no archives in $ZIR_THIRD_PARTY; the tests against the real engine are left out"
    return 0
  fi
  zir_engine_native && zir_engine_win32
}
