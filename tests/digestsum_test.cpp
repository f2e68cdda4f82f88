// digestsum end to end on temporary files, its standard output, standard
// error and exit status compared byte for byte. GNU coreutils' md5sum,
// sha*sum and cksum serve as peers (their lists checked by us, ours by them,
// their check-mode results as the expected ones), `openssl dgst` writes the
// OpenSSL lines, and the library's units give every digest.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "digest/blake2.h"
#include "digest/blake3.h"
#include "digest/catalogue.h"
#include "digest/checksums.h"
#include "digest/md5.h"
#include "digest/sha1.h"
#include "digest/sha2.h"
#include "digest/sha3.h"
#include "digest/sm3.h"
#include "digestsum/digestsum.h"
#include "support/digestsum_run.h"
#include "support/files_fixture.h"
#include "support/memory_faults.h"
#include "support/oracle.h"
#include "support/process.h"

using namespace testing_support;

namespace {

// The digest of `data` by a catalogue row, from the row's own unit.
std::string UnitHex(const digest::TDigestInfo& row, std::uint32_t bits, const std::string& data) {
    // Hex comes from the library function that matches `row.Unit`. SHA-2 and SHA-3 take their size
    // from the row. BLAKE2 takes its variant by casting `row.Variant`. Only the SHA-3, BLAKE2 and
    // BLAKE3 calls are given `bits`; the other units have fixed lengths. A unit with no case here
    // leaves `hex` empty.
    std::string hex;
    switch (row.Unit) {
        case digest::TDigestUnit::MD5: hex = digest::MD5ToStr(digest::StringMD5(data)); break;
        case digest::TDigestUnit::SHA1: hex = digest::SHA1ToStr(digest::StringSHA1(data)); break;
        case digest::TDigestUnit::SHA2: hex = digest::SHA2ToStr(digest::StringSHA2(row.SHA2Size, data)); break;
        case digest::TDigestUnit::SHA3: hex = digest::SHA3ToStr(digest::StringSHA3(row.SHA3Size, data, bits)); break;
        case digest::TDigestUnit::SM3: hex = digest::SM3ToStr(digest::StringSM3(data)); break;
        case digest::TDigestUnit::BLAKE2:
            // The row's `Variant` field is cast to the BLAKE2 hash size, so the row picks between
            // the BLAKE2 variants.
            hex = digest::BLAKE2ToStr(
                digest::StringBLAKE2(static_cast<digest::TBLAKE2HashSize>(row.Variant), data, bits));
            break;
        case digest::TDigestUnit::BLAKE3:
            // BLAKE3 is asked for in its plain `Hash` mode, with the requested number of bits.
            hex = digest::BLAKE3ToStr(digest::StringBLAKE3(digest::TBLAKE3Mode::Hash, data, bits));
            break;
        // The one checksum written as a digest.
        case digest::TDigestUnit::Checksum: hex = digest::CRC32CToStr(digest::StringCRC32C(data)); break;
    }
    // Every character is lowered, so the expected `--tag` lines are in lowercase hex whatever case
    // the `*ToStr` functions write. The cast to unsigned char keeps `std::tolower` defined for
    // every byte value.
    for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return hex;
}

// Settings for the preloaded library that makes every read through the
// `open`-th open of `name` fail.
std::vector<std::string> ReadFails(const std::string& name, int open) {
    // These settings go into a child's environment. `verify_asan_link_order=0` lets a sanitized
    // build start with the fault library preloaded ahead of the sanitizer runtime. The last two
    // settings pick the file and which of its opens fails.
    return {"LD_PRELOAD=" + kFaultInjection, "ASAN_OPTIONS=verify_asan_link_order=0", "FAULT_PATH=" + name,
            "FAULT_READ_FAILS=" + std::to_string(open)};
}

using Digestsum = FilesInTempDir;

// Names that lists must carry through: a space, a backslash, a newline, a
// leading dash, parentheses and an equals sign as in a BSD line.
const std::vector<std::string> kAwkwardNames = {"plain", "with space", "back\\slash", "new\nline",
                                                "-dash", "x (1) = y", "both\\and\nnewline"};

}  // namespace

// Our lists are checked by the coreutils peers: each case writes a list with our options, and the
// peer named beside them must accept every line.
TEST_F(Digestsum, ListsAreCheckedByTheCoreutilsPeers) {
    std::vector<std::string> names = kAwkwardNames;
    // File i gets i * 1000 random bytes, so "plain" is empty and the last awkward name holds 6000
    // bytes.
    for (std::size_t i = 0; i < names.size(); ++i) Write(names[i], RandomBytes(i * 1000));
    // "--" ends option parsing, so "-dash" is read as a file name and not as an option.
    std::vector<std::string> operands{"--"};
    operands.insert(operands.end(), names.begin(), names.end());
    const struct {
        std::vector<std::string> ours;
        std::string peer;
        std::vector<std::string> peerArgs;
    } cases[] = {
        {{"-a", "md5"}, "md5sum", {"-c"}},
        {{"-a", "sha1", "-b"}, "sha1sum", {"-c"}},
        {{}, "sha256sum", {"-c"}},
        {{"-a", "sha512"}, "sha512sum", {"-c"}},
        {{"-a", "sha2", "-l", "224"}, "sha224sum", {"-c"}},
        {{"-a", "sha256", "--tag"}, "cksum", {"-a", "sha256", "--check"}},
        {{"-a", "sha384", "--tag"}, "sha384sum", {"-c"}},
        {{"-a", "md5", "--tag"}, "cksum", {"-a", "md5", "--check"}},
    };
    // Each case remakes "list" from scratch, so a case never sees the previous case's lines.
    for (const auto& c : cases) {
        std::vector<std::string> args = c.ours;
        args.insert(args.end(), operands.begin(), operands.end());
        const ProcessResult list = RunDigestsum(args);
        // An ASSERT here stops the whole test. The peer would otherwise check a list that was
        // never written properly.
        ASSERT_EQ(list.status, 0) << c.peer << list.err;
        Write("list", list.out);
        std::vector<std::string> peerArgs = c.peerArgs;
        peerArgs.push_back("list");
        const ProcessResult checked = Peer(c.peer, peerArgs);
        EXPECT_EQ(checked.status, 0) << c.peer << checked.err;
        EXPECT_EQ(checked.err, "") << c.peer;
        // Every name reported OK, in order.
        std::string expected;
        for (const std::string& name : names) {
            // A name with a newline is escaped by the peer when it reports the result. It gets a
            // leading backslash, doubled backslashes and "\n" for the newline. Backslashes are
            // doubled first; otherwise the backslash brought in for the newline would be doubled
            // too. For example, both\and<newline>newline becomes \both\\and\nnewline.
            // "back\\slash" has no newline and so is expected unchanged.
            if (name.find('\n') != std::string::npos) {
                expected.append(1, '\\').append(Replaced(Replaced(name, "\\", "\\\\"), "\n", "\\n"));
            } else {
                expected += name;
            }
            expected += ": OK\n";
        }
        EXPECT_EQ(checked.out, expected) << c.peer;
    }
}

