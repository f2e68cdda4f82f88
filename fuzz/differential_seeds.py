#!/usr/bin/env python3
"""Writes the starting corpus of the differential target (corpus/differential).

The target reads its control values with FuzzedDataProvider, which takes
integral values from the end of the input, the most significant byte first,
and the message from its start. This script lays the values out the same way,
in the order differential_fuzzer.cpp consumes them; change both together.

    python3 fuzz/differential_seeds.py fuzz/corpus/differential
"""
import os
import sys

LONG_MESSAGE_MARK = 0x4C
LONG_MESSAGE_RARITY = 64


def integral(value, size):
    """The bytes of a value as the provider consumes them, first byte first."""
    return [(value >> (8 * (size - 1 - i))) & 0xFF for i in range(size)]


def checksum(data):
    """FNV-1a, as the target's Checksum."""
    value = 2166136261
    for byte in data:
        value = ((value ^ byte) * 16777619) & 0xFFFFFFFF
    return value


def build(message, algorithm, bits_choice, long_mark, long_form, length_delta, cuts, block_cut, stream_start,
          stream_count, stream_file_choice, stream_file_delta, stream_seed, multi_seed, request_seed):
    consumed = []
    consumed += integral(algorithm, 1)              # in range 0..27, the catalogue's order
    consumed += integral(bits_choice, 2)
    consumed += integral(long_mark, 1)
    consumed += integral(long_form, 1)              # in range 0..2
    consumed += integral(length_delta + 300, 2)     # in range -300..300
    consumed += integral(len(cuts), 1)              # in range 0..8
    for cut in cuts:
        consumed += integral(cut, 4)
    consumed += integral(block_cut, 4) + integral(stream_start, 4) + integral(stream_count, 4)
    consumed += integral(stream_file_choice, 1)
    consumed += integral(stream_file_delta + 300, 2)  # in range -300..300
    consumed += integral(stream_seed, 8) + integral(multi_seed, 8) + integral(request_seed, 8)
    return message + bytes(reversed(consumed))


def seed(message, algorithm, bits_choice, cuts, block_cut, stream_start, stream_count, stream_file_choice=0,
         stream_file_delta=0, stream_seed=1, multi_seed=2, long_form=None, length_delta=0, request_seed=0):
    """An input; with long_form set, one that asks for a long message (its
    multi seed moved on until the checksum agrees)."""
    if long_form is None:
        return build(message, algorithm, bits_choice, 0, 0, length_delta, cuts, block_cut, stream_start, stream_count,
                     stream_file_choice, stream_file_delta, stream_seed, multi_seed, request_seed)
    for adjust in range(1 << 20):
        data = build(message, algorithm, bits_choice, LONG_MESSAGE_MARK, long_form, length_delta, cuts, block_cut,
                     stream_start, stream_count, stream_file_choice, stream_file_delta, stream_seed, multi_seed + adjust,
                     request_seed)
        if checksum(data) % LONG_MESSAGE_RARITY == 0:
            return data
    raise SystemExit("no input with a long message's checksum")


SENTENCE = (b"The quick brown fox jumps over the lazy dog, then rests by the river for a while and counts "
            b"the blocks.....")

SEEDS = {
    # MD5 of "abc" in three pieces.
    "abc": seed(b"abc", 0, 32, [1, 2], 0, 1, 1),
    # SHA3-256 of a sentence; the named-file stream over a file of one
    # read-ahead buffer.
    "sentence": seed(SENTENCE, 14, 32, [5, 64, 100], 70, 17, 40, stream_file_choice=3, stream_seed=3, multi_seed=4),
    # Keccak_b, 1600 bits, of 300 zero bytes: the reference sponge's oracle.
    "zeros_300": seed(bytes(300), 12, 200, [128, 256], 200, 0, 300, stream_seed=5, multi_seed=6),
    # SHA-1; the named-file stream over three read-ahead buffers and 7 bytes.
    "stream_three_buffers": seed(bytes(range(256)), 1, 32, [], 64, 3, 500, stream_file_choice=(2 << 2) | 3,
                                 stream_file_delta=7, stream_seed=7, multi_seed=8),
    # SHA-512/256 around its block boundaries.
    "sha512_256": seed(SENTENCE * 3, 7, 32, [111, 112, 113], 128, 9, 9, stream_seed=9, multi_seed=10),
    # Long messages around the stream piece: MD5 one byte short of it, read
    # as a file; Keccak512 a few bytes past it, its rest and a slice.
    "long_md5_file": seed(b"piece", 0, 32, [3], 0, 0, 1, stream_seed=11, multi_seed=12, long_form=1,
                          length_delta=-1),
    "long_keccak512_slice": seed(b"sponge", 11, 32, [], 0, 100, 1000, stream_seed=13, multi_seed=14, long_form=2,
                                 length_delta=5),
    # The digests beyond the nineteen: 19 SM3, 20 BLAKE2b, 21 BLAKE2s,
    # 22 BLAKE3, 23 BSD, 24 SysV, 25 CRC, 26 CRC32B, 27 CRC32C. The request
    # seed picks BLAKE's key, mode and threads.
    "sm3_abc": seed(b"abc", 19, 32, [1, 2], 0, 1, 1, stream_seed=15, multi_seed=16),
    # BLAKE2b of 256 bits around its block, keyed or not as the seed says.
    "blake2b_sentence": seed(SENTENCE * 2, 20, 32, [5, 128, 129], 128, 3, 50, stream_seed=17, multi_seed=18,
                             request_seed=19),
    # BLAKE2s of 128 bits over one block exactly.
    "blake2s_block": seed(bytes(range(64)), 21, 16, [63], 64, 0, 64, stream_seed=20, multi_seed=21, request_seed=22),
    # BLAKE3 of its default length over two chunks and a bit.
    "blake3_chunks": seed(bytes(range(256)) * 9, 22, 0, [1024, 2048], 1024, 512, 1500, stream_seed=23,
                          multi_seed=24, request_seed=25),
    "crc_sentence": seed(SENTENCE, 25, 32, [7], 0, 2, 30, stream_seed=26, multi_seed=27),
    "crc32c_zeros": seed(bytes(1000), 27, 32, [500], 0, 0, 1000, stream_seed=28, multi_seed=29),
    # Long messages around the checksums' and BLAKE3's stream pieces.
    "long_bsd_stream": seed(b"sum", 23, 32, [], 0, 10, 100, stream_seed=30, multi_seed=31, long_form=0,
                            length_delta=3),
    "long_blake3_file": seed(b"tree", 22, 32, [], 0, 0, 1, stream_seed=32, multi_seed=33, long_form=1,
                             length_delta=-2, request_seed=34),
}


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
