#!/usr/bin/env bash
# debian-source.sh DEST PACKAGE...: fetches the source packages of this
# Debian release from the Debian archive the machine's apt already uses, and
# unpacks each into DEST/PACKAGE-VERSION (the upstream tarball, with Debian's
# patches when the package has them). The system's apt setup is left alone:
# the deb-src lines and their lists live in DEST/apt. A package already
# unpacked in DEST is not fetched again.
set -euo pipefail
dest=$1
shift
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)

missing=()
for package in "$@"; do
  if ! compgen -G "$dest/$package-[0-9]*/" >/dev/null; then missing+=("$package"); fi
done
[ "${#missing[@]}" -eq 0 ] && exit 0

apt_dir=$dest/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/download"
# The machine's Debian sources (one-line or deb822 form), as deb-src.
: >"$apt_dir/sources.list.d/src.list"
: >"$apt_dir/sources.list.d/src.sources"
[ -f /etc/apt/sources.list ] && sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list >>"$apt_dir/sources.list.d/src.list"
for f in /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' "$f" >>"$apt_dir/sources.list.d/src.list"
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  sed 's/^Types:.*$/Types: deb-src/' "$f" >>"$apt_dir/sources.list.d/src.sources"
  echo >>"$apt_dir/sources.list.d/src.sources"
done
apt_options=(
  -o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
  -o "APT::Sandbox::User=root" -o "Debug::NoLocking=1"
)
apt-get "${apt_options[@]}" -qq update
cd "$apt_dir/download"
for package in "${missing[@]}"; do
  rm -f ./"${package}"_*
  # A part the archive no longer has (a Debian diff) does not stop the
  # upstream tarball from being used.
  apt-get "${apt_options[@]}" -qq source --download-only "$package" >fetch.log 2>&1 || true
  orig=$(compgen -G "${package}_*.orig.tar.*" | head -n1 || true)
  if [ -z "$orig" ]; then
    cat fetch.log >&2
    echo "debian-source.sh: no source of $package in the Debian archive" >&2
    exit 1
  fi
  version=$(sed -E "s/^${package}_(.*)\.orig\.tar\..*$/\1/" <<<"$orig")
  target=$dest/$package-$version
  rm -rf "$target" "$target.tmp"
  mkdir -p "$target.tmp"
  tar -xf "$orig" -C "$target.tmp" --strip-components=1
  debian=$(compgen -G "${package}_*.debian.tar.*" | head -n1 || true)
  if [ -n "$debian" ]; then
    tar -xf "$debian" -C "$target.tmp"
    if [ -f "$target.tmp/debian/patches/series" ]; then
      while read -r patch _; do
        case $patch in ''|'#'*) continue ;; esac
        patch -d "$target.tmp" -p1 --quiet --no-backup-if-mismatch <"$target.tmp/debian/patches/$patch"
      done <"$target.tmp/debian/patches/series"
    fi
  fi
  mv "$target.tmp" "$target"
done
