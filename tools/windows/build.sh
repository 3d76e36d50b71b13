#!/usr/bin/env bash
# Cross-builds the game for Windows x86-64 on Debian 12 and packs the release
# and its corresponding sources, from the commit checked out:
#   build-windows/Quillmarsh-<version>-windows-x86_64.zip
#   build-windows/Quillmarsh-<version>-windows-x86_64-sources.tar.xz
# From a clean clone it installs the tools that are missing (MinGW-w64 with
# POSIX threads, nasm, zip, Wine for trying the game), builds the game's
# libraries from Debian's source packages into a prefix kept outside the clone,
#   ${XDG_CACHE_HOME:-$HOME/.cache}/quillmarsh/windows-deps-<key>
# where the key covers the packages' versions and the recipes below, so that a
# second run builds only the game, then cross-builds the game and packs it.
# The source packages are kept as fetched beside it, in debian-sources/.
# From a work tree that differs from its commit the release is built for
# testing only, with no sources archive: that archive must be what was built.
# Usage: tools/windows/build.sh
#        tools/windows/build.sh --mirrors [APT_FOLDER]
#          prints the Debian archives the sources would be fetched from, as
#          read from APT_FOLDER/sources.list and APT_FOLDER/sources.list.d
#          (default: the system's apt sources), and exits
# Environment: JOBS (parallel jobs, default nproc), SOURCE_DATE_EPOCH (the
# time stamps in the zip and the sources archive, default the commit's date),
# DEBIAN_MIRROR (a Debian mirror that serves debian/ and debian-security/,
# used instead of the archives in the system's apt sources).
set -euo pipefail
# Command substitutions stop on a failure too.
shopt -s inherit_errexit
root=$(cd "$(dirname "$0")/../.." && pwd)
toolchain=$root/tools/windows/toolchain.cmake
host=x86_64-w64-mingw32
jobs=${JOBS:-$(nproc)}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/quillmarsh
sources_cache=$cache/debian-sources
build=$root/build-windows

step() { echo "== $*"; }

# The first URI in the apt sources list $1 and the folder of parts $2 (its
# *.list lines and *.sources stanzas, in name order, as apt reads them) that
# serves the main component of suite $3. Lines and stanzas of deb or deb-src,
# enabled, with a URI apt can fetch from here.
archive_serving() {
  local list=$1 parts=$2 suite=$3 files=() part
  [ -f "$list" ] && files+=("$list")
  for part in "$parts"/*; do
    case $part in *.list|*.sources) [ -f "$part" ] && files+=("$part") ;; esac
  done
  [ ${#files[@]} -gt 0 ] || return 0
  awk -v suite="$suite" '
    function has(list, word,   n, i, words) {
      n = split(list, words)
      for (i = 1; i <= n; i++) if (words[i] == word) return 1
      return 0
    }
    function offer(types, uris, suites, components,   n, i, u) {
      if (found != "" || !(has(types, "deb") || has(types, "deb-src"))) return
      if (!has(suites, suite) || !has(components, "main")) return
      n = split(uris, u)
      for (i = 1; i <= n; i++)
        if (u[i] ~ /^(https?|ftp|file):/) { found = u[i]; sub(/\/+$/, "", found); return }
    }
    function end_stanza(   enabled) {
      split(tolower(field["enabled"]), enabled)
      if (enabled[1] != "no") offer(field["types"], field["uris"], field["suites"], field["components"])
      split("", field); name = ""
    }
    FNR == 1 { if (stanzas) end_stanza(); stanzas = FILENAME ~ /\.sources$/ }
    stanzas && /^#/ { next }
    stanzas && /^[ \t]*$/ { end_stanza(); next }
    stanzas && /^[ \t]/ { if (name != "") field[name] = field[name] " " $0; next }
    stanzas {
      colon = index($0, ":")
      name = tolower(substr($0, 1, colon - 1)); field[name] = substr($0, colon + 1)
      next
    }
    {
      line = $0; sub(/#.*/, "", line); gsub(/\[[^\]]*\]/, " ", line)
      n = split(line, words)
      components = ""
      for (i = 4; i <= n; i++) components = components " " words[i]
      if (n >= 4) offer(words[1], words[2], words[3], components)
    }
    END { if (stanzas) end_stanza(); if (found != "") print found }' "${files[@]}"
}

