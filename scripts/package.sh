#!/usr/bin/env bash
# Builds the Debian package dist/tq8860m_<version>_<arch>.deb with CPack from
# the build in build/, then checks it: its dependencies, and its files
# unpacked, with a first start of the program from them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)" --target tq_installed_programs

rm -rf dist
(cd build && cpack -G DEB -B "$PWD/../dist" >cpack.log 2>&1) || { cat build/cpack.log >&2; exit 1; }
rm -rf dist/_CPack_Packages
deb=$(ls dist/tq8860m_*.deb)

depends=$(dpkg-deb -f "$deb" Depends)
for needed in fonts-wqy-zenhei libqt6sql6-sqlite libqt6widgets6 libqt6charts6 libqt6serialport6 libargon2-1 libmodbus5; do
  grep -q "\b$needed\b" <<<"$depends" || { echo "package.sh: $deb does not depend on $needed" >&2; exit 1; }
done
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
bash packaging/check-install.sh "$root/usr" tq8860m tq8860m-sim >/dev/null

echo "$deb"
echo "Depends: $depends"