// Our output and the peer's are compared byte for byte when both are given the same names with
// matching options. This covers the default form, binary mode, BSD tags, NUL-ended lines, and
// cksum's tagged and untagged forms.
TEST_F(Digestsum, WritesTheLinesOfTheCoreutilsPeers) {
    // Sizes of i * 77 + 3 leave no file empty, so every line carries a digest of real data.
    for (std::size_t i = 0; i < kAwkwardNames.size(); ++i) Write(kAwkwardNames[i], RandomBytes(i * 77 + 3));
    std::vector<std::string> operands{"--"};
    operands.insert(operands.end(), kAwkwardNames.begin(), kAwkwardNames.end());
    const struct {
        std::vector<std::string> ours;
        std::string peer;
        std::vector<std::string> peerArgs;
    } cases[] = {
        {{"-a", "md5"}, "md5sum", {}},
        {{"-a", "md5", "-b"}, "md5sum", {"-b"}},
        {{"-a", "md5", "--tag"}, "md5sum", {"--tag"}},
        {{"-a", "sha1", "-z"}, "sha1sum", {"-z"}},
        {{"-a", "sha256", "--tag", "-z"}, "sha256sum", {"--tag", "-z"}},
        {{}, "sha256sum", {}},
        {{"-a", "sha512", "--tag"}, "cksum", {"-a", "sha512"}},
        {{"-a", "sha384", "--untagged"}, "cksum", {"-a", "sha384", "--untagged"}},
    };
    for (const auto& c : cases) {
        // The same operand list goes to both sides, so the peer and we see the names in the same
        // order.
        std::vector<std::string> args = c.ours, peerArgs = c.peerArgs;
        args.insert(args.end(), operands.begin(), operands.end());
        peerArgs.insert(peerArgs.end(), operands.begin(), operands.end());
        ExpectSame(RunDigestsum(args), Peer(c.peer, peerArgs), c.peer);
    }
}

// The peer writes each list and we check it. The expected results are the peer's own check of the
// same list after one file has changed.
TEST_F(Digestsum, ChecksTheListsOfThePeersAsTheyDo) {
    for (std::size_t i = 0; i < kAwkwardNames.size(); ++i) Write(kAwkwardNames[i], RandomBytes(i * 91));
    std::vector<std::string> operands{"--"};
    operands.insert(operands.end(), kAwkwardNames.begin(), kAwkwardNames.end());
    const struct {
        std::string peer;
        std::vector<std::string> peerArgs;
        std::vector<std::string> ours;  // our options in check mode
    } cases[] = {
        {"md5sum", {}, {}},
        {"md5sum", {"--tag"}, {}},
        {"sha1sum", {"-b"}, {}},
        {"sha224sum", {}, {}},
        {"sha256sum", {}, {"-a", "sha256"}},
        {"sha256sum", {"--tag"}, {}},
        {"sha384sum", {"--tag"}, {"-a", "sha384"}},
        {"sha512sum", {}, {}},
        {"cksum", {"-a", "sha512"}, {}},
    };
    // The list is made before "plain" is changed, so exactly one line must fail in every case.
    for (const auto& c : cases) {
        std::vector<std::string> peerArgs = c.peerArgs;
        peerArgs.insert(peerArgs.end(), operands.begin(), operands.end());
        const ProcessResult list = Peer(c.peer, peerArgs);
        ASSERT_EQ(list.status, 0) << c.peer;
        Write("list", list.out);
        // One file changed after the list was made.
        Write("plain", "changed");
        // cksum's list is checked by sha512sum to get the expected results, because the case made
        // it with cksum -a sha512. `AsOurs` is given the tool whose messages they are.
        const ProcessResult expected = Peer(c.peer == "cksum" ? "sha512sum" : c.peer, {"-c", "list"});
        // Cases with no options of ours leave the algorithm for check mode to find from the list's
        // lines alone.
        std::vector<std::string> args = c.ours;
        args.insert(args.end(), {"-c", "list"});
        const std::string tool = c.peer == "cksum" ? "sha512sum" : c.peer;
        ExpectSame(RunDigestsum(args), {expected.out, AsOurs(expected.err, tool), expected.status}, c.peer);
        // "plain" is restored to zero bytes, the size it was given (0 * 91). The next case's list
        // is then made over the original contents.
        Write("plain", RandomBytes(0));
    }
}

// Check mode reads the lines `openssl dgst` writes, with no -a given. This covers the fixed-length
// digests, SHAKE at its default length and with -xoflen, and the -r form.
TEST_F(Digestsum, ChecksOpenSslDgstLines) {
    Write("a", "abc");
    Write("b b", RandomBytes(5000));
    const struct {
        std::vector<std::string> dgst;
        std::string out;
    } cases[] = {
        {{"-md5"}, "a: OK\nb b: OK\n"},
        {{"-sha1"}, "a: OK\nb b: OK\n"},
        {{"-sha256"}, "a: OK\nb b: OK\n"},
        {{"-sha512-256"}, "a: OK\nb b: OK\n"},
        {{"-sha3-384"}, "a: OK\nb b: OK\n"},
        {{"-shake128"}, "a: OK\nb b: OK\n"},
        {{"-shake256", "-xoflen", "100"}, "a: OK\nb b: OK\n"},
        {{"-r", "-sha256"}, "a: OK\nb b: OK\n"},
    };
    // The peer's lines are printed with each failure, so the failing form can be seen.
    for (const auto& c : cases) {
        std::vector<std::string> args{"dgst"};
        args.insert(args.end(), c.dgst.begin(), c.dgst.end());
        args.insert(args.end(), {"a", "b b"});
        const ProcessResult lines = Peer("openssl", args);
        ASSERT_EQ(lines.status, 0) << lines.err;
        Write("list", lines.out);
        const ProcessResult result = RunDigestsum({"-c", "list"});
        EXPECT_EQ(result.status, 0) << lines.out << result.err;
        EXPECT_EQ(result.out, c.out) << lines.out;
        EXPECT_EQ(result.err, "") << lines.out;
    }
}

