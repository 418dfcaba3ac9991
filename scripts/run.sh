#!/usr/bin/env bash
# Builds the program and the logger simulator, starts the simulator on a
# pseudo-terminal that the program knows as COM1, and starts the program on
# the folder run/ (settings, accounts and downloads stay there).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh

folder="$PWD/run"
mkdir -p "$folder"
for f in comm.set ModSet.set; do
  [ -e "$folder/$f" ] || cp "install/$f" "$folder/$f"
done

# The demo account, created on the first start when run/login.set is missing.
export TQ8860M_INITIAL_USER="${TQ8860M_INITIAL_USER:-demo}"
export TQ8860M_INITIAL_PASSWORD="${TQ8860M_INITIAL_PASSWORD:-demo1234}"

# comm.set is "port,baud": the simulator answers on that port, and as slowly
# as a logger on a line at that baud rate would.
port=$(cut -d, -f1 "$folder/comm.set" | tr -d '\r\n ')
baud=$(head -n 1 "$folder/comm.set" | cut -s -d, -f2 | tr -d '\r ')
case "$baud" in
  '' | *[!0-9]*)
    echo "no baud rate in $folder/comm.set; the simulator answers at 9600" >&2
    baud=9600
    ;;
esac
exec 3< <(build/bin/tq8860m-sim --folder "$folder" --com "${port:-1}" --records 120 --interval 60 \
  --pace "$baud")
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true' EXIT
read -r -t 10 device <&3 || { echo "the simulator did not start" >&2; exit 1; }
echo "Logger simulator on $device (COM${port:-1}, replies at $baud baud)"
build/bin/tq8860m --folder "$folder"
