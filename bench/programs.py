#!/usr/bin/env python3
"""Whole-program timings on a cached 256 MiB file: our programs beside the
OpenSSL command line (and md5sum), runs alternating, medians of the elapsed
and the CPU (user + system) times.

    taskset -c 1 python3 bench/programs.py build [runs] [group ...]

Named groups (for example sigprint "openssl dgst -sha1") limit the run to those.

    python3 bench/programs.py build [runs] digestsum

runs the digestsum table instead (see digestsum_table below): digestsum
beside sha256sum, md5sum and rhash on a cached 1 GiB file, check mode on
5,000 files of 64 KiB, its peak memory on 1 MiB and a sparse 4 GiB, and
the peak of -c on lists of 1,000 and 2,000,000 lines beside md5sum -c
("digestsum-memory" alone runs the last two).

    python3 bench/programs.py build [runs] digestsum-lanes

runs the many-files table (see lanes_table below): digestsum -j1 beside
md5sum and sha512sum on 5,000 cached files of 64 KiB, listing and checking.

    python3 bench/programs.py build [runs] sm3-crc

runs the table of SM3 and the checksums (see sm3_crc_table below): the File
entry points through bench/checksum_file beside cksum, rhash, openssl dgst
-sm3 and cat on a cached 1 GiB file.

    python3 bench/programs.py build [runs] new-digests

runs digestsum with SM3, BLAKE2, BLAKE3 and the checksums beside b3sum,
b2sum, cksum, rhash, openssl dgst and cat (see new_digests_table below).

    python3 bench/programs.py build [runs] blake

runs the BLAKE table (see blake_table below): the file entry points of the
BLAKE2 and BLAKE3 units through bench/blake_file beside b3sum, b2sum and
openssl dgst, on a cached 1 GiB file and on 5,000 cached files of 4 KiB, and
the 5,000 files through the lanes (bench/lanes_file); "blake-files" runs the
rows of the 5,000 files alone.
"""
import os
import resource
import shutil
import statistics
import subprocess
import sys
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5


def cached_file(path, size):
    """A file of random bytes, made once, then read into the page cache."""
    if not os.path.exists(path) or os.path.getsize(path) != size:
        with open(path, "wb") as out:
            for done in range(0, size, 1 << 24):
                out.write(os.urandom(min(size - done, 1 << 24)))
    with open(path, "rb") as cached:
        while cached.read(1 << 24):
            pass
    return path


def timed(commands, cwd=None):
    """Elapsed and CPU seconds of running the commands one after the other."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    for command in commands:
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True, cwd=cwd)
    elapsed = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return elapsed, after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime


def peak_kib(command):
    """The peak resident memory of one run, in KiB, by /usr/bin/time (the
    rusage of a child of this process would count the interpreter's own
    pages, which the child holds until its exec)."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=True)
    return int(result.stderr.split()[-1])


