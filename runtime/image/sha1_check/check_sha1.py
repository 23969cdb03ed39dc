#!/usr/bin/env python3
"""Compares the block chain's SHA-1 with Python's hashlib: runs the digest
program (through winrun) and checks each "LENGTH HEX" line against the
pattern input of that length."""
import hashlib
import subprocess
import sys

out = subprocess.run(sys.argv[1:], capture_output=True, text=True, timeout=240)
if out.returncode != 0:
    sys.exit(f"the digest program failed: {out.stdout}{out.stderr}")
lines = [l.split() for l in out.stdout.splitlines() if l.strip() and l[0].isdigit()]
if len(lines) != 302:
    sys.exit(f"expected 302 digests, got {len(lines)}:\n{out.stdout}")
longest = max(int(n) for n, _ in lines)
data = bytes((i * 7 + 3) & 0xFF for i in range(longest))
bad = [(n, h) for n, h in lines if hashlib.sha1(data[: int(n)]).hexdigest() != h]
for n, h in bad:
    print(f"length {n}: ours {h}, hashlib {hashlib.sha1(data[: int(n)]).hexdigest()}")
if bad:
    sys.exit(1)
print(f"{len(lines)} digests agree with hashlib")
