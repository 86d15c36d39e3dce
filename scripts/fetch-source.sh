#!/usr/bin/env bash
# Fetches one of Debian's own source packages into a cache folder outside the work tree:
#   fetch-source.sh PACKAGE NAME FILE...
# The game builds Box2D and Lua itself (cmake/box2d, cmake/lua) because it changes them
# a little (tunings, a keyed hash). The source lands in /var/cache/zo/NAME, or in the
# folder the environment variable ZO_<NAME>_CACHE names; FILE... are the files the build
# needs, as shell patterns. Source packages are enabled for the Debian entries the machine
# already has; no other host is ever added. When a cache already holds every FILE, nothing
# is fetched.
set -euo pipefail
if (($# < 3)); then
  echo "usage: fetch-source.sh PACKAGE NAME FILE..." >&2
  exit 2
fi
package=$1
name=$2
shift 2
cache_var="ZO_${name^^}_CACHE"
own_cache=${!cache_var:-}

# The folders the build looks in (cmake/<name>/CMakeLists.txt), in its order.
user_cache=${XDG_CACHE_HOME:-${HOME:-/nonexistent}/.cache}/zo/$name
for folder in $own_cache /var/cache/zo/$name "$user_cache"; do
  found=1
  for file in "$@"; do
    compgen -G "$folder/$file" >/dev/null || found=0
  done
  ((found)) && exit 0
done
cache=${own_cache:-/var/cache/zo/$name}

if [[ $(id -u) -ne 0 ]]; then
  echo "fetch-source: no $package source in $cache (run scripts/install-deps.sh as root to fetch it)" >&2
  exit 1
fi

# Source entries: a deb-src twin of every deb entry for Debian's archive, in files of our own
# (deb822 stanzas and one-line entries alike).
src_sources=/etc/apt/sources.list.d/zo-deb-src.sources
src_list=/etc/apt/sources.list.d/zo-deb-src.list
if [[ ! -f $src_sources && ! -f $src_list ]]; then
  stanzas=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] || continue
    # Stanzas are separated by blank lines; copy those of type deb that point at Debian.
    stanzas+=$(awk 'BEGIN { RS = ""; ORS = "\n\n" }
      /(^|\n)Types:[^\n]*deb([ \n]|$)/ && /debian/ && !/deb-src/ {
        sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f")
  done
  lines=""
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $f ]] || continue
    lines+=$(sed -nE '/^[[:space:]]*deb[[:space:]].*debian/s/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f")
    lines+=$'\n'
  done
  [[ -n ${stanzas//[[:space:]]/} ]] && printf '%s\n' "$stanzas" > "$src_sources"
  [[ -n ${lines//[[:space:]]/} ]] && printf '%s' "$lines" > "$src_list"
  if [[ ! -f $src_sources && ! -f $src_list ]]; then
    echo "fetch-source: found no Debian entry in the apt sources to take source packages from" >&2
    exit 1
  fi
  echo "fetch-source: enabled Debian's source packages"
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
mkdir -p "$cache"
tmp=$(mktemp -d "$cache/.fetch.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# apt downloads as its own unprivileged user where it may write.
chown _apt "$tmp" 2>/dev/null || true
(cd "$tmp" && apt-get source --download-only -qq "$package")
for file in "$@"; do
  if ! compgen -G "$tmp/$file" >/dev/null; then
    echo "fetch-source: Debian's $package source has no $file" >&2
    exit 1
  fi
  mv "$tmp"/$file "$cache"/
done
echo "fetch-source: $package source in $cache"
