#!/usr/bin/env bash
# Keeps an input a fuzz target crashed, hung or leaked on as a regression
# input replayed by tests/test_fuzz_regressions.cpp:
#   fuzz/keep.sh TARGET INPUT [NAME]   -> tests/data/fuzz/TARGET/NAME
# The fuzzing build reads zip entries whatever their checksum, the normal one
# does not: the checksums of a zip input are set right first, so that the
# kept input reaches the same code in every build.
set -euo pipefail
cd "$(dirname "$0")/.."
target=$1 input=$2 name=${3:-$(basename "$2")}
[ -f "fuzz/$target.cpp" ] || { echo "keep: no fuzz target $target" >&2; exit 2; }
mkdir -p "tests/data/fuzz/$target"
python3 - "$input" "tests/data/fuzz/$target/$name" <<'PY'
import struct, sys, zlib

data = bytearray(open(sys.argv[1], 'rb').read())

def fix_checksums(data):
    end = data.rfind(b'PK\x05\x06')
    if end < 0 or end + 22 > len(data):
        return
    count, _, at = struct.unpack_from('<HII', data, end + 10)
    for _ in range(count):
        if at + 46 > len(data) or data[at:at + 4] != b'PK\x01\x02':
            return
        method, = struct.unpack_from('<H', data, at + 10)
        csize, = struct.unpack_from('<I', data, at + 20)
        n, e, c = struct.unpack_from('<HHH', data, at + 28)
        local, = struct.unpack_from('<I', data, at + 42)
        if local + 30 <= len(data) and data[local:local + 4] == b'PK\x03\x04':
            ln, le = struct.unpack_from('<HH', data, local + 26)
            body = bytes(data[local + 30 + ln + le:][:csize])
            try:
                plain = body if method == 0 else zlib.decompressobj(-15).decompress(body) if method == 8 else None
            except zlib.error:
                plain = None
            if plain is not None:
                crc = zlib.crc32(plain) & 0xFFFFFFFF
                struct.pack_into('<I', data, at + 16, crc)
                struct.pack_into('<I', data, local + 14, crc)
        at += 46 + n + e + c

if data[:2] == b'PK':
    fix_checksums(data)
open(sys.argv[2], 'wb').write(data)
PY
echo "kept tests/data/fuzz/$target/$name"
