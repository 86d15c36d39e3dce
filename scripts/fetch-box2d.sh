#!/usr/bin/env bash
# Fetches Debian's own source package of Box2D into a cache folder outside the work tree.
# The game builds Box2D itself (cmake/box2d) because it needs tunings that Debian's
# prebuilt library has compiled in. Source packages are enabled for the Debian entries
# the machine already has; no other host is ever added. When the cache already holds
# the source, nothing is fetched.
set -euo pipefail

# The folders the build looks in (cmake/box2d/CMakeLists.txt), in its order.
user_cache=${XDG_CACHE_HOME:-${HOME:-/nonexistent}/.cache}/zo/box2d
for folder in ${ZO_BOX2D_CACHE:-} /var/cache/zo/box2d "$user_cache"; do
  if compgen -G "$folder/box2d_2.4.1.orig.tar.gz" >/dev/null; then
    exit 0
  fi
done
cache=${ZO_BOX2D_CACHE:-/var/cache/zo/box2d}

if [[ $(id -u) -ne 0 ]]; then
  echo "fetch-box2d: no Box2D source in $cache (run scripts/install-deps.sh as root to fetch it)" >&2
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
    echo "fetch-box2d: found no Debian entry in the apt sources to take source packages from" >&2
    exit 1
  fi
  echo "fetch-box2d: enabled Debian's source packages"
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
mkdir -p "$cache"
tmp=$(mktemp -d "$cache/.fetch.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# apt downloads as its own unprivileged user where it may write.
chown _apt "$tmp" 2>/dev/null || true
(cd "$tmp" && apt-get source --download-only -qq box2d)
mv "$tmp"/box2d_* "$cache"/
echo "fetch-box2d: Box2D source in $cache"
