#!/usr/bin/env bash
# Checks an installed tree, then starts the installed program the way its
# menu entry does, with an empty home: it must make its folder in the user's
# data folder from the installed defaults and reach its login window.
#   check-install.sh PREFIX PROGRAM...               an installed tree
#   check-install.sh --install BUILD_DIR PROGRAM...  installs BUILD_DIR into a scratch prefix first
set -euo pipefail

scratch=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "check-install: $*" >&2
  exit 1
}

if [ "$1" = "--install" ]; then
  prefix="$scratch/prefix"
  cmake --install "$2" --prefix "$prefix" >/dev/null
  shift 2
else
  prefix=$(cd "$1" && pwd)
  shift
fi

for program in "$@"; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing"
done
for f in share/applications/tq8860m.desktop \
         share/icons/hicolor/scalable/apps/tq8860m.svg \
         share/icons/hicolor/256x256/apps/tq8860m.png \
         share/tq8860m/comm.set share/tq8860m/ModSet.set \
         share/doc/tq8860m/README.md share/doc/tq8860m/LICENSE \
         lib/systemd/user/tq8860m-monitor.service; do
  [ -f "$prefix/$f" ] || fail "$f is missing"
done
command=$(sed -n 's/^Exec=//p' "$prefix/share/applications/tq8860m.desktop")
[ -n "$command" ] || fail "the desktop entry has no Exec line"

# The program as a fresh user starts it: an empty home, the installation's
# bin/ first on the path, and no display.
home="$scratch/home"
folder="$home/.local/share/tq8860m"
mkdir -p "$home"
cd "$home"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_DATA_DIRS
export HOME="$home" PATH="$prefix/bin:$PATH" QT_QPA_PLATFORM=offscreen

help=$($command --help)
grep -qF "Program folder: $folder" <<<"$help" || fail "--help names another folder: $help"

TQ8860M_INITIAL_USER=check TQ8860M_INITIAL_PASSWORD=check1234 $command >"$scratch/log" 2>&1 &
pid=$!
# The login window creates the account file as it loads.
for _ in $(seq 600); do
  [ -s "$folder/login.set" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before its login window: $(cat "$scratch/log")"
  sleep 0.1
done
[ -s "$folder/login.set" ] || fail "no login window within a minute"
kill -0 "$pid" 2>/dev/null || fail "the program ended at its login window: $(cat "$scratch/log")"
for f in comm.set ModSet.set; do
  cmp -s "$folder/$f" "$prefix/share/tq8860m/$f" || fail "$f was not seeded from the defaults"
done
echo "check-install: $prefix is complete; the program started in $folder"
