#!/usr/bin/env bash
# Installs every Debian 12 package the program, its simulator, its tests, the
# format check and the Debian package step need (CPack works out the package's
# dependencies with dpkg-shlibdeps from dpkg-dev, which calls `file`). Safe to
# run again: it does nothing when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6network6 qt6-serialport-dev libqt6serialport6 qt6-charts-dev libqt6charts6 libqt6opengl6-dev
  qt6-multimedia-dev libqt6multimedia6
  libqt6sql6-sqlite libqt6sql6-psql
  postgresql postgresql-common sqlite3 libsqlite3-dev
  libargon2-dev libmodbus-dev
  fonts-wqy-zenhei
  poppler-utils
  socat python3 python3-xlrd python3-xlwt
  clang libclang-rt-14-dev clang-format
  dpkg-dev file desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
