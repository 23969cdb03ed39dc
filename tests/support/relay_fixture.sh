#!/usr/bin/env bash
# Starts or stops a test relay (relay_server.py) for a CTest fixture.
#   relay_fixture.sh start PORT_FILE [relay_server.py options...]
#     starts the relay in the background, detached from the test, and waits
#     until it has written its port to PORT_FILE.
#   relay_fixture.sh stop PORT_FILE [ADDRESS [https]]
#     asks the relay named by PORT_FILE (listening on ADDRESS, 127.0.0.1 by
#     default) to quit; nothing when it isn't running.
set -u
here=$(cd "$(dirname "$0")" && pwd)
action=$1 port_file=$2
shift 2
case $action in
  start)
    mkdir -p "$(dirname "$port_file")"
    rm -f "$port_file"
    setsid python3 "$here/relay_server.py" --port-file "$port_file" "$@" \
      >"$port_file.log" 2>&1 </dev/null &
    for _ in $(seq 100); do
      [ -s "$port_file" ] && exit 0
      kill -0 $! 2>/dev/null || { cat "$port_file.log"; exit 1; }
      sleep 0.1
    done
    echo "the test relay didn't start"
    exit 1
    ;;
  stop)
    [ -s "$port_file" ] || exit 0
    port=$(head -1 "$port_file")
    bind=${1:-127.0.0.1} scheme=${2:-http}
    python3 - "$scheme" "$bind" "$port" <<'EOF'
import ssl, sys, urllib.request
context = ssl._create_unverified_context() if sys.argv[1] == "https" else None
try:
    urllib.request.urlopen("%s://%s:%s/_test/quit" % tuple(sys.argv[1:4]), data=b"", timeout=5,
                           context=context).read()
except Exception:
    pass
EOF
    exit 0
    ;;
esac
echo "usage: relay_fixture.sh start|stop PORT_FILE [options]"
exit 2
