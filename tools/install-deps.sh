#!/bin/sh
# Installs the Debian packages listed in $1 that are not installed yet.
# Quiet when everything is there; needs root (or sudo) otherwise.
set -e
list="${1:-packages.txt}"
missing=""
for p in $(grep -v '^#' "$list" | tr -s ' \t' '\n' | grep -v '^$'); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
