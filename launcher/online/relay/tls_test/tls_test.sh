#!/usr/bin/env bash
# tls_test.sh WINRUN TEST_EXE CERT_TOOL_EXE RELAY_FIXTURE
# The relay client over HTTPS: an openssl-made CA and a server certificate
# for 127.0.0.N, a TLS test relay on 127.0.0.N:443 (the HTTPS form has no
# port, so binding 443 needs root; otherwise the test is skipped with the
# reason), and the RelayTls tests of TEST_EXE run once with the CA in the
# Wine prefix's Root store and once after it was taken out again.
set -u
winrun=$1 test_exe=$2 cert_tool=$3 fixture=$4
if [ "$(id -u)" != 0 ]; then
  echo "SKIP: binding port 443 needs root"
  exit 77
fi
work=$(mktemp -d)
port_file=$work/relay.port
host=
cleanup() {
  [ -n "$host" ] && bash "$fixture" stop "$port_file" "$host" https
  [ -f "$work/ca.der" ] && "$winrun" "$cert_tool" remove "$(printf 'Z:%s' "${work//\//\\}")\\ca.der" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

cd "$work"
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj "/CN=Galvoran test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  >/dev/null 2>&1 || fail "openssl couldn't make the CA"
openssl x509 -in ca.pem -outform DER -out ca.der || fail "openssl couldn't write the CA"
# 127.0.0.N with a free port 443 (other test runs on this machine may hold
# one): a server certificate for that address (WinHTTP wants the address as
# a DNS name too), then the relay.
for _ in $(seq 20); do
  n=$((RANDOM % 250 + 2))
  openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=127.0.0.$n" \
    >/dev/null 2>&1 || fail "openssl couldn't make the server key"
  printf 'subjectAltName=DNS:127.0.0.%s,IP:127.0.0.%s\nextendedKeyUsage=serverAuth\n' "$n" "$n" > ext.cnf
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 \
    -extfile ext.cnf >/dev/null 2>&1 || fail "openssl couldn't sign the server certificate"
  if bash "$fixture" start "$port_file" --bind "127.0.0.$n" --port 443 --cert server.pem --key server.key \
       --idle 300 >/dev/null 2>&1; then
    host=127.0.0.$n
    break
  fi
done
[ -n "$host" ] || fail "no 127.0.0.N:443 could be bound"

ca_win="$(printf 'Z:%s' "${work//\//\\}")\\ca.der"
"$winrun" "$cert_tool" add "$ca_win" || fail "the CA couldn't be put into the Root store"
GV_TLS_RELAY=$host GV_TLS_TRUSTED=1 "$winrun" "$test_exe" --gtest_filter='RelayTls.*' --gtest_brief=1 ||
  fail "HTTPS with the CA trusted"
"$winrun" "$cert_tool" remove "$ca_win" || fail "the CA couldn't be taken out of the Root store"
rm -f "$work/ca.der"
GV_TLS_RELAY=$host GV_TLS_TRUSTED=0 "$winrun" "$test_exe" --gtest_filter='RelayTls.*' --gtest_brief=1 ||
  fail "HTTPS without the CA"
echo ok