// 2,000 listed files, a few changed, missing and unreadable (a folder and a
// dangling link), with improperly formatted lines: every check option gives
// exactly the peer's results, messages and status, with any thread count.
TEST_F(Digestsum, ChecksALongListExactlyAsThePeers) {
    // `Write` returns the name it wrote, so `names` collects f0 to f1999. Their sizes are i % 300,
    // including empty files.
    std::vector<std::string> names;
    for (int i = 0; i < 2000; ++i) names.push_back(Write(Numbered("f", i), RandomBytes(i % 300)));
    for (const std::string tool : {"md5sum", "sha256sum"}) {
        std::vector<std::string> args{"--"};
        args.insert(args.end(), names.begin(), names.end());
        const ProcessResult made = Peer(tool, args);
        ASSERT_EQ(made.status, 0);
        std::string list = made.out;
        // The same altered list goes to the peer and to us. Whatever line the middle byte lands
        // in, both must treat it alike.
        list.insert(list.size() / 2, "not a line\n");
        // A comment, an empty line and a bare digest with no name are appended. These are lines a
        // check must skip or count as improperly formatted.
        list += "# a comment\n\nd41d8cd98f00b204e9800998ecf8427e\n";
        Write("list", list);
        // Two files are changed, f20 and f1999 are removed, f700 becomes a folder and f800 a
        // dangling link. This gives FAILED results, missing files and unreadable files at once.
        Write("f10", "changed");
        Write("f1500", "changed too");
        ::unlink("f20");
        ::unlink("f1999");
        ::unlink("f700");
        ::mkdir("f700", 0755);
        ::unlink("f800");
        ::symlink("nowhere", "f800");
        // The variants cover each check option alone and together. `--strict` and `-w` react to
        // the improper lines, and `--ignore-missing` reacts to the removed ones.
        const std::vector<std::vector<std::string>> variants = {
            {}, {"--quiet"}, {"--status"}, {"--ignore-missing"}, {"-w"}, {"--strict"}, {"--quiet", "-w", "--strict"}};
        for (const auto& variant : variants) {
            std::vector<std::string> peerArgs = variant;
            peerArgs.insert(peerArgs.end(), {"-c", "list"});
            const ProcessResult peer = Peer(tool, peerArgs);
            // The peer's results, with its messages passed through `AsOurs`, are what each of our
            // runs must match exactly.
            const ProcessResult expected{peer.out, AsOurs(peer.err, tool), peer.status};
            for (const std::string threads : {"-j1", "-j4"}) {
                // `-a` is passed so that our run digests with the algorithm the peer used. It is
                // placed before the peer's own options, which follow unchanged.
                std::vector<std::string> ours{"-a", tool == std::string("md5sum") ? "md5" : "sha256", threads};
                ours.insert(ours.end(), peerArgs.begin(), peerArgs.end());
                std::string label = std::string(tool) + " " + threads;
                for (const std::string& word : variant) label += " " + word;
                ExpectSame(RunDigestsum(ours), expected, label);
            }
        }
        // The six altered names are restored before the next tool makes its list. `rmdir` removes
        // the folder and `unlink` removes the link or file; the call that does not apply simply
        // fails. A five-byte file is then written in its place.
        for (const std::string name : {"f10", "f1500", "f20", "f1999", "f700", "f800"}) {
            ::rmdir(name.c_str());
            ::unlink(name.c_str());
            Write(name, RandomBytes(5));
        }
    }
}

