#!/bin/sh
# Online robots against one callbreak-server on loopback: a quick match, a
# quick match whose connection is cut in round 2 and rejoined, and two
# robots playing a private match against each other. Each prints five
# rounds and exits 0; the server's match log passes the audit.
# The server listens on ports the system picks: test runs of other builds
# and other checkouts on the same machine run this script at the same time,
# and robots sent to a fixed port would meet whichever server holds it.
# usage: online-robots.sh CALLBREAK CALLBREAK_SERVER CALLBREAK_AUDIT FOLDER
set -u
game=$1 server=$2 audit=$3 folder=$4
rm -rf "$folder" && mkdir -p "$folder/logs" || exit 1
"$server" --port 0 --http-port 0 --data-dir "$folder/server" --match-log-dir "$folder/logs" \
  --fill-wait 0.5 --computer-think 0.05 --trick-pause 0.4 --round-pause 1.5 --table-wait 5 >"$folder/server.log" 2>&1 &
server_pid=$!
# A failed run stops its robots too rather than leaving them to their own
# time limit.
stop() {
  for pid_file in "$folder"/*.pid; do
    [ -f "$pid_file" ] && [ ! -f "${pid_file%.pid}.rc" ] && kill "$(cat "$pid_file")" 2>/dev/null
  done
  kill $server_pid 2>/dev/null
  wait 2>/dev/null
}
trap stop EXIT

for _ in $(seq 1 300); do
  grep -q "game server on port" "$folder/server.log" && break
  kill -0 $server_pid 2>/dev/null || break
  sleep 0.1
done
port=$(sed -n 's/^callbreak-server: game server on port \([0-9]*\)$/\1/p' "$folder/server.log")
http=$(sed -n 's|^callbreak-server: backend on http://[^:]*:\([0-9]*\)$|\1|p' "$folder/server.log")
if [ -z "$port" ] || [ -z "$http" ]; then
  echo "the server did not start:"; cat "$folder/server.log"; exit 1
fi
where="--server 127.0.0.1 --game-port $port --http-port $http"

robot() { # name, robot arguments...
  name=$1; shift
  XDG_DATA_HOME="$folder/$name" timeout 600 "$game" --headless --robot "$@" $where >"$folder/$name.out" 2>"$folder/$name.err" &
  echo $! >"$folder/$name.pid"
  wait $!
  echo $? >"$folder/$name.rc"
}
robot online online &
robot dropped online --drop-at-trick 4 &
robot host friends-host &
code=
for _ in $(seq 1 600); do
  code=$(sed -n 's/^room code \([0-9]*\)$/\1/p' "$folder/host.out" 2>/dev/null | head -n 1)
  [ -n "$code" ] || [ -f "$folder/host.rc" ] && break
  sleep 0.1
done
if [ -z "$code" ]; then
  echo "the host printed no room code (exit $(cat "$folder/host.rc" 2>/dev/null || echo "none yet"))"
  tail -n 5 "$folder/host.err"; exit 1
fi
robot friend friends-join "$code" &
for _ in $(seq 1 6000); do
  [ -f "$folder/online.rc" ] && [ -f "$folder/dropped.rc" ] && [ -f "$folder/host.rc" ] && [ -f "$folder/friend.rc" ] && break
  sleep 0.1
done

failed=0
for name in online dropped host friend; do
  rounds=$(grep -c '^round [1-5]: ' "$folder/$name.out")
  if [ "$(cat "$folder/$name.rc" 2>/dev/null)" != 0 ] || [ "$rounds" != 5 ]; then
    echo "$name: exit $(cat "$folder/$name.rc" 2>/dev/null), $rounds rounds"; tail -n 5 "$folder/$name.err"; failed=1
  fi
done
grep -q "^connection cut in round 2 at trick 4$" "$folder/dropped.out" || { echo "dropped: no cut"; failed=1; }
[ $failed = 0 ] || exit 1
"$audit" "$folder"/logs/*.log
