#!/usr/bin/env python3
"""Whole-program timings on a cached 256 MiB file: our programs beside the
OpenSSL command line (and md5sum), runs alternating, medians of the elapsed
and the CPU (user + system) times.

    taskset -c 1 python3 bench/programs.py build [runs] [group ...]

Named groups (for example sigprint "openssl dgst -sha1") limit the run to those.
"""
import os
import resource
import statistics
import subprocess
import sys
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
path = "/tmp/digest-programs-256MiB"
if not os.path.exists(path) or os.path.getsize(path) != 256 << 20:
    with open(path, "wb") as out:
        out.write(os.urandom(256 << 20))
with open(path, "rb") as cached:  # into the page cache
    while cached.read(1 << 24):
        pass

# The 19 digests of multidigest, as OpenSSL names them: SHA-3 stands in for
# the Keccak submission functions and SHAKE256 for Keccak_b.
openssl_19 = ["md5", "sha1", "sha224", "sha256", "sha384", "sha512", "sha512-224", "sha512-256",
              "sha3-224", "sha3-256", "sha3-384", "sha3-512", "shake256",
              "sha3-224", "sha3-256", "sha3-384", "sha3-512", "shake128", "shake256"]

groups = {
    "sigprint": [[f"{build}/sigprint/sigprint", path]],
    "openssl dgst -sha1": [["openssl", "dgst", "-sha1", path]],
    "veritag": [[f"{build}/veritag/veritag", path]],
    "openssl dgst -md5": [["openssl", "dgst", "-md5", path]],
    "md5sum": [["md5sum", path]],
    "multidigest": [[f"{build}/multidigest/multidigest", path]],
    "openssl dgst x 19": [["openssl", "dgst", f"-{name}", path] for name in openssl_19],
}

if len(sys.argv) > 3:
    groups = {name: groups[name] for name in sys.argv[3:]}

elapsed = {name: [] for name in groups}
cpu = {name: [] for name in groups}
for _ in range(runs):
    for name, commands in groups.items():
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        for command in commands:
            subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
        elapsed[name].append(time.perf_counter() - start)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu[name].append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)

print(f"{'program':<22}{'elapsed s':>12}{'cpu s':>10}   (medians of {runs})")
for name in groups:
    print(f"{name:<22}{statistics.median(elapsed[name]):>12.3f}{statistics.median(cpu[name]):>10.3f}")
