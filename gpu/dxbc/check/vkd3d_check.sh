#!/usr/bin/env bash
# Parses every shader write_dxbc_shaders wrote with Debian's vkd3d-compiler
# (DXBC to SPIR-V: the tokens and the checksum), and checks that a copy with
# one flipped byte is refused for its checksum.
set -uo pipefail
dir=$1
command -v vkd3d-compiler >/dev/null || { echo "vkd3d-compiler is not installed (tools/bootstrap.sh)"; exit 1; }
shopt -s nullglob
files=("$dir"/*.dxbc)
[ ${#files[@]} -ge 22 ] || { echo "expected at least 22 shaders in $dir, found ${#files[@]}"; exit 1; }
fail=0
for f in "${files[@]}"; do
  if ! out=$(vkd3d-compiler -x dxbc-tpf -b spirv-binary -o /dev/null "$f" 2>&1); then
    echo "refused: $(basename "$f"): $out"
    fail=1
  fi
done
bad=$(mktemp)
trap 'rm -f "$bad"' EXIT
cp "$dir/depth_resolve_ps.dxbc" "$bad"
byte=$(od -An -tu1 -j 100 -N 1 "$bad" | tr -d ' ')
printf "$(printf '\\%03o' $(( (byte ^ 1) & 255 )))" | dd of="$bad" bs=1 seek=100 conv=notrunc status=none
out=$(vkd3d-compiler -x dxbc-tpf -b spirv-binary -o /dev/null "$bad" 2>&1)
if [ $? -eq 0 ] || ! grep -q "E0003: Invalid DXBC checksum" <<<"$out"; then
  echo "a corrupted copy was not refused for its checksum: $out"
  fail=1
fi
[ $fail = 0 ] && echo "vkd3d-compiler parsed ${#files[@]} shaders and refused the corrupted copy"
exit $fail
