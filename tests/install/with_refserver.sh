#!/bin/sh
# Runs a command in FOLDER beside a reference server of its own on loopback: client.ini in the
# folder names the server, and @PORT@ in the command's words stands for its port. Answers the
# command's exit status; the server is stopped either way.
# Usage: with_refserver.sh REFSERVER FOLDER COMMAND [ARGS...]
set -eu
refserver=$1
folder=$2
shift 2
cd "$folder"
# Emptied here: the redirection below is made by the forked shell, which may run only after the
# loop has read the line a server of an earlier run left, with that server's port.
: >refserver.log
"$refserver" --no-commands >refserver.log 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
line=
for _ in $(seq 200); do
  line=$(head -n 1 refserver.log 2>/dev/null || true)
  case $line in "refserver listening tcp="*" udp="*) break ;; esac
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
case $line in
  "refserver listening tcp="*" udp="*) ;;
  *) echo "with_refserver.sh: the reference server did not start:" >&2; cat refserver.log >&2; exit 1 ;;
esac
port=${line#*tcp=}
port=${port%% *}
printf '[Server]\r\nServerIP=127.0.0.1\r\nServerPort=%s\r\n' "$port" >client.ini
count=$#
while [ "$count" -gt 0 ]; do
  word=$1
  shift
  case $word in *@PORT@*) word="${word%%@PORT@*}$port${word#*@PORT@}" ;; esac
  set -- "$@" "$word"
  count=$((count - 1))
done
"$@"