def digestsum_memory():
    """The peak memory of digestsum --all -j2 on 1 MiB and on a sparse 4 GiB,
    and of -c on a short and a long list."""
    ours = os.path.abspath(f"{build}/digestsum/digestsum")
    small = cached_file("/tmp/digest-programs-1MiB", 1 << 20)
    sparse = "/tmp/digest-programs-4GiB-sparse"
    if not os.path.exists(sparse):
        with open(sparse, "wb") as out:
            out.truncate(4 << 30)
    print(f"peak memory --all -j2: 1 MiB {peak_kib([ours, '--all', '-j2', small])} KiB, "
          f"4 GiB {peak_kib([ours, '--all', '-j2', sparse])} KiB", flush=True)
    # Check mode streams its list: the peak is the same for a list of 1,000
    # lines and one of 2,000,000 (1,000 small files named 2,000 times over),
    # md5sum -c beside it.
    tree = "/tmp/digest-programs-checklists"
    if not os.path.exists(f"{tree}/long.md5"):
        os.makedirs(tree, exist_ok=True)
        names = [f"f{i:03}" for i in range(1000)]
        for name in names:
            with open(f"{tree}/{name}", "wb") as out:
                out.write(name.encode())
        short = subprocess.run(["md5sum"] + names, cwd=tree, stdout=subprocess.PIPE, check=True).stdout
        with open(f"{tree}/short.md5", "wb") as out:
            out.write(short)
        with open(f"{tree}/long.md5", "wb") as out:
            for _ in range(2000):
                out.write(short)
    for tool in ([ours, "-j2", "-c"], ["md5sum", "-c"]):
        peaks = []
        for name in ("short.md5", "long.md5"):
            result = subprocess.run(["/usr/bin/time", "-f", "%M"] + tool + [name], cwd=tree,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
            peaks.append(int(result.stderr.split()[-1]))
        print(f"peak memory {os.path.basename(tool[0])} -c: 1,000 lines {peaks[0]} KiB, "
              f"2,000,000 lines {peaks[1]} KiB", flush=True)


def small_files():
    """5,000 files of 64 KiB, made once, and their SHA256SUMS, all cached."""
    tree = "/tmp/digest-programs-5000x64KiB"
    if not os.path.exists(f"{tree}/SHA256SUMS"):
        os.makedirs(tree, exist_ok=True)
        for i in range(5000):
            with open(f"{tree}/f{i:04}", "wb") as out:
                out.write(os.urandom(64 << 10))
        with open(f"{tree}/SHA256SUMS", "wb") as out:
            subprocess.run(["sha256sum"] + [f"f{i:04}" for i in range(5000)], cwd=tree, stdout=out, check=True)
    for name in os.listdir(tree):
        cached_file(f"{tree}/{name}", os.path.getsize(f"{tree}/{name}"))
    return tree


def print_table(title, rows):
    """Each row ours beside its peer, runs alternating, medians; the ratio is
    the peer's time over ours."""
    # Per row: ours and the peer's (elapsed, cpu) of every run.
    results = {row[0]: ([], []) for row in rows}
    for _ in range(runs):
        for label, mine, peer, cwd in rows:
            results[label][0].append(timed(mine, cwd))
            results[label][1].append(timed(peer, cwd))
    print(f"{title:<34}{'ours s':>9}{'peer s':>9}{'ratio':>8}{'ours cpu':>10}{'peer cpu':>10}{'ratio':>8}"
          f"   (medians of {runs})")
    for label, _, peer, _ in rows:
        mine_s, peer_s = (statistics.median(t[0] for t in results[label][i]) for i in (0, 1))
        mine_c, peer_c = (statistics.median(t[1] for t in results[label][i]) for i in (0, 1))
        print(f"{label:<34}{mine_s:>9.3f}{peer_s:>9.3f}{peer_s / mine_s:>7.2f}x"
              f"{mine_c:>10.3f}{peer_c:>10.3f}{peer_c / mine_c:>7.2f}x   vs {peer[0][0]}")
    sys.stdout.flush()


def lanes_table():
    """Many small files on one thread, where digestsum runs them through the
    vector lanes: listing and checking 5,000 files of 64 KiB."""
    ours = os.path.abspath(f"{build}/digestsum/digestsum")
    tree = small_files()
    names = [f"f{i:04}" for i in range(5000)]
    for peer, name in (("md5sum", "MD5SUMS"), ("sha512sum", "SHA512SUMS")):
        if not os.path.exists(f"{tree}/{name}"):
            with open(f"{tree}/{name}", "wb") as out:
                subprocess.run([peer] + names, cwd=tree, stdout=out, check=True)
    rows = [
        ("-a md5 -j1, 5,000 x 64 KiB", [[ours, "-j1", "-a", "md5"] + names], [["md5sum"] + names], tree),
        ("-a sha512 -j1, 5,000 x 64 KiB", [[ours, "-j1", "-a", "sha512"] + names], [["sha512sum"] + names], tree),
        ("-a md5 -j1 -c MD5SUMS", [[ours, "-j1", "-a", "md5", "-c", "MD5SUMS"]], [["md5sum", "-c", "MD5SUMS"]], tree),
        ("-a sha512 -j1 -c SHA512SUMS", [[ours, "-j1", "-a", "sha512", "-c", "SHA512SUMS"]],
         [["sha512sum", "-c", "SHA512SUMS"]], tree),
    ]
    print_table("digestsum many files", rows)


def digestsum_table():
    """The speed table of digestsum: one large file, and checking many."""
    ours = f"{build}/digestsum/digestsum"
    big = cached_file("/tmp/digest-programs-1GiB", 1 << 30)
    tree = small_files()
    # The digests rhash shares with us.
    shared = ["md5", "sha1", "sha224", "sha256", "sha384", "sha512", "sha3-224", "sha3-256", "sha3-384", "sha3-512"]
    rows = [
        ("-a sha256, 1 GiB", [[ours, "-a", "sha256", big]], [["sha256sum", big]], None),
        ("-a md5, 1 GiB", [[ours, "-a", "md5", big]], [["md5sum", big]], None),
        ("-a md5,sha1,sha256,sha512 -j1", [[ours, "-j1", "-a", "md5,sha1,sha256,sha512", big]],
         [["rhash", "--md5", "--sha1", "--sha256", "--sha512", big]], None),
        ("rhash's 10 shared, -j1", [[ours, "-j1", "-a", ",".join(shared), big]],
         [["rhash"] + [f"--{name}" for name in shared] + [big]], None),
        ("-c 5,000 x 64 KiB, -j2", [[os.path.abspath(ours), "-j2", "-c", "SHA256SUMS"]],
         [["sha256sum", "-c", "SHA256SUMS"]], tree),
    ]
    if not shutil.which("rhash"):
        rows = [row for row in rows if row[2][0][0] != "rhash"]
    print_table("digestsum work", rows)


def sm3_crc_table():
    """SM3 and the checksums of one cached 1 GiB file through their File entry
    points (bench/checksum_file), beside the tools they stand for and beside
    reading the file alone."""
    ours = f"{build}/bench/checksum_file"
    big = cached_file("/tmp/digest-programs-1GiB", 1 << 30)
    tree = small_files()
    names = [f"f{i:04}" for i in range(5000)]
    rows = [
        ("crc, 1 GiB", [[ours, "crc", big]], [["cksum", big]], None),
        ("crc32b, 1 GiB", [[ours, "crc32b", big]], [["rhash", "--crc32", big]], None),
        ("crc32c, 1 GiB", [[ours, "crc32c", big]], [["rhash", "--crc32c", big]], None),
        ("sm3, 1 GiB", [[ours, "sm3", big]], [["openssl", "dgst", "-sm3", big]], None),
        ("sm3, 5,000 x 64 KiB, one by one", [[os.path.abspath(ours), "sm3"] + names],
         [["openssl", "dgst", "-sm3"] + names], tree),
        ("crc beside reading, 1 GiB", [[ours, "crc", big]], [["cat", big]], None),
        ("crc32b beside reading, 1 GiB", [[ours, "crc32b", big]], [["cat", big]], None),
        ("crc32c beside reading, 1 GiB", [[ours, "crc32c", big]], [["cat", big]], None),
        ("sysv, 1 GiB", [[ours, "sysv", big]], [["sum", "-s", big]], None),
        ("bsd, 1 GiB", [[ours, "bsd", big]], [["sum", "-r", big]], None),
    ]
    print_table("SM3 and the checksums", rows)


def blake_table(files_only=False):
    """BLAKE2 and BLAKE3 through their units' file entry points (blake_file,
    one file after another) and many small files through the lanes
    (lanes_file, FileLanes), beside the programs people use for them; with
    files_only, the rows of many small files alone."""
    ours = os.path.abspath(f"{build}/bench/blake_file")
    lanes = os.path.abspath(f"{build}/bench/lanes_file")
    tree = "/tmp/digest-programs-5000x4KiB"
    os.makedirs(tree, exist_ok=True)
    names = [f"f{i:04}" for i in range(5000)]
    for name in names:
        if not os.path.exists(f"{tree}/{name}"):
            with open(f"{tree}/{name}", "wb") as out:
                out.write(os.urandom(4 << 10))
        cached_file(f"{tree}/{name}", 4 << 10)
    rows = [
        ("BLAKE3 5,000 x 4 KiB, 1 thread", [[ours, "blake3", "1"] + names],
         [["b3sum", "--num-threads", "1"] + names], tree),
        ("BLAKE2b 5,000 x 4 KiB", [[ours, "blake2b", "1"] + names], [["b2sum"] + names], tree),
        ("BLAKE3 5,000 x 4 KiB, lanes, 1 thr", [[lanes, "blake3", "1"] + names],
         [["b3sum", "--num-threads", "1"] + names], tree),
        ("BLAKE2b 5,000 x 4 KiB, lanes", [[lanes, "blake2b", "1"] + names], [["b2sum"] + names], tree),
        ("BLAKE2s 5,000 x 4 KiB, lanes", [[lanes, "blake2s", "1"] + names],
         [["openssl", "dgst", "-blake2s256"] + names], tree),
        # The floor of the lanes rows: the same files, opened, read and
        # printed the same way, with a digest that costs next to nothing.
        ("sysv 5,000 x 4 KiB, lanes (floor)", [[lanes, "sysv", "1"] + names],
         [["b3sum", "--num-threads", "1"] + names], tree),
    ]
    if not files_only:
        big = cached_file("/tmp/digest-programs-1GiB", 1 << 30)
        rows = [
            ("BLAKE3 1 GiB, 1 thread", [[ours, "blake3", "1", big]], [["b3sum", "--num-threads", "1", big]], None),
            ("BLAKE3 1 GiB, 2 threads", [[ours, "blake3", "2", big]], [["b3sum", big]], None),
            ("BLAKE2b 1 GiB", [[ours, "blake2b", "1", big]], [["openssl", "dgst", "-blake2b512", big]], None),
            ("BLAKE2b 1 GiB, b2sum", [[ours, "blake2b", "1", big]], [["b2sum", big]], None),
            ("BLAKE2s 1 GiB", [[ours, "blake2s", "1", big]], [["openssl", "dgst", "-blake2s256", big]], None),
        ] + rows
    print_table("BLAKE file entry points", rows)


def new_digests_table():
    """digestsum with SM3, BLAKE2, BLAKE3 and the checksums beside the tools
    people use for them: a cached 1 GiB file, 5,000 files of 4 KiB (BLAKE)
    and of 64 KiB (SM3), and the checksums beside reading the file alone."""
    ours = os.path.abspath(f"{build}/digestsum/digestsum")
    big = cached_file("/tmp/digest-programs-1GiB", 1 << 30)
    small = small_files()
    names = [f"f{i:04}" for i in range(5000)]
    tiny = "/tmp/digest-programs-5000x4KiB"
    os.makedirs(tiny, exist_ok=True)
    for name in names:
        if not os.path.exists(f"{tiny}/{name}"):
            with open(f"{tiny}/{name}", "wb") as out:
                out.write(os.urandom(4 << 10))
        cached_file(f"{tiny}/{name}", 4 << 10)
    rows = [
        ("blake3 -j1, 1 GiB", [[ours, "-j1", "-a", "blake3", big]], [["b3sum", "--num-threads", "1", big]], None),
        ("blake3 -j2, 1 GiB", [[ours, "-j2", "-a", "blake3", big]], [["b3sum", big]], None),
        ("blake2b, 1 GiB", [[ours, "-a", "blake2b", big]], [["openssl", "dgst", "-blake2b512", big]], None),
        ("blake2b, 1 GiB, b2sum", [[ours, "-a", "blake2b", big]], [["b2sum", big]], None),
        ("blake2s, 1 GiB", [[ours, "-a", "blake2s", big]], [["openssl", "dgst", "-blake2s256", big]], None),
        ("blake3 -j1, 5,000 x 4 KiB", [[ours, "-j1", "-a", "blake3"] + names],
         [["b3sum", "--num-threads", "1"] + names], tiny),
        ("blake2b -j1, 5,000 x 4 KiB", [[ours, "-j1", "-a", "blake2b"] + names], [["b2sum"] + names], tiny),
        ("crc, 1 GiB", [[ours, "-a", "crc", big]], [["cksum", big]], None),
        ("crc32b, 1 GiB", [[ours, "-a", "crc32b", big]], [["rhash", "--crc32", big]], None),
        ("crc32c, 1 GiB", [[ours, "-a", "crc32c", big]], [["rhash", "--crc32c", big]], None),
        ("crc beside reading, 1 GiB", [[ours, "-a", "crc", big]], [["cat", big]], None),
        ("crc32b beside reading, 1 GiB", [[ours, "-a", "crc32b", big]], [["cat", big]], None),
        ("crc32c beside reading, 1 GiB", [[ours, "-a", "crc32c", big]], [["cat", big]], None),
        ("sm3, 1 GiB", [[ours, "-a", "sm3", big]], [["openssl", "dgst", "-sm3", big]], None),
        ("sm3 -j1, 5,000 x 64 KiB", [[ours, "-j1", "-a", "sm3"] + names],
         [["openssl", "dgst", "-sm3"] + names], small),
    ]
    print_table("digestsum, the digests beyond 19", rows)


if len(sys.argv) > 3 and sys.argv[3] == "sm3-crc":
    sm3_crc_table()
    sys.exit(0)
if len(sys.argv) > 3 and sys.argv[3] == "new-digests":
    new_digests_table()
    sys.exit(0)
if len(sys.argv) > 3 and sys.argv[3] in ("blake", "blake-files"):
    blake_table(files_only=sys.argv[3] == "blake-files")
    sys.exit(0)
if len(sys.argv) > 3 and sys.argv[3] == "digestsum-lanes":
    lanes_table()
    sys.exit(0)
if len(sys.argv) > 3 and sys.argv[3] in ("digestsum", "digestsum-memory"):
    if sys.argv[3] == "digestsum":
        digestsum_table()
    digestsum_memory()
    sys.exit(0)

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
