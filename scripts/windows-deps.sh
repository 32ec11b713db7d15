#!/usr/bin/env bash
# Builds the libraries of the Windows build for x86_64-w64-mingw32 from Debian's own sources:
# OpenSSL's libcrypto (static), oneTBB's tbbmalloc (a DLL) and GoogleTest (static).
#
# Usage: scripts/windows-deps.sh [work-folder]     (default: build/windows-deps)
#
# The sources are fetched with `apt-get source --download-only` through a private apt
# configuration under the work folder; the system's apt configuration is left as it is. Each
# library is installed into <work-folder>/cache/<name>-<source version>, so a second run with the
# same versions builds nothing. The last line printed is the list of those folders, to be given
# to CMake as -DQUARNEL_WINDOWS_DEPS=<list> together with cmake/MingwW64Toolchain.cmake.
set -euo pipefail
shopt -s inherit_errexit

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="${1:-$root/build/windows-deps}"
mkdir -p "$work"
work="$(cd "$work" && pwd)"
triplet=x86_64-w64-mingw32
jobs="$(nproc)"

log() { echo "windows-deps: $*" >&2; }

# --- The private apt configuration: deb-src entries for the system's own archive and suites.
apt_dir="$work/apt"
src="$work/src"
mkdir -p "$src"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
: >"$apt_dir/sources.list"
system_sources=/etc/apt/sources.list.d/debian.sources
if [ ! -r "$system_sources" ]; then
  log "cannot read $system_sources, the system's archive and suites"
  exit 1
fi
# Every stanza of the system's file again, for sources.
sed -E 's/^Types:.*/Types: deb-src/' "$system_sources" >"$apt_dir/sources.list.d/debian-src.sources"
# OpenSSL's fixes land in the security suite; name it when the system's file does not.
if ! grep -qE '^Suites:.*-security' "$system_sources"; then
  codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  cat >>"$apt_dir/sources.list.d/debian-src.sources" <<EOF

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
fi
cat >"$apt_dir/apt.conf" <<EOF
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "$apt_dir/sources.list.d";
Dir::State::Lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
EOF
# apt downloads as its own unprivileged user when run as root; let it write here.
if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
  chown -R _apt "$apt_dir/lists" "$apt_dir/cache" "$src"
fi
private_apt() { APT_CONFIG="$apt_dir/apt.conf" "$@"; }

# --- Fetch: apt verifies the signed indexes and, through them, every file it downloads.
log "updating the private source lists"
private_apt apt-get update -qq >&2

# The versions of a source package the archive offers, newest first.
source_versions() {
  private_apt apt-cache showsrc --only-source "$1" |
    awk '/^Version:/ { print $2 }' | sort -rV | uniq
}

# fetch <source-package> <version prefix>: downloads the newest source whose version starts with
# the prefix, once, and prints its version. A mirror may list a version before it serves its
# files; then the next newest is taken.
fetch() {
  local package="$1" wanted="$2" version
  for version in $(source_versions "$package"); do
    case "$version" in
      "$wanted"*) ;;
      *) continue ;;
    esac
    if [ -f "$src/${package}_${version#*:}.dsc" ]; then
      echo "$version"
      return
    fi
    log "fetching $package $version"
    if (cd "$src" && private_apt apt-get source --download-only -qq "$package=$version" >&2); then
      echo "$version"
      return
    fi
    log "$package $version could not be fetched; trying an older one"
  done
  log "$package: the archive offers no source version $wanted*"
  exit 1
}
# unpack <package> <version>: the upstream tarball, without Debian's patches, into a fresh folder.
unpack() {
  local package="$1" upstream="${2#*:}"
  upstream="${upstream%-*}"
  local tree="$src/$package-$upstream"
  rm -rf "$tree"
  mkdir -p "$tree"
  tar -xf "$(ls "$src/${package}_${upstream}".orig.tar.* | grep -v '\.asc$' | head -n 1)" \
    -C "$tree" --strip-components=1
  echo "$tree"
}

# quietly <log> <command...>: runs the command with its output in the log, shown only on failure.
quietly() {
  local log_file="$1"
  shift
  if ! "$@" >>"$log_file" 2>&1; then
    tail -n 40 "$log_file" >&2
    log "failed: $* (whole output in $log_file)"
    exit 1
  fi
}

# begin_build <what> <prefix> <name>: starts building into an emptied prefix; the build's output
# goes to $build_log.
begin_build() {
  log "building $1"
  rm -rf "$2"
  build_log="$work/$3-build.log"
  : >"$build_log"
}

toolchain="$root/cmake/MingwW64Toolchain.cmake"
started=$SECONDS

openssl_version="$(fetch openssl 3.0.)"
openssl_prefix="$work/cache/openssl-$openssl_version"
if [ ! -f "$openssl_prefix/.complete" ]; then
  begin_build "libcrypto $openssl_version" "$openssl_prefix" openssl
  tree="$(unpack openssl "$openssl_version")"
  (
    cd "$tree"
    quietly "$build_log" ./Configure mingw64 --cross-compile-prefix="$triplet-" no-shared \
      no-tests --prefix="$openssl_prefix" --libdir=lib
    quietly "$build_log" make -j"$jobs" build_libs
    quietly "$build_log" make install_dev
  )
  touch "$openssl_prefix/.complete"
fi

tbb_version="$(fetch onetbb 2021.8)"
tbb_prefix="$work/cache/onetbb-$tbb_version"
if [ ! -f "$tbb_prefix/.complete" ]; then
  begin_build "tbbmalloc $tbb_version" "$tbb_prefix" onetbb
  tree="$(unpack onetbb "$tbb_version")"
  # Only the allocator is needed; it stays a DLL, installed beside the executables.
  quietly "$build_log" cmake -S "$tree" -B "$tree/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$tbb_prefix" -DTBB_TEST=OFF -DTBB_BUILD=OFF \
    -DTBBMALLOC_PROXY_BUILD=OFF -DTBB_STRICT=OFF
  quietly "$build_log" cmake --build "$tree/build"
  quietly "$build_log" cmake --install "$tree/build"
  touch "$tbb_prefix/.complete"
fi

gtest_version="$(dpkg-query -W -f='${Version}' googletest)"
gtest_prefix="$work/cache/googletest-$gtest_version"
if [ ! -f "$gtest_prefix/.complete" ]; then
  begin_build "GoogleTest $gtest_version" "$gtest_prefix" googletest
  rm -rf "$work/googletest-build"
  quietly "$build_log" cmake -S /usr/src/googletest -B "$work/googletest-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$gtest_prefix" -DBUILD_GMOCK=ON
  quietly "$build_log" cmake --build "$work/googletest-build"
  quietly "$build_log" cmake --install "$work/googletest-build"
  touch "$gtest_prefix/.complete"
fi

log "ready after $((SECONDS - started)) s"
echo "$openssl_prefix;$tbb_prefix;$gtest_prefix"
