#!/bin/sh
# Online robots against one callbreak-server on loopback: a quick match, a
# quick match whose connection is cut in round 2 and rejoined, and two
# robots playing a private match against each other. Each prints five
# rounds and exits 0; the server's match log passes the audit.
# usage: online-robots.sh CALLBREAK CALLBREAK_SERVER CALLBREAK_AUDIT FOLDER GAME_PORT HTTP_PORT
set -u
game=$1 server=$2 audit=$3 folder=$4 port=$5 http=$6
rm -rf "$folder" && mkdir -p "$folder/logs" || exit 1
"$server" --port "$port" --http-port "$http" --data-dir "$folder/server" --match-log-dir "$folder/logs" \
  --fill-wait 0.5 --computer-think 0.05 --trick-pause 0.4 --round-pause 1.5 --table-wait 5 >"$folder/server.log" 2>&1 &
server_pid=$!
trap 'kill $server_pid 2>/dev/null; wait $server_pid 2>/dev/null' EXIT
for _ in $(seq 1 100); do grep -q "game server on port" "$folder/server.log" && break; sleep 0.1; done
where="--server 127.0.0.1 --game-port $port --http-port $http"

robot() { # name, robot arguments...
  name=$1; shift
  XDG_DATA_HOME="$folder/$name" timeout 600 "$game" --headless --robot "$@" $where >"$folder/$name.out" 2>"$folder/$name.err"
  echo $? >"$folder/$name.rc"
}
robot online online &
robot dropped online --drop-at-trick 4 &
robot host friends-host &
code=
for _ in $(seq 1 600); do
  code=$(sed -n 's/^room code \([0-9]*\)$/\1/p' "$folder/host.out" 2>/dev/null | head -n 1)
  [ -n "$code" ] && break
  sleep 0.1
done
[ -n "$code" ] || { echo "the host printed no room code"; exit 1; }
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