// Three digests are asked for: md5 and sha3-256 from one -a, shake128 at 1024 bits from another.
TEST_F(Digestsum, ChecksTheLinesOfSeveralDigestsOfAFileWithOneRead) {
    Write("a", RandomBytes(100000));
    Write("b", "b");
    const ProcessResult list = RunDigestsum({"-a", "md5,sha3-256", "-a", "shake128", "-l", "1024", "a", "b"});
    ASSERT_EQ(list.status, 0) << list.err;
    // Lines of other lists in between: the results follow the list's order.
    Write("list", list.out + Peer("sha1sum", {"b", "a"}).out);
    // The expected results are a three times, b three times, then sha1sum's lines for b and then
    // a. The results follow the lines' order, even where the lines of one file are checked from
    // one read.
    const std::string expected = "a: OK\na: OK\na: OK\nb: OK\nb: OK\nb: OK\nb: OK\na: OK\n";
    for (const std::string threads : {"-j1", "-j3"}) {
        const ProcessResult result = RunDigestsum({threads, "-c", "list"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, expected) << threads;
    }
}

// Every digest our program writes in `--tag` form must equal the one its library unit gives. Each
// list must then pass our own check mode.
TEST_F(Digestsum, EveryDigestMatchesItsUnit) {
    // Lengths around the blocks and rates, and more than one read piece.
    const std::size_t sizes[] = {0, 1, 55, 56, 64, 71, 72, 127, 128, 135, 136, 168, 1000, 262147};
    std::vector<std::string> files, contents;
    // `PatternBytes` gives fixed contents, so a failing size can be reproduced run after run.
    for (const std::size_t size : sizes) {
        contents.push_back(PatternBytes(size));
        files.push_back(Write("s" + std::to_string(size), contents.back()));
    }
    // The nineteen at their default lengths, then the variable ones at
    // others, then the digests beyond the nineteen (the checksums that are
    // written as digests among them) at their defaults.
    std::vector<std::vector<std::string>> runs{{"--all"}};
    // SHAKE128, SHAKE256 and Keccak are run at 8, 1000 and 2048 bits, away from their default
    // lengths.
    for (const std::string bits : {"8", "1000", "2048"}) runs.push_back({"-a", "shake128,shake256,keccak", "-l", bits});
    // The BLAKE digests are run at 8 and 248 bits. Both are within BLAKE2s's limit of 256, so all
    // three accept them.
    for (const std::string bits : {"8", "248"}) runs.push_back({"-a", "blake2b,blake2s,blake3", "-l", bits});
    // These names appear one by one here, so their lines come from `FindDigest` and not from the
    // catalogue's `InAll` rows.
    runs.push_back({"-a", "sm3,blake2b,blake2s,blake3,crc32c"});
    for (const auto& run : runs) {
        std::vector<std::string> args = run;
        args.push_back("--tag");
        args.insert(args.end(), files.begin(), files.end());
        const ProcessResult result = RunDigestsum(args);
        ASSERT_EQ(result.status, 0) << result.err;
        std::string expected;
        for (std::size_t f = 0; f < files.size(); ++f) {
            std::vector<const digest::TDigestInfo*> rows;
            // For `--all`, the expected rows are the catalogue rows marked `InAll`, in catalogue
            // order. That order is the order the lines are expected in.
            if (run[0] == "--all") {
                for (const digest::TDigestInfo& row : digest::DigestCatalogue()) {
                    if (row.InAll) rows.push_back(&row);
                }
            } else {
                // The comma list is split by hand. For "sm3,blake2b": the comma is at 3, so
                // substr(0, 3) gives "sm3" and start becomes 4. The next find gives npos,
                // substr(4, npos - 4) takes the rest, and start becomes npos, which ends the loop.
                for (std::size_t start = 0; start != std::string::npos;) {
                    const std::size_t comma = run[1].find(',', start);
                    rows.push_back(digest::FindDigest(run[1].substr(start, comma - start)));
                    start = comma == std::string::npos ? comma : comma + 1;
                }
            }
            for (const digest::TDigestInfo* row_ : rows) {
                const digest::TDigestInfo& row = *row_;
                // Runs with -l have four words (-a, names, -l, bits); the others have one or two.
                // A four-word run takes its bits from the last word, and every other run uses each
                // row's default.
                const std::uint32_t bits = run.size() < 4 ? row.DefaultBits : std::stoul(run[3]);
                expected.append(row.Tag);
                // A tag carries a "-bits" suffix only when its length is variable and differs from
                // the default. At 1000 bits, for example, the row's tag is followed by "-1000".
                if (row.Variable() && bits != row.DefaultBits) expected.append(1, '-').append(std::to_string(bits));
                expected.append(" (").append(files[f]).append(") = ").append(UnitHex(row, bits, contents[f])).append(1, '\n');
            }
        }
        // `EXPECT_TRUE` with `FirstDifference` reports where the long outputs part, instead of
        // printing both in full.
        EXPECT_TRUE(result.out == expected) << run.back() << FirstDifference(result.out, expected);
        // Read back by check mode.
        Write("list", result.out);
        // The `--tag` lines carry their own algorithm names, so check mode needs no -a to read
        // them back.
        const ProcessResult checked = RunDigestsum({"--quiet", "-c", "list"});
        EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    }
    // Standard input, by name and by default, and sha3 by its size.
    ProcessOptions input;
    // contents[5] holds the 71-byte pattern; 71 is sizes[5].
    input.input = contents[5];
    const digest::TDigestInfo& sha3 = *digest::FindDigest("sha3-512");
    // "-a sha3 -l 512" must give the same digest as "sha3-512". With no operand, standard input is
    // read and named "-".
    EXPECT_EQ(RunDigestsum({"-a", "sha3", "-l", "512"}, input).out, UnitHex(sha3, 512, contents[5]) + "  -\n");
    EXPECT_EQ(RunDigestsum({"-a", "sha3-512", "-"}, input).out, UnitHex(sha3, 512, contents[5]) + "  -\n");
}

// The shell loop builds the expected lines from `openssl dgst -binary` piped through `base64 -w0`,
// which does not wrap. Each line is the encoded digest, two spaces and the name.
TEST_F(Digestsum, WritesAndReadsBase64Digests) {
    Write("a", "abc");
    Write("b", RandomBytes(999));
    for (const std::string algorithm : {"md5", "sha1", "sha256", "sha512"}) {
        const ProcessResult base64 = RunProcess(
            {"/bin/sh", "-c", "for f in a b; do printf '%s  %s\\n' \"$(openssl dgst -" + algorithm +
                                  " -binary $f | base64 -w0)\" $f; done"});
        const ProcessResult result = RunDigestsum({"-a", algorithm, "--base64", "a", "b"});
        EXPECT_EQ(result.out, base64.out) << algorithm;
        Write("list", result.out);
        // Check mode must read the base64 digests back with the same -a.
        EXPECT_EQ(RunDigestsum({"-a", algorithm, "-c", "list"}).out, "a: OK\nb: OK\n") << algorithm;
    }
}

// Every thread count must give the -j1 results, both when digesting and when checking.
TEST_F(Digestsum, OutputIsTheSameForEveryThreadCount) {
    std::vector<std::string> args{"--all", "-r"};
    // The 120 files have sizes of i * 997 % 70000 bytes, spread up to just under 70000.
    for (int i = 0; i < 120; ++i) Write(Numbered("f", i), RandomBytes(i * 997 % 70000));
    // Large enough for its digests to share the threads.
    Write("big", RandomBytes(20 * 1024 * 1024 + 5));
    ::mkdir("dir", 0755);
    Write("dir/x", "x");
    // Missing names are placed after f0, f40 and f80, and "big" and the folder after f75. The
    // errors and the shared large file therefore fall between ordinary files.
    for (int i = 0; i < 120; ++i) {
        args.push_back(Numbered("f", i));
        if (i % 40 == 0) args.push_back(Numbered("missing", i));
        if (i == 75) args.insert(args.end(), {"big", "dir"});
    }
    // The lambda puts -j1 in front of a copy of the arguments, so `args` stays without a thread
    // count for the runs that follow.
    const ProcessResult one = RunDigestsum([&] {
        auto a = args;
        a.insert(a.begin(), "-j1");
        return a;
    }());
    // Status 1 comes from the three missing operands. The lines of every file read are still
    // written.
    EXPECT_EQ(one.status, 1);
    Write("list", one.out);
    // The list made at -j1 is checked once at -j1. That result is the standard the other thread
    // counts are held to.
    const ProcessResult checkOne = RunDigestsum({"-j1", "-c", "list"});
    for (const std::string threads : {"-j2", "-j4"}) {
        std::vector<std::string> a = args;
        a.insert(a.begin(), threads);
        ExpectSame(RunDigestsum(a), one, threads);
        ExpectSame(RunDigestsum({threads, "-c", "list"}), checkOne, threads);
    }
    // The lone large file alone, its digests spread over the threads.
    ExpectSame(RunDigestsum({"-j4", "--all", "big"}), RunDigestsum({"-j1", "--all", "big"}), "big");
}

// Recursion lists entries in byte order and does not follow links found inside a folder. A link
// named on the command line is still walked through.
TEST_F(Digestsum, WalksFoldersInSortedOrderWithoutFollowingLinks) {
    for (const std::string folder : {"top", "top/b", "top/a", "top/a/z", "other"}) ::mkdir(folder.c_str(), 0755);
    Write("top/2", "2");
    Write("top/10", "10");
    Write("top/b/x", "x");
    Write("top/a/z/deep", "deep");
    Write("top/a.txt", "a");
    Write("other/linked", "linked");
    ::symlink("../other", "top/link-to-folder");
    ::symlink("../other/linked", "top/link-to-file");
    ::symlink("top", "named-link");
    // Each expected line is in the default md5sum form: the digest, two spaces and the path.
    const auto line = [](const std::string& contents, const std::string& name) {
        return OpenSslHex("MD5", contents) + "  " + name + "\n";
    };
    const ProcessResult result = RunDigestsum({"-a", "md5", "-r", "top", "named-link/b"});
    EXPECT_EQ(result.status, 0) << result.err;
    // In byte order, "10" sorts before "2", and "a" before "a.txt", so a/z/deep comes ahead of
    // a.txt. Neither link inside top shows up. "named-link/b" goes through a link given as an
    // operand and yields b/x.
    EXPECT_EQ(result.out, line("10", "top/10") + line("2", "top/2") + line("deep", "top/a/z/deep") +
                              line("a", "top/a.txt") + line("x", "top/b/x") + line("x", "named-link/b/x"));
    // Without -r a folder fails as with md5sum, and the run goes on.
    const ProcessResult plain = RunDigestsum({"-a", "md5", "top", "top/2"});
    // Without -r, the folder fails on standard error with status 1, and "top/2" is still digested.
    ExpectSame(plain, {line("2", "top/2"), "digestsum: top: Is a directory\n", 1}, "without -r");
}

// The progress line shows on a terminal's standard error once the run has
// lasted a second (a named pipe fed slowly keeps it running), is cleared at
// the end, and never reaches standard output or a standard error that is not
// a terminal.
TEST_F(Digestsum, ShowsProgressOnlyOnATerminal) {
    // The named pipe keeps the run open until the writer's last byte arrives.
    ASSERT_EQ(::mkfifo("slow", 0644), 0);
    // The writer sends "ab", flushes, waits 1.6 seconds and sends "c". The run therefore lasts
    // past the one second after which progress shows.
    const auto feed = [] {
        std::ofstream out("slow", std::ios::binary);
        out << "ab";
        out.flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(1600));
        out << "c";
    };
    const std::string line = OpenSslHex("SHA256", "abc") + "  slow\n";
    // The clear sequence is a carriage return followed by the ANSI erase-to-end-of-line escape.
    const std::string clear = "\r\x1b[K";
    const struct {
        bool terminal;
        std::vector<std::string> options;
        bool shown;
    } cases[] = {{true, {}, true}, {false, {}, false}, {false, {"--progress"}, true}, {true, {"--no-progress"}, false}};
    for (const auto& c : cases) {
        std::thread writer(feed);
        std::vector<std::string> argv{kProgram, "-a", "sha256", "slow"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv = ProgramCommand(argv);
        // Only standard error is put on an 80-column terminal. Standard output stays a pipe and
        // must hold only the digest line.
        const ProcessResult result = c.terminal ? RunOnTerminal(argv, 80, TerminalStream::Error) : RunProcess(argv);
        writer.join();
        // The option count in the label (0 or 1) tells apart the two cases on the same kind of
        // stream.
        const std::string label = (c.terminal ? "terminal " : "pipe ") + std::to_string(c.options.size());
        EXPECT_EQ(result.status, 0) << label;
        EXPECT_EQ(result.out, line) << label;
        if (c.shown) {
            // A shown progress line begins and ends with the clear sequence. The pipe reports a
            // size of 0, so the total reads "0 B" while bytes are counted.
            ASSERT_GE(result.err.size(), 2 * clear.size()) << label;
            EXPECT_EQ(result.err.substr(0, clear.size()), clear) << label;
            EXPECT_NE(result.err.find(" B of 0 B, "), std::string::npos) << result.err;
            EXPECT_NE(result.err.find("slow"), std::string::npos) << result.err;
            EXPECT_EQ(result.err.substr(result.err.size() - clear.size()), clear) << result.err;
        } else {
            EXPECT_EQ(result.err, "") << label;
        }
    }
}

// An operand that cannot be read is reported on standard error, and the run goes on; this holds
// both in digest mode and in check mode.
TEST_F(Digestsum, ReportsUnreadableOperandsAndGoesOn) {
    Write("a", "abc");
    ::mkdir("folder", 0755);
    ::symlink("nowhere", "dangling");
    // Both copies of "a" appear in the output, one before each failing operand after it.
    const std::string a = OpenSslHex("SHA256", "abc") + "  a\n";
    const struct {
        std::vector<std::string> args;
        ProcessResult expected;
    } cases[] = {
        {{"folder", "a", "dangling", "missing file", "a"},
         {a + a,
          "digestsum: folder: Is a directory\ndigestsum: dangling: No such file or directory\n"
          "digestsum: 'missing file': No such file or directory\n",
          1}},
        {{"-c", "missing list", "-", "folder"},
         {"", "digestsum: 'missing list': No such file or directory\n"
              "digestsum: 'standard input': no properly formatted checksum lines found\n"
              "digestsum: folder: read error\n", 1}},
    };
    // Each case is labelled by its first argument.
    for (const auto& c : cases) ExpectSame(RunDigestsum(c.args), c.expected, c.args[0]);
    // Names in messages are quoted as the peers quote them.
    const std::vector<std::string> odd{"it's", "a b$", "tab\there", "new\nline", "é", "x\xff", "#hash", "a~b"};
    // The expected messages are sha256sum's for the same names, passed through `AsOurs`. Standard
    // output must stay empty.
    ExpectSame(RunDigestsum(odd), {"", AsOurs(Peer("sha256sum", odd).err, "sha256sum"), 1}, "quoting");
}

// Read failures made by the preloaded fault-injection library (the 32-bit
// build is linked statically and takes no preloaded library: these cases run
// on the native build only).
TEST_F(Digestsum, ReportsInjectedReadFailures) {
    // The settings fail every read through the first open of "a" only. Later opens read normally,
    // and the test's own `ReadAll` is not preloaded.
    Write("a", RandomBytes(100000));
    Write("b", "b");
    // The message carries the library's text for EIO, as `std::strerror` gives it.
    const std::string ioError = "digestsum: a: " + std::string(std::strerror(EIO)) + "\n";
    ProcessOptions faults;
    faults.environment = ReadFails("a", 1);
    // The run goes on after the file that fails.
    ExpectSame(RunDigestsum({"-j1", "-a", "md5", "a", "b", "a"}, faults),
               {OpenSslHex("MD5", "b") + "  b\n" + OpenSslHex("MD5", ReadAll("a")) + "  a\n", ioError, 1}, "operands");
    // A file is opened once for all its lines in a list: a read failure
    // through its first open fails all four, its second would go unnoticed.
    const ProcessResult list = RunDigestsum({"-a", "md5,sha3-256", "-a", "shake128", "-l", "1024", "a", "b"});
    // The list holds three lines for a, three for b, then sha1sum's lines for b and a. That makes
    // four lines for a and four for b.
    Write("list", list.out + Peer("sha1sum", {"b", "a"}).out);
    const ProcessResult failed = RunDigestsum({"-j1", "-c", "list"}, faults);
    EXPECT_EQ(failed.status, 1);
    // All four lines for a fail, the last one included, because they share the failing first open.
    // Each failure writes one message, and the warning counts 4.
    EXPECT_EQ(failed.out,
              "a: FAILED open or read\na: FAILED open or read\na: FAILED open or read\nb: OK\nb: OK\nb: OK\nb: OK\n"
              "a: FAILED open or read\n");
    EXPECT_EQ(failed.err, ioError + ioError + ioError + ioError +
                              "digestsum: WARNING: 4 listed files could not be read\n");
}

// A large file whose digests share the threads is read by the library in
// large pieces; the progress line counts each piece as it is read, not the
// whole file at its end. Its reads are slowed so that the run lasts.
TEST_F(Digestsum, InjectedSlowReadsShowTheProgressOfALargeFileSharedByThreads) {
    // "big" is over 20 MiB, so with -j2 its digests share the threads. Each of its reads is slowed
    // by 300 ms.
    Write("big", RandomBytes(20 * 1024 * 1024 + 5));
    ProcessOptions slow;
    slow.environment = {"LD_PRELOAD=" + kFaultInjection, "ASAN_OPTIONS=verify_asan_link_order=0", "FAULT_PATH=big",
                        "FAULT_READ_DELAY_MS=300"};
    const ProcessResult result = RunDigestsum({"--progress", "-j2", "--all", "big"}, slow);
    EXPECT_EQ(result.status, 0);
    // Slowed reads must not change the digests: the output equals an unslowed -j1 run.
    EXPECT_EQ(result.out, RunDigestsum({"-j1", "--all", "big"}).out);
    std::vector<int> shown;
    // Each progress entry reads " MiB (" followed by a percentage. `atoi` starts 6 bytes on, just
    // past those six characters.
    for (std::size_t at = result.err.find(" MiB ("); at != std::string::npos; at = result.err.find(" MiB (", at + 1)) {
        shown.push_back(std::atoi(result.err.c_str() + at + 6));
    }
    // At least one percentage strictly between 0 and 100 shows that progress advanced while the
    // file was being read.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](int percent) { return percent > 0 && percent < 100; }))
        << result.err;
}

// On /dev/full, writes fail with ENOSPC.
TEST_F(Digestsum, StopsAtTheFirstWriteThatFails) {
    Write("a", "abc");
    ProcessOptions full;
    full.stdoutFile = "/dev/full";
    // With one operand or 3000, the expected error is a single line. The run stops at the first
    // write that fails, not at each line.
    const std::vector<std::vector<std::string>> runs = {{"a"}, std::vector<std::string>(3000, "a")};
    for (const auto& args : runs) {
        const ProcessResult result = RunDigestsum(args, full);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "digestsum: write error: " + std::string(std::strerror(ENOSPC)) + "\n");
    }
    Write("list", OpenSslHex("SHA256", "abc") + "  a\n");
    // Check mode's result lines hit the same failing output and end the same way.
    const ProcessResult checked = RunDigestsum({"-c", "list"}, full);
    EXPECT_EQ(checked.status, 1);
    EXPECT_EQ(checked.err, "digestsum: write error: " + std::string(std::strerror(ENOSPC)) + "\n");
}

