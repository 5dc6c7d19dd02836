#!/usr/bin/env bash
# Figures of the LAN server, all on 127.0.0.1. Build first (bash outils/construire.sh).
#  1. GET /api/wifi/info, a new connection per request (wrk, 2 threads, 32 connections, 10 s),
#     beside nginx serving a small JSON file with keep-alive off, in the same run; target ≥ 0.5.
#  2. POST /api/wifi/mutate p99 with 5 × 10 000 records and 8 clients through the sealed channel, against
#     the same changes posted plain to a route only the bench has (ratio ≤ 1.30), and GET /api/wifi/snapshot,
#     median of 5.
#  3. 1 000 connections dripping a byte every 4 s beside a fresh client.
#  4. 1 000 wrong logins on one account over an hour (simulated clock).
#  5. A phone's refresh of an unchanged 5 × 10 000 snapshot (304: server time, bytes on the wire), and
#     1 000 guessed invitation codes from one address in the first minute (simulated clock).
# Prints its figures; never fails on a slow machine (a missed ratio is printed FAIL).
set -uo pipefail
cd "$(dirname "$0")/../.."
BENCH=build/korvel-bench-lan
[ -x "$BENCH" ] || { echo "Construire d'abord : $BENCH manquant"; exit 1; }
travail=$(mktemp -d)
trap 'kill $serveur_pid $nginx_pid 2>/dev/null; rm -rf "$travail"' EXIT
serveur_pid=
nginx_pid=

if command -v wrk > /dev/null && [ -x /usr/sbin/nginx ]; then
  mkfifo "$travail/entree"
  "$BENCH" serveur < "$travail/entree" > "$travail/port" &
  serveur_pid=$!
  exec 3> "$travail/entree"
  for _ in $(seq 50); do [ -s "$travail/port" ] && break; sleep 0.1; done
  port_lan=$(head -n1 "$travail/port")

  port_nginx=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  mkdir -p "$travail/www" "$travail/nginx"
  echo '{"mode_principal":true,"app_nom":"KORVEL","app_version":"1.2.0","structure_nom":"Mon Entreprise","revision":1}' \
    > "$travail/www/info.json"
  cat > "$travail/nginx.conf" <<CONF
worker_processes 1;
pid $travail/nginx/nginx.pid;
error_log $travail/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_timeout 0;
  client_body_temp_path $travail/nginx;
  proxy_temp_path $travail/nginx;
  fastcgi_temp_path $travail/nginx;
  uwsgi_temp_path $travail/nginx;
  scgi_temp_path $travail/nginx;
  server {
    listen 127.0.0.1:$port_nginx;
    location / { root $travail/www; default_type application/json; }
  }
}
CONF
  /usr/sbin/nginx -c "$travail/nginx.conf" -g 'daemon off;' &
  nginx_pid=$!
  sleep 0.5

  debit() { wrk -t2 -c32 -d10s -H 'Connection: close' "$1" | awk '/Requests\/sec/ {print $2}'; }
  lan=$(debit "http://127.0.0.1:$port_lan/api/wifi/info")
  nginx=$(debit "http://127.0.0.1:$port_nginx/info.json")
  echo "GET /api/wifi/info, new connection per request: LAN server $lan req/s, nginx $nginx req/s," \
    "ratio $(python3 -c "print(f'{$lan/$nginx:.2f}')") (target ≥ 0.5)"
  exec 3>&-
  kill "$nginx_pid" 2>/dev/null
  wait 2>/dev/null
else
  echo "wrk ou nginx absent (apt-get install wrk nginx-light) : comparaison de débit sautée"
fi

"$BENCH" mutations
"$BENCH" goutte
"$BENCH" connexions
"$BENCH" telephones