# Sets archive and security, the Debian archive and its security archive that
# the source packages are fetched from: DEBIAN_MIRROR's when it is set, else
# those of the apt sources list $1 and parts folder $2.
choose_mirrors() {
  if [ -n "${DEBIAN_MIRROR:-}" ]; then
    archive=${DEBIAN_MIRROR%/}/debian
    security=${DEBIAN_MIRROR%/}/debian-security
    return
  fi
  archive=$(archive_serving "$1" "$2" bookworm)
  security=$(archive_serving "$1" "$2" bookworm-security)
  local missing=""
  [ -n "$archive" ] || missing=bookworm
  [ -n "$security" ] || missing+="${missing:+ and }bookworm-security"
  if [ -n "$missing" ]; then
    echo "No Debian archive of $missing (main) in the apt sources $1 and $2: set DEBIAN_MIRROR to a Debian mirror that serves debian/ and debian-security/" >&2
    exit 1
  fi
}

if [ "${1:-}" = --mirrors ]; then
  if [ -n "${2:-}" ]; then
    choose_mirrors "$2/sources.list" "$2/sources.list.d"
  else
    eval "$(apt-config shell list Dir::Etc::SourceList/f parts Dir::Etc::SourceParts/d)"
    choose_mirrors "$list" "$parts"
  fi
  echo "archive $archive"
  echo "security $security"
  exit 0
fi

# The commit the release is built from, which the sources archive holds.
commit_checked_out() {
  git -C "$root" rev-parse --verify -q HEAD 2>/dev/null ||
    { echo "$root is no git checkout of a commit: the release's sources are the commit built" >&2; exit 1; }
}
# Whether the work tree is its commit, nothing changed and nothing added.
tree_is_commit() { [ -z "$(git -C "$root" status --porcelain)" ]; }

install_tools() {
  local packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix cmake make pkg-config nasm
                  dpkg-dev zip unzip wine wine64 xvfb xauth)
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    step "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# An apt of our own under the cache folder, which knows only Debian's source
# packages: the system's sources, lists and caches are left as they are.
private_apt() {
  local dir=$cache/apt
  mkdir -p "$dir/lists/partial" "$dir/archives/partial" "$dir/sources.list.d" "$dir/preferences.d"
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  cat > "$dir/sources.list" <<EOF
deb-src [signed-by=$keyring] $archive bookworm main
deb-src [signed-by=$keyring] $archive bookworm-updates main
deb-src [signed-by=$keyring] $security bookworm-security main
deb-src [signed-by=$keyring] $archive trixie main
EOF
  cat > "$dir/apt.conf" <<EOF
Dir::Etc::SourceList "$dir/sources.list";
Dir::Etc::SourceParts "$dir/sources.list.d";
Dir::Etc::Preferences "$dir/preferences";
Dir::Etc::PreferencesParts "$dir/preferences.d";
Dir::State::Lists "$dir/lists";
Dir::State::status "/dev/null";
Dir::Cache "$dir";
Dir::Cache::archives "$dir/archives";
EOF
  # As root, apt fetches as the user _apt, who may not enter this HOME.
  [ "$(id -u)" -ne 0 ] || echo 'APT::Sandbox::User "root";' >> "$dir/apt.conf"
  export APT_CONFIG=$dir/apt.conf
  if ! apt-get update -q > "$dir/update.log" 2>&1; then
    if ls "$dir/lists/"*Sources* > /dev/null 2>&1; then
      echo "apt-get update failed (see $dir/update.log); using the lists fetched before" >&2
    else
      cat "$dir/update.log" >&2
      exit 1
    fi
  fi
}