// Memory that runs out from the n-th allocation of the program on, for each
// n in turn, while it reads its command line, writes --help or --version,
// refuses a request, digests files or checks a list: one line and status 1
// (or, once n is past the allocations the command makes, its usual result),
// never an abort.
TEST_F(Digestsum, InjectedMemoryFailuresEndWithOneLine) {
    // The test is skipped when the build cannot inject memory failures, with `kNoMemoryFaults` as
    // the reason.
    if (!kMemoryFaults) GTEST_SKIP() << kNoMemoryFaults;
    Write("b", RandomBytes(100000));
    Write("c", "c");
    // The list mixes MD5 and SHA256 lines, so one check run uses two units.
    Write("list", OpenSslHex("MD5", ReadAll("b")) + "  b\n" + OpenSslHex("SHA256", "c") + "  c\n");
    // No file "a" is written in this test, so commands naming it end with a missing-file message.
    // The refusals, --help and --version are covered as well.
    const std::vector<std::vector<std::string>> commands = {
        {"-j1", "-a", "md5,sha512", "b", "c"},
        {"-j2", "-a", "md5", "b", "c", "b"},
        {"-j2", "-c", "list"},
        {"--version"},
        {"--help"},
        {"-a", "sha257"},
        {"--quiet"},
        {"-a", "sha3", "--base64", "a"},
        {"-j1", "-a", "md5,sha1", "-a", "shake128", "-l", "64", "--tag", "--base64", "--raw", "a"},
        {"-j1", "-c", "-w", "--ignore-missing", "--strict", "missing list", "another"},
    };
    const std::string exhausted = "digestsum: memory exhausted\n";
    for (const auto& command : commands) {
        // The command's result without faults. A faulted run that matches it means allocation n
        // was never reached.
        const ProcessResult usual = RunDigestsum(command);
        int failures = 0;
        // Allocation n and every one after it fail. The loop ends at the first n the command never
        // reaches, or after 400.
        for (int n = 1; n <= 400; ++n) {
            ProcessOptions faults;
            faults.environment = {"LD_PRELOAD=" + kFaultInjection, "FAULT_ALLOC_FROM=" + std::to_string(n)};
            const ProcessResult result = RunDigestsum(command, faults);
            if (result.status == usual.status && result.out == usual.out && result.err == usual.err) break;
            ++failures;
            // What was written before memory ran out stays: whole lines of
            // the usual output and messages.
            const std::string label = command[0] + " " + command.back() + ", allocation " + std::to_string(n);
            // A run that is cut short must end with status 1 and the memory message as its last
            // line.
            ASSERT_EQ(result.status, 1) << label;
            ASSERT_TRUE(result.err.ends_with(exhausted)) << label << ": " << result.err;
            const std::string before = result.err.substr(0, result.err.size() - exhausted.size());
            // What the run wrote before the message must be a prefix of the usual error output,
            // ending at a line break.
            EXPECT_TRUE(usual.err.starts_with(before) && (before.empty() || before.back() == '\n')) << label << ": " << result.err;
            EXPECT_TRUE(usual.out.starts_with(result.out) && (result.out.empty() || result.out.back() == '\n'))
                << label << ": " << result.out;
        }
        // At least one n must have failed, which shows the injection reached this command.
        EXPECT_GT(failures, 0) << command[0];
    }
}

