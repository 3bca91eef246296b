#!/usr/bin/env bash
# Installs what building and running Quindelmar needs on Debian 12 (as root).
#   bash scripts/setup.sh          build tools, Qt, database drivers, X tools, fonts
#   bash scripts/setup.sh --tests  also the Firebird 3 server used by the tests
# Safe to run again: apt is skipped when every package is already installed.
set -euo pipefail

with_tests=0
for arg in "$@"; do
  case "$arg" in
    --tests) with_tests=1 ;;
    *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
  esac
done

packages=(
  cmake g++ ninja-build git clang-format
  qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev qt6-translations-l10n
  libqt6sql6-sqlite libqt6sql6-ibase libqt6sql6-odbc
  unixodbc unixodbc-dev libsqliteodbc
  xvfb xauth xdotool imagemagick poppler-utils
  fonts-dejavu-core fonts-liberation
)
if [[ $with_tests == 1 ]]; then
  packages+=(firebird3.0-server firebird3.0-utils)
fi

installed() {
  [[ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" == installed ]]
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  echo "setup: all packages present"
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "setup: missing packages (${missing[*]}); run this script as root" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive

# The Firebird package sets the SYSDBA password on first install; give it a
# fresh random one (it ends up in /etc/firebird/3.0/SYSDBA.password, mode 600).
if [[ " ${missing[*]} " == *" firebird3.0-server "* ]]; then
  password=$(tr -dc 'A-Za-z0-9' </dev/urandom | head -c 24 || true)
  debconf-set-selections <<<"firebird3.0-server shared/firebird/sysdba_password/first_install password $password"
  unset password
fi

echo "setup: installing ${missing[*]}"
apt-get update -q
apt-get install -y -q "${missing[@]}"