# The newest version of source package $1 in suite $2 and its updates
# (bookworm: bookworm, bookworm-updates, bookworm-security).
source_version() {
  local newest="" version
  for version in $(apt-cache madison "$1" | awk -F'|' -v suite="$2" '
      $3 ~ / Sources$/ { split($3, words, " "); sub("/.*", "", words[2])
                         if (words[2] == suite || index(words[2], suite "-") == 1) {
                           gsub(/ /, "", $2); print $2 } }'); do
    if [ -z "$newest" ] || dpkg --compare-versions "$version" gt "$newest"; then newest=$version; fi
  done
  if [ -z "$newest" ]; then
    echo "No source package $1 in $2" >&2
    exit 1
  fi
  echo "$newest"
}

# The libraries, in build order, each "source package:suite". OpenAL Soft
# comes from trixie: bookworm's source of it is not served.
dependencies=(libogg:bookworm libvorbis:bookworm flac:bookworm freetype:bookworm
              openal-soft:trixie libsfml:bookworm opus:bookworm x264:bookworm
              libvpx:bookworm ffmpeg:bookworm)

# What each library is in the release, for the sources archive's README:
# "its name|the program it is inside|its licence".
declare -A library_facts=(
  [libogg]="libogg|quillmarsh.exe|BSD-style (Xiph.Org)"
  [libvorbis]="libvorbis|quillmarsh.exe|BSD-style (Xiph.Org)"
  [flac]="libFLAC|quillmarsh.exe|BSD-style (Xiph.Org)"
  [freetype]="FreeType|quillmarsh.exe|FreeType licence (BSD-style)"
  [openal-soft]="OpenAL Soft|OpenAL32.dll|GNU LGPL, version 2 or later"
  [libsfml]="SFML|quillmarsh.exe|zlib/libpng licence"
  [opus]="Opus|quillmarsh-export.dll|BSD-style"
  [x264]="x264|quillmarsh-export.dll|GNU GPL, version 2 or later"
  [libvpx]="libvpx|quillmarsh-export.dll|BSD-style, with a patent grant"
  [ffmpeg]="FFmpeg|quillmarsh-export.dll|GNU GPL, version 2 or later (built with x264)"
)

# The .dsc of source package $1 at version $2 (the epoch is not in the name).
dsc_name() { echo "${1}_${2#*:}.dsc"; }

# The files that the .dsc $1 names (its Files field).
files_of_dsc() { awk '/^Files:/ { listed = 1; next } /^[^ ]/ { listed = 0 } listed && NF == 3 { print $3 }' "$1"; }

# Fetches source package $1 at version $2 into the sources cache, as apt-get
# source fetches it: its .dsc and the files that names. Files already there
# are checked against the archive's index and fetched again if they differ.
fetch_source_package() {
  mkdir -p "$sources_cache"
  (cd "$sources_cache" && apt-get source --download-only -q "$1=$2" > "$1.log" 2>&1) ||
    { cat "$sources_cache/$1.log" >&2; exit 1; }
}

# ---------------------------------------------------------------------------
# The recipes. Everything from here to the end of build_ffmpeg goes into the
# cache key (through `declare -f`), with the toolchain file and the compiler's
# version: a changed recipe builds a new prefix.

cmake_dependency() {
  local source=$1
  shift
  cmake -S "$source" -B "$source/build-windows" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DQUILLMARSH_WINDOWS_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@" > "$source/configure.log" 2>&1
  cmake --build "$source/build-windows" -j"$jobs" > "$source/build.log" 2>&1
  cmake --install "$source/build-windows" > "$source/install.log" 2>&1
}

# Copies the component's licence texts into the prefix: Debian's copyright
# file and the upstream files named.
keep_licences() {
  local name=$1 source=$2 file
  shift 2
  mkdir -p "$prefix/licences/$name"
  cp "$source/debian/copyright" "$prefix/licences/$name/copyright"
  for file in "$@"; do cp "$source/$file" "$prefix/licences/$name/"; done
}

build_libogg() {
  cmake_dependency "$1" -DINSTALL_DOCS=OFF
  keep_licences ogg "$1" COPYING
}

build_libvorbis() {
  cmake_dependency "$1"
  keep_licences vorbis "$1" COPYING
}

# libFLAC alone (SFML reads native FLAC files); MinGW has no libssp for the
# stack protector.
build_flac() {
  cmake_dependency "$1" -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF \
                   -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF
  keep_licences flac "$1" COPYING.Xiph
}

# The game's font is a plain TrueType file: no compressed or coloured fonts.
build_freetype() {
  cmake_dependency "$1" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
                   -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  keep_licences freetype "$1" LICENSE.TXT docs/FTL.TXT docs/GPLv2.TXT
}

# OpenAL Soft is LGPL: a DLL of its own, OpenAL32.dll, with the GCC runtime
# and winpthreads inside so that it needs only Windows' own DLLs.
build_openal-soft() {
  cmake_dependency "$1" -DLIBTYPE=SHARED -DALSOFT_UTILS=OFF -DALSOFT_EXAMPLES=OFF -DALSOFT_TESTS=OFF \
                   -DALSOFT_INSTALL_CONFIG=OFF -DALSOFT_INSTALL_HRTF_DATA=OFF \
                   -DALSOFT_INSTALL_AMBDEC_PRESETS=OFF -DALSOFT_UPDATE_BUILD_VERSION=OFF \
                   -DALSOFT_BUILD_IMPORT_LIB=OFF -DALSOFT_STATIC_LIBGCC=ON -DALSOFT_STATIC_STDCXX=ON \
                   -DALSOFT_STATIC_WINPTHREAD=ON -DCMAKE_SHARED_LINKER_FLAGS=-Wl,--no-insert-timestamp
  keep_licences "OpenAL Soft" "$1" COPYING BSD-3Clause LICENSE-pffft
}

# SFML as static libraries, over the libraries above (its own copies of them
# are stripped from Debian's source).
build_libsfml() {
  cmake_dependency "$1" -DSFML_USE_SYSTEM_DEPS=ON -DSFML_BUILD_NETWORK=OFF -DSFML_BUILD_EXAMPLES=OFF \
                   -DSFML_BUILD_DOC=OFF
  keep_licences SFML "$1" license.md
}

# MinGW has no libssp for opus's stack protector and fortified functions.
build_opus() {
  (cd "$1" && ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static --disable-doc \
                          --disable-extra-programs --disable-stack-protector \
                          CC=$host-gcc-posix CFLAGS="-O2 -D_FORTIFY_SOURCE=0 -fno-stack-protector" \
                          > configure.log 2>&1 &&
   make -j"$jobs" > build.log 2>&1 && make install > install.log 2>&1)
  keep_licences opus "$1" COPYING
}

# The library alone, 8-bit 4:2:0 only: the export writes yuv420p.
build_x264() {
  (cd "$1" && CC=$host-gcc-posix ./configure --host=$host --cross-prefix=$host- --prefix="$prefix" \
                                             --enable-static --disable-cli --disable-opencl \
                                             --bit-depth=8 --chroma-format=420 > configure.log 2>&1 &&
   make -j"$jobs" > build.log 2>&1 && make install > install.log 2>&1)
  keep_licences x264 "$1" COPYING
}

# The VP9 encoder alone.
build_libvpx() {
  mkdir -p "$1/build-windows"
  (cd "$1/build-windows" &&
   CROSS=$host- CC=$host-gcc-posix CXX=$host-g++-posix ../configure --target=x86_64-win64-gcc \
       --prefix="$prefix" --enable-static --disable-shared --disable-examples --disable-tools \
       --disable-docs --disable-unit-tests --disable-webm-io --disable-libyuv --disable-vp8 \
       --disable-vp9-decoder --enable-vp9-encoder --as=nasm > ../configure.log 2>&1 &&
   make -j"$jobs" > ../build.log 2>&1 && make install > ../install.log 2>&1)
  keep_licences libvpx "$1" LICENSE PATENTS
}

# Only what src/export/VideoEncoder.cpp uses: the encoders libx264 and aac
# (MP4), libvpx-vp9 and libopus (WebM), their muxers, the file protocol, the
# scaler and the resampler. x264 makes the build GPL.
build_ffmpeg() {
  mkdir -p "$1/build-windows"
  (cd "$1/build-windows" &&
   PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH="" ../configure \
       --prefix="$prefix" --target-os=mingw32 --arch=x86_64 --enable-cross-compile \
       --cross-prefix=$host- --cc=$host-gcc-posix --cxx=$host-g++-posix \
       --pkg-config=pkg-config --pkg-config-flags=--static \
       --extra-cflags="-I$prefix/include" --extra-ldflags="-L$prefix/lib" \
       --enable-static --disable-shared --disable-debug --disable-doc --disable-programs \
       --disable-autodetect --enable-w32threads \
       --disable-everything --disable-network --disable-avdevice --disable-avfilter --disable-postproc \
       --enable-gpl --enable-libx264 --enable-libvpx --enable-libopus \
       --enable-encoder=libx264,aac,libvpx_vp9,libopus --enable-muxer=mp4,webm --enable-protocol=file \
       --enable-swscale --enable-swresample > ../configure.log 2>&1 &&
   make -j"$jobs" > ../build.log 2>&1 && make install > ../install.log 2>&1)
  keep_licences FFmpeg "$1" LICENSE.md COPYING.GPLv2 COPYING.LGPLv2.1
}

# End of the recipes.
# ---------------------------------------------------------------------------

recipe_functions=(cmake_dependency keep_licences)
for dependency in "${dependencies[@]}"; do recipe_functions+=("build_${dependency%%:*}"); done

# Builds every library into $1, from the sources fetched into $1/sources.
build_dependencies() {
  prefix=$1
  mkdir -p "$prefix/sources"
  local dependency package version
  for dependency in "${dependencies[@]}"; do
    package=${dependency%%:*}
    version=${versions[$package]}
    fetch_source_package "$package" "$version"
    # Unpacked as apt-get source unpacks what it fetched.
    (cd "$prefix/sources" && dpkg-source --no-check -x "$sources_cache/$(dsc_name "$package" "$version")" \
                               > "$package.log" 2>&1) ||
      { cat "$prefix/sources/$package.log" >&2; exit 1; }
    local source
    source=$(find "$prefix/sources" -mindepth 1 -maxdepth 1 -type d -name "$package-*")
    # A failure stops the script here (set -e), its logs in that folder.
    step "Building $package $version in $source"
    "build_$package" "$source"
  done
}

# The prefix under the cache folder for this key, built when it is not there:
# in a folder of its own first, moved into place only once complete, so that a
# build that is stopped never leaves a prefix that looks whole.
dependencies_prefix() {
  local final=$cache/windows-deps-$key
  [ -d "$final" ] && { echo "$final"; return; }
  exec 9> "$cache/windows-deps.lock"
  flock 9
  if [ ! -d "$final" ]; then
    # Left by builds that were stopped: none can be running while we hold the
    # lock. The folder's name is the same on every build, and so are the paths
    # that the libraries' sources compile into them.
    rm -rf "$cache"/windows-deps-*.partial
    local partial=$final.partial started=$SECONDS
    mkdir "$partial"
    build_dependencies "$partial" >&2
    rm -rf "$partial/sources"
    # The libraries' CMake and pkg-config files name the folder they were built in.
    grep -rlIZ --fixed-strings "$partial" "$partial" | xargs -0 -r sed -i "s|$partial|$final|g"
    printf '%s\n' "$key_text" > "$partial/key.txt"
    mv "$partial" "$final"
    step "Built the libraries in $((SECONDS - started)) s" >&2
  fi
  flock -u 9
  echo "$final"
}

started=$SECONDS
commit=$(commit_checked_out)
# A developer's tests run on changes not yet committed: the release is built
# from them all the same, but has no sources archive to go with it.
with_sources=yes
if ! tree_is_commit; then
  with_sources=no
  echo "The work tree differs from commit ${commit:0:12} (see git status): the release is built for testing, without its sources archive (commit the changes to have one)" >&2
fi
eval "$(apt-config shell list Dir::Etc::SourceList/f parts Dir::Etc::SourceParts/d)"
choose_mirrors "$list" "$parts"
install_tools
mkdir -p "$cache"
step "Looking up the source packages' versions in $archive and $security"
private_apt
declare -A versions
key_text=""
for dependency in "${dependencies[@]}"; do
  package=${dependency%%:*}
  versions[$package]=$(source_version "$package" "${dependency#*:}")
  key_text+="$package ${versions[$package]}"$'\n'
done
key_text+="compiler $($host-g++-posix -dumpfullversion) $(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)"$'\n'
key_text+="recipes $( (declare -f "${recipe_functions[@]}"; cat "$toolchain") | sha256sum | cut -c1-16)"$'\n'
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
deps=$(dependencies_prefix)
step "Libraries: $deps"

# Windows' own DLLs, which the programs may import without shipping them.
system_dlls=(advapi32.dll avrt.dll bcrypt.dll comdlg32.dll dinput8.dll dsound.dll gdi32.dll imm32.dll
             kernel32.dll msvcrt.dll ole32.dll oleaut32.dll opengl32.dll setupapi.dll shell32.dll
             shlwapi.dll user32.dll version.dll winmm.dll ws2_32.dll)

# Fails unless every DLL that a program in folder $1 imports is shipped
# beside it or is one of Windows' own.
check_imports() {
  local folder=$1 program dll allowed=" ${system_dlls[*]} " failed=no
  for program in "$folder"/*.dll; do allowed+="$(basename "${program,,}") "; done
  for program in "$folder"/*.exe "$folder"/*.dll; do
    for dll in $($host-objdump -p "$program" | sed -n 's/^\s*DLL Name: *//p'); do
      case "$allowed" in
        *" ${dll,,} "*) ;;
        *) echo "$(basename "$program") imports $dll, which is neither shipped nor Windows' own" >&2
           failed=yes ;;
      esac
    done
  done
  [ "$failed" = no ]
}

