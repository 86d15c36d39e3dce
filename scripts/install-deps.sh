#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the program need.
# Each library lists its own packages in scripts/packages/<library>.txt (one a line, # comments).
# Safe to run again: when everything is there it only checks and returns.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

wanted=$(cat "$here"/packages/*.txt | sed 's/#.*//' | tr -s ' \t' '\n' | grep -v '^$' | sort -u)
missing=()
for pkg in $wanted; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done

if ((${#missing[@]} > 0)); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "install-deps: missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Box2D and Lua are built from Debian's source packages with small patches of ours
# (cmake/box2d: the game's tunings; cmake/lua: a keyed hash).
bash "$here/fetch-source.sh" box2d box2d box2d_2.4.1.orig.tar.gz
bash "$here/fetch-source.sh" lua5.1 lua lua5.1_5.1.5.orig.tar.gz 'lua5.1_5.1.5-*.debian.tar.*'