// Output interrupted part-way (Ctrl-C as the program reaches a file, by the
// preloaded library) holds whole lines only, a valid list, whatever was
// written before; standard output taking a few bytes at a time still gets
// every line.
TEST_F(Digestsum, InjectedInterruptionsLeaveWholeLines) {
    std::vector<std::string> names;
    // 1000 files, f1000 to f1999, with sizes of i % 50. "stop" comes last and raises SIGINT when
    // it is opened.
    for (int i = 0; i < 1000; ++i) names.push_back(Write(Numbered("f", 1000 + i), RandomBytes(i % 50)));
    Write("stop", "stop");
    std::vector<std::string> args{"-j1", "-a", "sha512"};
    args.insert(args.end(), names.begin(), names.end());
    args.push_back("stop");
    ProcessOptions interrupted;
    interrupted.environment = {"LD_PRELOAD=" + kFaultInjection, "ASAN_OPTIONS=verify_asan_link_order=0",
                               "FAULT_PATH=stop", "FAULT_OPEN_SIGNAL=2"};
    const ProcessResult listing = RunDigestsum(args, interrupted);
    // A run ended by SIGINT exits with 128 plus the signal number.
    EXPECT_EQ(listing.status, 128 + SIGINT);
    ASSERT_FALSE(listing.out.empty());
    EXPECT_EQ(listing.out.back(), '\n');
    Write("listed", listing.out);
    // sha512sum --strict must accept the cut-short output, so every line written is whole and
    // correct.
    const ProcessResult checked = Peer("sha512sum", {"--strict", "--quiet", "-c", "listed"});
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_EQ(checked.err, "");
    // Check mode's results, ten lines for each file.
    std::string list, expected;
    // The check list has ten MD5 lines per file, then one for "stop", where the interruption
    // comes.
    for (const std::string& name : names) {
        for (int i = 0; i < 10; ++i) list += OpenSslHex("MD5", ReadAll(name)) + "  " + name + "\n";
        for (int i = 0; i < 10; ++i) expected += name + ": OK\n";
    }
    list += OpenSslHex("MD5", "stop") + "  stop\n";
    Write("list", list);
    const ProcessResult results = RunDigestsum({"-j1", "-c", "list"}, interrupted);
    EXPECT_EQ(results.status, 128 + SIGINT);
    ASSERT_FALSE(results.out.empty());
    EXPECT_EQ(results.out.back(), '\n');
    // `compare` returning 0 means the results written form a prefix of the expected ones.
    EXPECT_EQ(expected.compare(0, results.out.size(), results.out), 0) << results.out.substr(results.out.size() - 30);
    // Short writes.
    ProcessOptions trickle;
    // Standard output takes only a few bytes per write, so the program must write the rest of each
    // line itself.
    trickle.environment = {"LD_PRELOAD=" + kFaultInjection, "ASAN_OPTIONS=verify_asan_link_order=0",
                           "FAULT_WRITE_MOST=7"};
    // "stop" is dropped, so the short-writes run goes to its end and must equal a plain run.
    args.pop_back();
    ExpectSame(RunDigestsum(args, trickle), RunDigestsum(args), "short writes");
}