# Every licence file ends in .txt, which Windows opens with a double-click.
name_as_text() {
  local file
  find "$1" -type f ! -iname '*.txt' -print0 | while IFS= read -r -d '' file; do mv "$file" "$file.txt"; done
}

# The README of the sources archive: what is in it, and what each library is.
sources_readme() {
  local title="Quillmarsh $version for Windows x86-64: the corresponding sources"
  local dependency package name part licence
  echo "$title"
  echo "${title//?/=}"
  cat <<EOF

The complete source code of $release-windows-x86_64.zip, which
tools/windows/build.sh (in game/) built from these files on Debian 12:

game/         the game's own source, commit $commit
              (git archive of that commit); MIT, its assets CC BY 4.0
              (game/LICENSE). In quillmarsh.exe, quillmarsh-export.dll,
              gfx and sfx.
libraries/    Debian's source package of each library inside, as apt-get
              source fetched it: its .dsc and the files the .dsc names (the
              upstream source and Debian's changes). "dpkg-source -x" of the
              .dsc unpacks it; game/tools/windows/build.sh has the recipe
              each was built with.

EOF
  printf '%-13s %-15s %-28s %-24s %s\n' library "source package" "Debian version" "inside" licence
  for dependency in "${dependencies[@]}"; do
    package=${dependency%%:*}
    IFS='|' read -r name part licence <<< "${library_facts[$package]}"
    printf '%-13s %-15s %-28s %-24s %s\n' "$name" "$package" "${versions[$package]}" "$part" "$licence"
  done
  echo
  echo "The compiler's runtime linked into every program (libgcc, libstdc++,"
  echo "MinGW-w64's runtime and winpthreads) comes from Debian's packages"
  dpkg-query -W -f='    ${Package} ${Version}\n' gcc-mingw-w64-x86-64-posix-runtime mingw-w64-x86-64-dev
}

version=$(sed -n 's/^project(Quillmarsh VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
step "Building Quillmarsh $version for Windows in $build"
# A folder configured over another prefix keeps that prefix's libraries in its cache.
if [ -f "$build/CMakeCache.txt" ] && ! grep -qxF "QUILLMARSH_WINDOWS_PREFIX:PATH=$deps" "$build/CMakeCache.txt"; then
  rm -f "$build/CMakeCache.txt"
fi
game_started=$SECONDS
# The platform tests (run under Wine by tests/windows/wine_release.sh) where
# GoogleTest's sources are installed; they stay in the build folder.
windows_tests=OFF
[ -d /usr/src/googletest/googletest ] && windows_tests=ON
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQUILLMARSH_WINDOWS_PREFIX:PATH="$deps" \
      -DQUILLMARSH_TESTS=OFF -DQUILLMARSH_BENCHMARKS=OFF -DQUILLMARSH_WERROR=ON \
      -DQUILLMARSH_WINDOWS_TESTS="$windows_tests" > /dev/null
cmake --build "$build" -j"$jobs"
step "Built the game in $((SECONDS - game_started)) s"

# The same files give the same zip: one time stamp, in the programs' headers
# (strip writes it there) and on every entry, entries sorted, one owner.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" show -s --format=%ct "$commit")}
release=Quillmarsh-$version
zip=$build/$release-windows-x86_64.zip
stage=$build/release
rm -rf "$stage"
mkdir -p "$stage/$release/licences/Quillmarsh"
cp "$build/quillmarsh.exe" "$build/quillmarsh-export.dll" "$deps/bin/OpenAL32.dll" "$stage/$release/"
for program in "$stage/$release"/*.exe "$stage/$release"/*.dll; do
  SOURCE_DATE_EPOCH=$epoch $host-strip --strip-unneeded "$program"
done
check_imports "$stage/$release"
cp -r "$root/gfx" "$root/sfx" "$stage/$release/"
sed -e "s/@VERSION@/$version/g" -e "s/@COMMIT@/$commit/g" -e 's/$/\r/' "$root/tools/windows/README.txt" \
    > "$stage/$release/README.txt"
cp "$root/LICENSE" "$stage/$release/licences/Quillmarsh/LICENSE"
cp -r "$deps/licences/." "$stage/$release/licences/"
# The runtime that MinGW-w64's GCC links into every program.
mkdir -p "$stage/$release/licences/MinGW-w64 runtime and winpthreads" "$stage/$release/licences/GCC runtime"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/$release/licences/MinGW-w64 runtime and winpthreads/"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/$release/licences/GCC runtime/"
# The Debian source packages the libraries were built from.
grep -v '^recipes ' "$deps/key.txt" > "$stage/$release/licences/versions"
name_as_text "$stage/$release/licences"

find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
find "$stage" -exec touch -h -d "@$epoch" {} +
# The zip and its sources archive are put in place together, once both are
# whole: a failure never leaves one beside the other of another commit.
sources=$build/$release-windows-x86_64-sources.tar.xz
rm -f "$zip" "$zip.partial" "$sources" "$sources.partial"
(cd "$stage" && find "$release" | LC_ALL=C sort | TZ=UTC zip -q -X -@ "$zip.partial")

# The corresponding sources, published beside the zip: the commit built and
# the source packages of its libraries. The same files give the same bytes:
# names sorted, the commit's time on every entry, one owner, xz's options fixed.
if [ "$(commit_checked_out)" != "$commit" ]; then
  echo "The commit checked out changed during the build: build again to pack its sources" >&2
  exit 1
fi
tree_is_commit || with_sources=no
if [ "$with_sources" = no ]; then
  mv "$zip.partial" "$zip"
  step "$zip: $(du -k "$zip" | cut -f1) KiB, for testing (no sources archive), in $((SECONDS - started)) s in all"
  exit 0
fi
sources_stage=$build/sources
rm -rf "$sources_stage"
mkdir -p "$sources_stage/$release-sources/libraries"
git -C "$root" archive --format=tar --prefix="$release-sources/game/" "$commit" | tar -x -C "$sources_stage"
for dependency in "${dependencies[@]}"; do
  package=${dependency%%:*}
  [ -n "${library_facts[$package]:-}" ] || { echo "The sources archive's README has nothing on $package" >&2; exit 1; }
  # A cache built before the source packages were kept has them fetched now:
  # Debian never changes the files of a version once published.
  fetch_source_package "$package" "${versions[$package]}"
  dsc=$(dsc_name "$package" "${versions[$package]}")
  mkdir "$sources_stage/$release-sources/libraries/$package"
  for file in "$dsc" $(files_of_dsc "$sources_cache/$dsc"); do
    cp "$sources_cache/$file" "$sources_stage/$release-sources/libraries/$package/"
  done
done
sources_readme > "$sources_stage/$release-sources/README.txt"
(cd "$sources_stage" &&
 tar --create --sort=name --format=gnu --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
     --mode=u+rwX,go=rX "$release-sources") | xz -6 --threads=1 --check=crc64 > "$sources.partial"
mv "$zip.partial" "$zip"
mv "$sources.partial" "$sources"
step "$zip: $(du -k "$zip" | cut -f1) KiB"
step "$sources: $(du -k "$sources" | cut -f1) KiB, in $((SECONDS - started)) s in all"
