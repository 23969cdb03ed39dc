#!/usr/bin/env bash
# update_check_test.sh MODE SOURCE TESTS_EXE ROOT_CA_TOOL [SIGNING_KEY]
# Makes signed release fixtures with openssl, a test CA and server
# certificates, starts the loopback release host, trusts the CA in the Wine
# prefix, runs the update-check tests of TESTS_EXE against it (MODE main: every
# case but the silent host; silent: only that one), and cleans up.
set -euo pipefail
mode=$1 src=$2 tests=$3 ca_tool=$4 signing_key=${5:-}
winrun=$src/tools/winrun
work=$(mktemp -d)
server=""
ca_added=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  if [ -n "$ca_added" ]; then "$winrun" "$ca_tool" remove "$(winpath "$work/ca.der")" >/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
winpath() { printf 'Z:%s' "${1//\//\\}"; }
quiet() { "$@" >/dev/null 2>&1; }

# Keys: the build's release key when it has one, else one made here; another for "a wrong key".
if [ -z "$signing_key" ] || [ ! -f "$signing_key" ]; then
  signing_key=$work/release.pem
  quiet openssl ecparam -name prime256v1 -genkey -noout -out "$signing_key"
fi
quiet openssl ecparam -name prime256v1 -genkey -noout -out "$work/other.pem"
public_b64=$(openssl ec -in "$signing_key" -pubout -outform DER 2>/dev/null | tail -c 64 | openssl base64 -A)

# Raw r||s (64 bytes) of a manifest's SHA-256, from openssl's DER signature.
sign() {  # sign KEY MANIFEST OUT
  openssl dgst -sha256 -sign "$1" "$2" | python3 -c '
import sys
der = sys.stdin.buffer.read()
assert der[0] == 0x30
i = 2 if der[1] < 0x80 else 2 + (der[1] & 0x7f)
out = b""
for _ in range(2):
    assert der[i] == 0x02
    n = der[i + 1]
    value = der[i + 2:i + 2 + n]
    out += value.lstrip(b"\0").rjust(32, b"\0")
    i += 2 + n
sys.stdout.buffer.write(out)' > "$3"
}

digest() { sha256sum "$1" | cut -d' ' -f1; }
root=$work/releases
mkdir -p "$root"
printf 'launcher build 0.8.0\n' > "$work/launcher.exe"
printf 'data of 0.8.0\n' > "$work/game_data.bin"
files="file launcher.exe $(stat -c %s "$work/launcher.exe") $(digest "$work/launcher.exe")
file game_data.bin $(stat -c %s "$work/game_data.bin") $(digest "$work/game_data.bin")"

# release CASE VERSION-LINE [KEY]: a signed manifest with the two files.
release() {
  local dir=$root/$1
  mkdir -p "$dir"
  printf '%s\r\n%s\n' "$2" "$files" > "$dir/manifest.txt"
  sign "${3:-$signing_key}" "$dir/manifest.txt" "$dir/manifest.txt.sig"
  cp "$work/launcher.exe" "$work/game_data.bin" "$dir/"
}
release newer "version 0.8.0"
release equal "version 0.7.7"
release older "version 0.7.5"
release noversion "# no version line"
release otherkey "version 0.8.0" "$work/other.pem"
release tampered "version 0.8.0"
sed -i 's/game_data.bin/game_data.bim/' "$root/tampered/manifest.txt"
release sig63 "version 0.8.0"
head -c 63 "$root/newer/manifest.txt.sig" > "$root/sig63/manifest.txt.sig"
release sig65 "version 0.8.0"
{ cat "$root/newer/manifest.txt.sig"; printf 'x'; } > "$root/sig65/manifest.txt.sig"
release sig404 "version 0.8.0"
rm "$root/sig404/manifest.txt.sig"
for m in 500 garbage closed; do
  release "sig$m" "version 0.8.0"
  echo "$m" > "$root/sig$m/manifest.txt.sig.mode"
done
release manifest500 "version 0.8.0"
echo 500 > "$root/manifest500/manifest.txt.mode"
release sigoversized "version 0.8.0"
echo oversized > "$root/sigoversized/manifest.txt.sig.mode"
release manifestoversized "version 0.8.0"
echo oversized > "$root/manifestoversized/manifest.txt.mode"
release manifesttruncated "version 0.8.0"
echo truncated > "$root/manifesttruncated/manifest.txt.mode"
release unsafe "version ..\\..\\escaped"
release damaged "version 0.9.0"
printf 'file bad/name 5 %064d\n' 0 >> "$root/damaged/manifest.txt"
sign "$signing_key" "$root/damaged/manifest.txt" "$root/damaged/manifest.txt.sig"
release dl500 "version 0.8.0"
echo 500 > "$root/dl500/launcher.exe.mode"
release dlwrong "version 0.8.0"
printf 'launcher build 0.8.X\n' > "$root/dlwrong/launcher.exe"
release silent "version 0.8.0"
echo silent > "$root/silent/manifest.txt.mode"
mkdir -p "$root/nomanifest"

# A test CA with a server certificate for localhost and 127.0.0.1, and a
# self-signed certificate that nothing trusts.
quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/ca.key" -out "$work/ca.pem" -days 2 \
  -subj "/CN=Galvoran test release CA" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign"
openssl x509 -in "$work/ca.pem" -outform DER -out "$work/ca.der"
quiet openssl req -newkey rsa:2048 -nodes -keyout "$work/server.key" -out "$work/server.csr" -subj "/CN=localhost"
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\n' > "$work/server.ext"
quiet openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial \
  -out "$work/server.pem" -days 2 -extfile "$work/server.ext"
quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/untrusted.key" -out "$work/untrusted.pem" \
  -days 2 -subj "/CN=localhost" -addext "subjectAltName=DNS:localhost,IP:127.0.0.1"

python3 "$src/tests/support/release_host.py" --root "$root" --cert "$work/server.pem" --key "$work/server.key" \
  --untrusted-cert "$work/untrusted.pem" --untrusted-key "$work/untrusted.key" \
  --ports-file "$work/ports" --log "$work/requests.log" --lifetime 600 &
server=$!
for _ in $(seq 100); do [ -f "$work/ports" ] && break; sleep 0.1; done
read -r port untrusted_port refused_port < "$work/ports"

"$winrun" "$ca_tool" add "$(winpath "$work/ca.der")"
ca_added=1

if [ "$mode" = silent ]; then filter='ReleaseHostSilent.*'; else filter='ReleaseHost.*:ReleaseFolder.*'; fi
export GV_RELEASE_HOST_PORT=$port GV_RELEASE_HOST_UNTRUSTED_PORT=$untrusted_port
export GV_RELEASE_HOST_REFUSED_PORT=$refused_port
export GV_RELEASE_HOST_LOG=$(winpath "$work/requests.log") GV_RELEASE_FIXTURES=$(winpath "$root")
export GV_TEST_RELEASE_KEY=$public_b64 GV_TEST_OTHER_RELEASE_KEY=$(openssl ec -in "$work/other.pem" -pubout -outform DER 2>/dev/null | tail -c 64 | openssl base64 -A)
export WINEPATH=
"$winrun" "$tests" --gtest_brief=1 --gtest_filter="$filter"