// A reader that goes away ends the run quietly by SIGPIPE, as coreutils'
// tools end (`digestsum -r tree | head -1`); with SIGPIPE ignored, the
// failed write is reported as any other, with status 1.
TEST_F(Digestsum, AReaderThatGoesAwayEndsTheRunQuietly) {
    ::mkdir("tree", 0755);
    for (int i = 0; i < 2000; ++i) Write(Numbered("tree/f", 1000 + i), Numbered("", i));
    ProcessOptions broken;
    // With the reader gone, the run ends by SIGPIPE, writing nothing to standard error.
    broken.stdoutBrokenPipe = true;
    ExpectSame(RunDigestsum({"-r", "tree"}, broken), {"", "", 128 + SIGPIPE}, "broken pipe");
    std::string command;
    // Each word of the command is single-quoted for the shell.
    for (const std::string& word : ProgramCommand({kProgram, "--all", "-r", "tree"})) command += "'" + word + "' ";
    const ProcessResult head =
        RunProcess({"/bin/bash", "-c", command + "2>err | head -1; echo ${PIPESTATUS[0]} >status; cat err status >&2"});
    // The first line is the BSD line of the first digest for tree/f1000, the first file in byte
    // order.
    EXPECT_EQ(head.out, "MD5 (tree/f1000) = " + OpenSslHex("MD5", "0") + "\n");
    EXPECT_EQ(head.err, std::to_string(128 + SIGPIPE) + "\n");
    const ProcessResult ignored = RunProcess(
        {"/bin/bash", "-c", "trap '' PIPE; " + command + "2>err | head -1; echo ${PIPESTATUS[0]} >status; cat err status >&2"});
    EXPECT_EQ(ignored.out, head.out);
    EXPECT_EQ(ignored.err, "digestsum: write error: " + std::string(std::strerror(EPIPE)) + "\n1\n");
}

// --raw: the digest's bytes alone, of one input.
TEST_F(Digestsum, WritesTheRawDigestOfOneInput) {
    Write("a", "abc");
    // Each pair of hex digits becomes one byte, read in base 16.
    const auto bytes = [](const std::string& hex) {
        std::string raw;
        for (std::size_t i = 0; i < hex.size(); i += 2) raw += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        return raw;
    };
    // Every case is given this input, but only the last one, with no operand, reads it.
    ProcessOptions input;
    input.input = "from standard input";
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--raw", "a"}, bytes(OpenSslHex("SHA256", "abc"))},
        {{"-a", "md5", "--raw", "--tag", "--base64", "a"}, bytes(OpenSslHex("MD5", "abc"))},
        {{"-a", "shake128", "-l", "64", "--raw", "a"}, bytes(OpenSslXofHex("SHAKE128", "abc", 8))},
        {{"-a", "sha3", "-l", "384", "--raw"}, bytes(OpenSslHex("SHA3-384", input.input))},
    };
    // Each case's label is its second argument.
    for (const auto& c : cases) ExpectSame(RunDigestsum(c.args, input), {c.out, "", 0}, c.args[1]);
    // A missing input yields only its message, with nothing on standard output.
    ExpectSame(RunDigestsum({"--raw", "missing"}), {"", "digestsum: missing: No such file or directory\n", 1}, "missing");
}

