#!/usr/bin/env python3
"""drop_resource.py EXE ID: removes RT_RCDATA resource ID from a PE file in
place. The later entries of the id level move down one slot and the freed
last slot takes an id above all others, so the directory stays sorted and
the removed id is simply not found any more. (Wine's UpdateResourceW does
not delete resources.)"""
import struct
import sys


def main(path, want):
    data = bytearray(open(path, "rb").read())
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections = struct.unpack_from("<H", data, pe + 6)[0]
    optional = struct.unpack_from("<H", data, pe + 20)[0]
    rsrc_rva = struct.unpack_from("<I", data, pe + 24 + 112 + 16)[0]  # data directory 2
    base = None
    for i in range(sections):
        _, vsize, va, _, raw = struct.unpack_from("<8sIIII", data, pe + 24 + optional + 40 * i)
        if va <= rsrc_rva < va + vsize:
            base = raw + (rsrc_rva - va)
    if base is None:
        sys.exit("no resource section")

    def entries(offset):
        named, ids = struct.unpack_from("<HH", data, base + offset + 12)
        first = base + offset + 16
        return [(first + 8 * k,) + struct.unpack_from("<II", data, first + 8 * k) for k in range(named + ids)]

    for _, type_id, type_off in entries(0):
        if type_id != 10 or not type_off & 0x80000000:
            continue
        level = entries(type_off & 0x7FFFFFFF)
        ids = [e[1] for e in level]
        if want not in ids:
            sys.exit(f"no RT_RCDATA resource {want}")
        k = ids.index(want)
        removed = level[k][2]
        for j in range(k, len(level) - 1):
            struct.pack_into("<II", data, level[j][0], level[j + 1][1], level[j + 1][2])
        struct.pack_into("<II", data, level[-1][0], max(ids) + 1, removed)
        open(path, "wb").write(data)
        return
    sys.exit("no RT_RCDATA resources")


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