// Each refused request writes nothing to standard output, gives status 1 and writes exactly the
// expected reason.
TEST(DigestsumOptions, RefuseBadRequestsWithTheReasonAndStatusOne) {
    const std::string tryHelp = "Try 'digestsum --help' for more information.\n";
    std::string valid = "Valid arguments are:\n";
    // The valid names are every catalogue name in catalogue order, followed by "sha2" and "sha3".
    for (const digest::TDigestInfo& row : digest::DigestCatalogue()) valid += "  - '" + std::string(row.Name) + "'\n";
    valid += "  - 'sha2'\n  - 'sha3'\n";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"-a", "sha257"}, "digestsum: invalid argument 'sha257' for '--algorithm'\n" + valid + tryHelp},
        {{"-a", "md5,,sha1"}, "digestsum: invalid argument '' for '--algorithm'\n" + valid + tryHelp},
        {{"-a", "shake128", "-l", "7"}, "digestsum: invalid length: '7'\ndigestsum: length is not a multiple of 8\n"},
        {{"-a", "shake128", "-l", "abc"},
         "digestsum: invalid length: 'abc'\ndigestsum: length is not a positive number\n"},
        {{"-a", "keccak", "-l", "65544"},
         "digestsum: invalid length: '65544'\ndigestsum: maximum digest length is 65536 bits\n"},
        {{"-a", "sha2", "-l", "160"},
         "digestsum: invalid length: '160'\ndigestsum: the lengths of sha2 are 224, 256, 384 or 512\n"},
        {{"-a", "sha3"}, "digestsum: --algorithm=sha3 requires --length 224, 256, 384 or 512\n" + tryHelp},
        {{"-a", "sha256", "-l", "256"},
         "digestsum: --length is only supported with --algorithm=keccak, shake128, shake256, blake2b, blake2s, "
         "blake3, sha2 or sha3\n" +
             tryHelp},
        {{"-a", "crc", "-l", "32"},
         "digestsum: --length is only supported with --algorithm=keccak, shake128, shake256, blake2b, blake2s, "
         "blake3, sha2 or sha3\n" +
             tryHelp},
        // As b2sum and cksum word it (in the C locale's quotes).
        {{"-a", "blake2b", "-l", "1024"},
         "digestsum: invalid length: '1024'\ndigestsum: maximum digest length for 'BLAKE2b' is 512 bits\n"},
        {{"-a", "blake3,blake2b", "-l", "520"},
         "digestsum: invalid length: '520'\ndigestsum: maximum digest length for 'BLAKE2b' is 512 bits\n"},
        {{"-a", "blake2s", "-l", "264"},
         "digestsum: invalid length: '264'\ndigestsum: maximum digest length for 'BLAKE2s' is 256 bits\n"},
        {{"-a", "blake2b", "-l", "12"}, "digestsum: invalid length: '12'\ndigestsum: length is not a multiple of 8\n"},
        // cksum's refusal, its list of checksums from the catalogue (cksum
        // 9.1 names "{bsd,sysv,crc}": it has no crc32b).
        {{"-c", "-a", "crc"}, "digestsum: --check is not supported with --algorithm={bsd,sysv,crc,crc32b}\n"},
        {{"-a", "bsd", "-c", "list"}, "digestsum: --check is not supported with --algorithm={bsd,sysv,crc,crc32b}\n"},
        {{"-c", "-a", "md5,sysv"}, "digestsum: --check is not supported with --algorithm={bsd,sysv,crc,crc32b}\n"},
        {{"-c", "-a", "crc32b", "-w"}, "digestsum: --check is not supported with --algorithm={bsd,sysv,crc,crc32b}\n"},
        {{"-a", "md5", "-a", "sha1", "--untagged"}, "digestsum: the --untagged option needs a single algorithm\n" + tryHelp},
        {{"--all", "-a", "md5"}, "digestsum: the --all and --algorithm options are mutually exclusive\n" + tryHelp},
        {{"-c", "--tag"}, "digestsum: the --tag option is meaningless when verifying checksums\n" + tryHelp},
        {{"-c", "-b"}, "digestsum: the --binary and --text options are meaningless when verifying checksums\n" + tryHelp},
        {{"-c", "-z"}, "digestsum: the --zero option is not supported when verifying checksums\n" + tryHelp},
        {{"-c", "--raw"}, "digestsum: the --raw option is not supported when verifying checksums\n" + tryHelp},
        {{"--raw", "a", "b"}, "digestsum: the --raw option is not supported with multiple files\n"},
        {{"--raw", "-r", "."}, "digestsum: the --raw option is not supported with multiple files\n"},
        {{"--raw", "-a", "md5,sha1"}, "digestsum: the --raw option needs a single algorithm\n" + tryHelp},
        {{"--quiet"}, "digestsum: the --quiet option is meaningful only when verifying checksums\n" + tryHelp},
        {{"--tag", "-t"}, "digestsum: --tag does not support --text mode\n" + tryHelp},
        {{"-a", "keccak", "-l", "256", "--tag"},
         "digestsum: the tag of keccak at 256 bits would name keccak-256; use --untagged\n" + tryHelp},
        {{"-j", "0"}, "digestsum: invalid number of threads: '0'\n" + tryHelp},
        {{"--frobnicate"}, "digestsum: unrecognized option '--frobnicate'\n" + tryHelp},
    };
    for (const auto& c : cases) {
        const ProcessResult result = RunDigestsum(c.args);
        // `1 % c.args.size()` is 0 for a one-word case, so the label repeats args[0] instead of
        // reading past the end.
        EXPECT_EQ(result.status, 1) << c.args[0] << " " << c.args[1 % c.args.size()];
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
    }
    const ProcessResult help = RunDigestsum({"--help"});
    EXPECT_EQ(help.status, 0);
    // `rfind(prefix, 0) == 0` holds only when the text starts with the prefix.
    EXPECT_EQ(help.out.rfind("Usage: digestsum [OPTION]... [FILE]...\n", 0), 0u);
    EXPECT_EQ(RunDigestsum({"--version"}).out.rfind("digestsum 1.0\n", 0), 0u);
}

// The program's logic run in-process over the caller's streams, twice in one
// process (the option scanner starts afresh each time).
TEST_F(Digestsum, RunsInProcessOverTheGivenStreams) {
    // Two runs in one process must give identical results, so no state left from the first run may
    // change the second.
    Write("a", "abc");
    for (int run = 0; run < 2; ++run) {
        const InProcessResult result =
            RunInProcess(digestsum::run_digestsum, {"digestsum", "-j1", "-a", "md5,sha1", "a", "missing"});
        EXPECT_EQ(result.status, 1);
        // With two algorithms, the lines are in BSD form, md5 before sha1. The missing file adds
        // its message and sets status 1.
        EXPECT_EQ(result.out, "MD5 (a) = " + OpenSslHex("MD5", "abc") + "\nSHA1 (a) = " + OpenSslHex("SHA1", "abc") + "\n");
        EXPECT_EQ(result.err, "digestsum: missing: No such file or directory\n");
    }
}

// Lists that verify nothing: every file missing under --ignore-missing, no
// proper line at all, an empty list; as sha256sum reports them.
TEST_F(Digestsum, ReportsListsThatVerifyNothingAsThePeer) {
    // "all-missing" names only a file that does not exist. "improper" has no checksum line, and
    // "empty" has no bytes.
    Write("all-missing", OpenSslHex("SHA256", "abc") + "  gone\n");
    Write("improper", "not a line\n\n# comment\n");
    Write("empty", "");
    for (const std::string list : {"all-missing", "improper", "empty"}) {
        for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{
                 {}, {"--ignore-missing"}, {"--ignore-missing", "--status"}, {"--ignore-missing", "--quiet"}, {"-w"}}) {
            // The peer gets the options and the list. We get the same with "-a sha256" put in
            // front.
            std::vector<std::string> args = options;
            args.insert(args.end(), {"-c", list});
            const ProcessResult peer = Peer("sha256sum", args);
            args.insert(args.begin(), {"-a", "sha256"});
            ExpectSame(RunDigestsum(args), {peer.out, AsOurs(peer.err, "sha256sum"), peer.status}, list);
        }
    }
}
