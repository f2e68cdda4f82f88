// digestsum's digests beyond the nineteen (SM3, BLAKE2b, BLAKE2s, BLAKE3)
// and its checksums (crc, crc32b, crc32c, sysv, bsd) end to end against the
// programs that print them: b2sum, b3sum, cksum and sum of coreutils 9.1 as
// installed, rhash, `openssl dgst`, and Python's hashlib and zlib where no
// program prints a length or a checksum (BLAKE2s at other lengths, crc32b).
// Standard output, standard error and exit status are compared byte for
// byte, with one thread and with four, over files of sizes around every
// block and chunk, many small files (the vector lanes) and one large file
// (BLAKE3's tree over threads). Lists each peer writes are checked by
// digestsum -c, and ours by the peers that check.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/digestsum_run.h"
#include "support/files_fixture.h"
#include "support/oracle.h"
#include "support/process.h"

using namespace testing_support;

namespace {

// Names the peers that escape as coreutils does must carry through: a
// space, a backslash, a newline, a leading dash, parentheses and an equals
// sign as in a BSD line.
const std::vector<std::string> kAwkwardNames = {"with space", "back\\slash", "new\nline", "-dash", "x (1) = y",
                                                "both\\and\nnewline"};
// Names every peer writes as they are.
const std::vector<std::string> kPlainNames = {"plain", "with space", "x (1) = y"};

// Sizes around the blocks (64 bytes of BLAKE2s, BLAKE3 and SM3, 128 of
// BLAKE2b), BLAKE3's chunk (1024) and a batch of 16 chunks, sum's blocks
// (512 and 1024), and more than one read piece.
const std::size_t kSizes[] = {0,    1,    3,    63,   64,    65,    127,   128,   129,   511,
                              512,  513,  1023, 1024, 1025,  2048,  16383, 16384, 16385, 262147};

// The program is on the path (env says 127 when it is not).
bool Installed(const std::string& tool) { return Peer(tool, {"--version"}).status != 127; }

// Python's lines for the files `names`: `line` a Python expression of the
// file's bytes `d` and its name `n` (bytes) giving the line's bytes.
ProcessResult PythonLines(const std::string& line, const std::vector<std::string>& names,
                          const std::string& imports = "base64, hashlib, zlib") {
    std::vector<std::string> args{"-c", "import os, sys, " + imports +
                                            "\n"
                                            "for name in sys.argv[1:]:\n"
                                            "    n = os.fsencode(name)\n"
                                            "    d = open(n, 'rb').read()\n"
                                            "    sys.stdout.buffer.write(" +
                                            line + ")\n"};
    args.insert(args.end(), names.begin(), names.end());
    return Peer("python3", args);
}

std::vector<std::string> With(std::vector<std::string> words, const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// A program and its arguments.
struct Command {
    std::vector<std::string> words;
    ProcessResult Run(const std::vector<std::string>& operands, const std::string& input = "") const {
        return Peer(words[0], With({words.begin() + 1, words.end()}, operands), input);
    }
};

class DigestsumPeers : public FilesInTempDir {
protected:
    // The files of every test: awkward names, the sizes and many small
    // files; each of random bytes.
    void SetUp() override {
        for (std::size_t i = 0; i < kAwkwardNames.size(); ++i) Write(kAwkwardNames[i], RandomBytes(i * 300 + 5));
        Write("plain", RandomBytes(777));
        for (const std::size_t size : kSizes) sized_.push_back(Write(Numbered("s", static_cast<int>(size)), RandomBytes(size)));
        for (int i = 0; i < 300; ++i) many_.push_back(Write(Numbered("m", i), RandomBytes(RandomBelow(3000))));
    }

    // The operands of a peer: the awkward names or the plain ones, then the
    // sizes and the many.
    std::vector<std::string> Operands(bool awkward) const {
        std::vector<std::string> operands = awkward ? kAwkwardNames : kPlainNames;
        operands.insert(operands.end(), sized_.begin(), sized_.end());
        operands.insert(operands.end(), many_.begin(), many_.end());
        return operands;
    }

    // Ours with one thread and with four against `expected`.
    void ExpectOurs(const std::vector<std::string>& ours, const std::vector<std::string>& operands,
                    const ProcessResult& expected, const std::string& label) {
        for (const std::string threads : {"-j1", "-j4"}) {
            ExpectSame(RunDigestsum(With(With({threads}, ours), operands)), expected, label + " " + threads);
        }
    }

    std::vector<std::string> sized_, many_;
};

}  // namespace

TEST_F(DigestsumPeers, WritesTheLinesOfThePeers) {
    const struct {
        std::vector<std::string> ours;
        Command peer;
        bool awkward;  // the peer escapes names as coreutils does, or writes them raw as cksum writes checksums
    } cases[] = {
        {{"-a", "blake2b"}, {{"b2sum"}}, true},
        {{"-a", "blake2b", "--tag"}, {{"b2sum", "--tag"}}, true},
        {{"-a", "blake2b", "-l", "256"}, {{"b2sum", "-l", "256"}}, true},
        {{"-a", "blake2b", "-l", "8", "--tag"}, {{"b2sum", "-l", "8", "--tag"}}, true},
        {{"-a", "blake2b", "-l", "504", "-b"}, {{"b2sum", "-l", "504", "-b"}}, true},
        {{"-a", "blake2b", "-z"}, {{"b2sum", "-z"}}, true},
        {{"-a", "blake2b", "--tag", "-z"}, {{"b2sum", "--tag", "-z"}}, true},
        {{"-a", "blake2b", "--tag"}, {{"cksum", "-a", "blake2b"}}, true},
        {{"-a", "blake2b", "--tag", "-l", "128"}, {{"cksum", "-a", "blake2b", "-l", "128"}}, true},
        {{"-a", "blake2b", "-l", "384"}, {{"cksum", "-a", "blake2b", "-l", "384", "--untagged"}}, true},
        {{"-a", "blake2b", "-b"}, {{"openssl", "dgst", "-r", "-blake2b512"}}, false},
        {{"-a", "blake2s", "-b"}, {{"openssl", "dgst", "-r", "-blake2s256"}}, false},
        {{"-a", "blake2s", "--tag"}, {{"rhash", "--bsd", "--blake2s"}}, false},
        {{"-a", "blake3"}, {{"b3sum"}}, true},
        {{"-a", "blake3", "-l", "128"}, {{"b3sum", "-l", "16"}}, true},
        {{"-a", "blake3", "-l", "8"}, {{"b3sum", "-l", "1"}}, true},
        {{"-a", "blake3", "-l", "2056"}, {{"b3sum", "-l", "257"}}, true},
        {{"-a", "sm3", "--tag"}, {{"cksum", "-a", "sm3"}}, true},
        {{"-a", "sm3"}, {{"cksum", "-a", "sm3", "--untagged"}}, true},
        {{"-a", "sm3", "-b"}, {{"openssl", "dgst", "-r", "-sm3"}}, false},
        {{"-a", "crc"}, {{"cksum"}}, true},
        {{"-a", "crc", "--tag"}, {{"cksum", "--tag"}}, true},
        {{"-a", "crc", "--untagged", "-b"}, {{"cksum", "--untagged"}}, true},
        {{"-a", "crc", "-z"}, {{"cksum", "-z"}}, true},
        {{"-a", "crc", "--base64"}, {{"cksum"}}, true},
        {{"-a", "sysv"}, {{"cksum", "-a", "sysv"}}, true},
        {{"-a", "sysv", "--tag"}, {{"sum", "-s"}}, true},
        {{"-a", "sysv", "-z"}, {{"cksum", "-a", "sysv", "-z"}}, true},
        {{"-a", "bsd"}, {{"cksum", "-a", "bsd"}}, true},
        {{"-a", "bsd"}, {{"sum", "-r"}}, true},
        {{"-a", "bsd", "-z"}, {{"cksum", "-a", "bsd", "-z"}}, true},
        {{"-a", "crc32c"}, {{"rhash", "--crc32c"}}, false},
        {{"-a", "crc32c", "--tag"}, {{"rhash", "--bsd", "--crc32c"}}, false},
    };
    for (const auto& c : cases) {
        if (!Installed(c.peer.words[0])) {
            ADD_FAILURE() << c.peer.words[0] << " is not installed";
            continue;
        }
        // coreutils takes "--" before the names; openssl and rhash have no
        // name that starts with a dash here.
        std::vector<std::string> operands = Operands(c.awkward);
        if (c.awkward) operands.insert(operands.begin(), "--");
        std::string label;
        for (const std::string& word : c.peer.words) label += word + " ";
        ExpectOurs(c.ours, operands, c.peer.Run(operands), label);
    }
}

// The lengths and checksums no program prints, from Python: BLAKE2s at
// lengths other than 256 bits (hashlib), crc32b (zlib.crc32) in cksum's
// form of crc, names written as they are.
TEST_F(DigestsumPeers, WritesTheValuesOfPython) {
    const struct {
        std::vector<std::string> ours;
        std::string line;
        bool awkward;
    } cases[] = {
        {{"-a", "blake2s", "-l", "8"}, "hashlib.blake2s(d, digest_size=1).hexdigest().encode() + b'  ' + n + b'\\n'", false},
        {{"-a", "blake2s", "-l", "128"}, "hashlib.blake2s(d, digest_size=16).hexdigest().encode() + b'  ' + n + b'\\n'",
         false},
        {{"-a", "blake2s", "-l", "248", "--tag"},
         "b'BLAKE2s-248 (' + n + b') = ' + hashlib.blake2s(d, digest_size=31).hexdigest().encode() + b'\\n'", false},
        {{"-a", "blake2s"}, "hashlib.blake2s(d).hexdigest().encode() + b'  ' + n + b'\\n'", false},
        {{"-a", "blake2b", "-l", "160"}, "hashlib.blake2b(d, digest_size=20).hexdigest().encode() + b'  ' + n + b'\\n'",
         false},
        {{"-a", "blake2b", "--base64"}, "base64.b64encode(hashlib.blake2b(d).digest()) + b'  ' + n + b'\\n'", false},
        {{"-a", "blake2s", "-l", "80", "--base64", "--tag"},
         "b'BLAKE2s-80 (' + n + b') = ' + base64.b64encode(hashlib.blake2s(d, digest_size=10).digest()) + b'\\n'",
         false},
        {{"-a", "crc32b"}, "b'%d %d %s\\n' % (zlib.crc32(d), len(d), n)", true},
        // --base64 is about digests: a checksum keeps its tool's text.
        {{"-a", "crc32b", "--base64"}, "b'%d %d %s\\n' % (zlib.crc32(d), len(d), n)", true},
        {{"-a", "crc32b", "--tag"}, "b'%d %d %s\\n' % (zlib.crc32(d), len(d), n)", true},
        {{"-a", "crc32b", "-z"}, "b'%d %d %s\\0' % (zlib.crc32(d), len(d), n)", true},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> operands = Operands(c.awkward);
        ExpectOurs(c.ours, With({"--"}, operands), PythonLines(c.line, operands), c.line);
    }
}

// Standard input read for want of a file: cksum and sum then name none; by
// "-" it is named "-" as any file is.
TEST_F(DigestsumPeers, NameStandardInputAsThePeers) {
    const std::string input = RandomBytes(3000);
    const struct {
        std::vector<std::string> ours;
        Command peer;
    } cases[] = {
        {{"-a", "crc"}, {{"cksum"}}},
        {{"-a", "crc", "-"}, {{"cksum", "-"}}},
        {{"-a", "crc", "-", "plain", "-"}, {{"cksum", "-", "plain", "-"}}},
        {{"-a", "crc", "-z"}, {{"cksum", "-z"}}},
        {{"-a", "sysv"}, {{"sum", "-s"}}},
        {{"-a", "sysv", "-"}, {{"sum", "-s", "-"}}},
        {{"-a", "bsd"}, {{"sum", "-r"}}},
        {{"-a", "bsd"}, {{"cksum", "-a", "bsd"}}},
        {{"-a", "bsd", "plain", "-"}, {{"sum", "-r", "plain", "-"}}},
        {{"-a", "blake2b"}, {{"b2sum"}}},
        {{"-a", "blake2b", "-l", "256", "--tag"}, {{"b2sum", "-l", "256", "--tag"}}},
        {{"-a", "blake3"}, {{"b3sum"}}},
        {{"-a", "sm3", "--tag"}, {{"cksum", "-a", "sm3"}}},
        {{"-a", "sm3", "--tag", "-"}, {{"cksum", "-a", "sm3", "-"}}},
    };
    ProcessOptions options;
    options.input = input;
    for (const auto& c : cases) {
        std::string label;
        for (const std::string& word : c.peer.words) label += word + " ";
        const ProcessResult expected = c.peer.Run({}, input);
        for (const std::string threads : {"-j1", "-j4"}) {
            ExpectSame(RunDigestsum(With({threads}, c.ours), options), expected, label + threads);
        }
    }
}

// Several digests and checksums of every file in one read, in the order
// asked: each file's lines are the peers' lines of that file, in turn.
TEST_F(DigestsumPeers, SeveralOfEachFileInOneRead) {
    const std::vector<std::string> operands = Operands(false);
    const struct {
        Command peer;
        std::string tag;  // the tag that makes its untagged lines BSD lines, or none
    } peers[] = {
        {{{"cksum"}}, ""},
        {{{"b3sum", "-l", "5"}}, "BLAKE3-40"},
        {{{"cksum", "-a", "sm3"}}, ""},
        {{{"rhash", "--bsd", "--crc32c"}}, ""},
        {{{"sum", "-s"}}, ""},
        {{{"b2sum", "--tag", "-l", "40"}}, ""},
        {{{"cksum", "-a", "md5"}}, ""},
    };
    std::vector<std::vector<std::string>> lines;
    for (const auto& p : peers) {
        const ProcessResult result = p.peer.Run(operands);
        ASSERT_EQ(result.status, 0) << p.peer.words[0];
        std::vector<std::string> split;
        for (std::size_t at = 0; at < result.out.size();) {
            const std::size_t end = result.out.find('\n', at);
            std::string line = result.out.substr(at, end - at);
            at = end + 1;
            if (!p.tag.empty()) {
                const std::size_t blanks = line.find("  ");
                line = p.tag + " (" + line.substr(blanks + 2) + ") = " + line.substr(0, blanks);
            }
            split.push_back(line + "\n");
        }
        ASSERT_EQ(split.size(), operands.size()) << p.peer.words[0];
        lines.push_back(split);
    }
    std::string expected;
    for (std::size_t f = 0; f < operands.size(); ++f) {
        for (const std::vector<std::string>& peer : lines) expected += peer[f];
    }
    ExpectOurs({"-a", "crc,blake3,sm3,crc32c,sysv", "-a", "blake2b,md5", "-l", "40"}, operands, {expected, "", 0},
               "crc,blake3,sm3,crc32c,sysv,blake2b,md5");
}

// One large file: BLAKE3's tree shared by the threads, the other digests in
// pieces, every peer on it.
TEST_F(DigestsumPeers, ALargeFileMatchesThePeers) {
    Write("large", RandomBytes(20 * 1024 * 1024 + 5));
    const struct {
        std::vector<std::string> ours;
        Command peer;
    } cases[] = {
        {{"-a", "blake3"}, {{"b3sum"}}},
        {{"-a", "blake3", "-l", "1024"}, {{"b3sum", "-l", "128"}}},
        {{"-a", "blake2b"}, {{"b2sum"}}},
        {{"-a", "blake2s", "-b"}, {{"openssl", "dgst", "-r", "-blake2s256"}}},
        {{"-a", "sm3", "--tag"}, {{"cksum", "-a", "sm3"}}},
        {{"-a", "crc"}, {{"cksum"}}},
        {{"-a", "sysv"}, {{"sum", "-s"}}},
        {{"-a", "bsd"}, {{"sum", "-r"}}},
        {{"-a", "crc32c"}, {{"rhash", "--crc32c"}}},
    };
    for (const auto& c : cases) ExpectOurs(c.ours, {"large"}, c.peer.Run({"large"}), c.peer.words[0]);
    ExpectOurs({"-a", "crc32b"}, {"large"}, PythonLines("b'%d %d %s\\n' % (zlib.crc32(d), len(d), n)", {"large"}),
               "crc32b");
}

namespace {

// What md5sum -c writes for a list of `each` lines for each of `names`,
// every file fine but the first, which changed.
ProcessResult FirstFailed(const std::vector<std::string>& names, std::size_t each) {
    std::string out;
    for (const std::string& name : names) {
        for (std::size_t i = 0; i < each; ++i) {
            if (name.find('\n') != std::string::npos) {
                out.append(1, '\\').append(Replaced(Replaced(name, "\\", "\\\\"), "\n", "\\n"));
            } else {
                out += name;
            }
            out += name == names[0] ? ": FAILED\n" : ": OK\n";
        }
    }
    const std::string count = each == 1 ? "1 computed checksum" : std::to_string(each) + " computed checksums";
    return {out, "digestsum: WARNING: " + count + " did NOT match\n", 1};
}

}  // namespace

// Lists the peers write, one file changed after: digestsum -c reports as
// the peer's own -c does where the peer checks (b2sum, cksum), else as
// md5sum -c would (b3sum's messages escape other names, rhash and openssl
// do not check).
TEST_F(DigestsumPeers, ChecksTheListsOfThePeers) {
    const struct {
        Command writer;
        std::vector<std::string> ours;  // our options before -c
        bool awkward;
        std::vector<std::string> checker;  // the peer's check, or none
    } cases[] = {
        {{{"b2sum"}}, {"-a", "blake2b"}, true, {"b2sum", "-c"}},
        {{{"b2sum", "-l", "256"}}, {"-a", "blake2b"}, true, {"b2sum", "-c"}},
        {{{"b2sum", "-l", "256"}}, {"-a", "blake2b", "-l", "256"}, true, {"b2sum", "-l", "256", "-c"}},
        {{{"b2sum", "--tag"}}, {}, true, {"b2sum", "-c"}},
        {{{"b2sum", "--tag", "-l", "256"}}, {}, true, {"b2sum", "-c"}},
        {{{"b2sum", "--tag", "-l", "8"}}, {"-a", "blake2b"}, true, {"b2sum", "-c"}},
        {{{"cksum", "-a", "blake2b"}}, {}, true, {"cksum", "-c"}},
        {{{"cksum", "-a", "blake2b", "-l", "384"}}, {"-a", "blake2b"}, true, {"cksum", "-a", "blake2b", "-c"}},
        {{{"cksum", "-a", "blake2b", "-l", "384", "--untagged"}}, {"-a", "blake2b"}, true, {"cksum", "-a", "blake2b", "-c"}},
        {{{"cksum", "-a", "sm3"}}, {}, true, {"cksum", "-c"}},
        {{{"cksum", "-a", "sm3"}}, {"-a", "sm3"}, true, {"cksum", "-a", "sm3", "-c"}},
        {{{"cksum", "-a", "sm3", "--untagged"}}, {"-a", "sm3"}, true, {"cksum", "-a", "sm3", "-c"}},
        {{{"b3sum"}}, {"-a", "blake3"}, true, {}},
        {{{"b3sum", "-l", "20"}}, {"-a", "blake3"}, true, {}},
        {{{"b3sum", "-l", "20"}}, {"-a", "blake3", "-l", "160"}, true, {}},
        {{{"openssl", "dgst", "-blake2b512"}}, {}, false, {}},
        {{{"openssl", "dgst", "-blake2s256"}}, {}, false, {}},
        {{{"openssl", "dgst", "-sm3"}}, {}, false, {}},
        {{{"openssl", "dgst", "-sm3"}}, {"-a", "sm3"}, false, {}},
        {{{"rhash", "--bsd", "--crc32"}}, {}, false, {}},
        {{{"rhash", "--bsd", "--crc32c"}}, {}, false, {}},
        {{{"rhash", "--bsd", "--crc32c", "--crc32", "--blake2s", "--blake2b", "--sha256"}}, {}, false, {}},
        {{{"rhash", "--crc32c"}}, {"-a", "crc32c"}, false, {}},
    };
    for (const auto& c : cases) {
        std::string label;
        for (const std::string& word : c.writer.words) label += word + " ";
        // The names, then a few of each size; the first changed after.
        std::vector<std::string> names = c.awkward ? kAwkwardNames : kPlainNames;
        names.insert(names.end(), sized_.begin(), sized_.end());
        const ProcessResult list = c.writer.Run(c.awkward ? With({"--"}, names) : names);
        ASSERT_EQ(list.status, 0) << label << list.err;
        Write("list", list.out);
        const std::string kept = ReadAll(names[0]);
        Write(names[0], kept + "changed");
        ProcessResult expected;
        if (!c.checker.empty()) {
            const ProcessResult peer = Command{c.checker}.Run({"list"});
            expected = {peer.out, AsOurs(peer.err, c.checker[0]), peer.status};
        } else {
            // rhash writes a line per digest, a file's lines together.
            const auto lines = static_cast<std::size_t>(std::count(list.out.begin(), list.out.end(), '\n'));
            expected = FirstFailed(names, lines / names.size());
        }
        EXPECT_EQ(expected.status, 1) << label << expected.out;
        for (const std::string threads : {"-j1", "-j4"}) {
            ExpectSame(RunDigestsum(With(With({threads}, c.ours), {"-c", "list"})), expected, label + threads);
        }
        Write(names[0], kept);
    }
}

// Our lists checked by the peers that check: every file OK.
TEST_F(DigestsumPeers, ListsAreCheckedByThePeers) {
    const struct {
        std::vector<std::string> ours;
        std::vector<std::string> checker;
    } cases[] = {
        {{"-a", "blake2b"}, {"b2sum", "-c"}},
        {{"-a", "blake2b", "-l", "256", "-b"}, {"b2sum", "-c"}},
        {{"-a", "blake2b", "-l", "200", "--tag"}, {"b2sum", "-c"}},
        {{"-a", "blake2b", "--tag"}, {"cksum", "-c"}},
        {{"-a", "blake2b", "--tag", "-l", "256"}, {"cksum", "-c"}},
        {{"-a", "blake2b", "-l", "128"}, {"cksum", "-a", "blake2b", "-c"}},
        {{"-a", "sm3", "--tag"}, {"cksum", "-c"}},
        {{"-a", "sm3"}, {"cksum", "-a", "sm3", "-c"}},
        {{"-a", "blake3"}, {"b3sum", "--check"}},
    };
    std::vector<std::string> names = kAwkwardNames;
    names.insert(names.end(), sized_.begin(), sized_.end());
    for (const auto& c : cases) {
        std::string label;
        for (const std::string& word : c.ours) label += word + " ";
        const ProcessResult list = RunDigestsum(With(With(c.ours, {"--"}), names));
        ASSERT_EQ(list.status, 0) << label << list.err;
        Write("list", list.out);
        const ProcessResult checked = Command{c.checker}.Run({"list"});
        EXPECT_EQ(checked.status, 0) << label << checked.out << checked.err;
        EXPECT_EQ(checked.err, "") << label;
        // b3sum escapes a name with a backslash in its results too.
        std::string expected;
        for (const std::string& name : names) {
            const bool escaped = name.find('\n') != std::string::npos ||
                                 (c.checker[0] == "b3sum" && name.find('\\') != std::string::npos);
            if (escaped) expected.append(1, '\\').append(Replaced(Replaced(name, "\\", "\\\\"), "\n", "\\n"));
            else expected += name;
            expected += ": OK\n";
        }
        EXPECT_EQ(checked.out, expected) << label;
    }
}

// --raw: a digest's bytes alone; a checksum's value alone, most significant
// byte first, 4 bytes of a CRC and 2 of a sum (as current cksum --raw
// writes them; 9.1 has no --raw).
TEST_F(DigestsumPeers, WritesTheRawValueOfOneInput) {
    // The hexadecimal digits of a peer's line, as bytes.
    const auto bytes = [](const std::string& line) {
        const std::string hex = line.substr(0, line.find(' '));
        std::string raw;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
            raw += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        }
        return raw;
    };
    // The first word of a peer's line, a decimal value, as `width` bytes.
    const auto value = [](const std::string& line, int width) {
        const unsigned long number = std::stoul(line.substr(0, line.find(' ')));
        std::string raw;
        for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) raw += static_cast<char>(number >> shift & 0xFF);
        return raw;
    };
    const struct {
        std::vector<std::string> ours;
        std::string out;
    } cases[] = {
        {{"-a", "crc"}, value(Peer("cksum", {"plain"}).out, 4)},
        {{"-a", "sysv"}, value(Peer("sum", {"-s", "plain"}).out, 2)},
        {{"-a", "bsd"}, value(Peer("sum", {"-r", "plain"}).out, 2)},
        {{"-a", "crc32b"}, value(PythonLines("b'%d ' % zlib.crc32(d)", {"plain"}).out, 4)},
        {{"-a", "crc32c"}, bytes(Peer("rhash", {"--crc32c", "--simple", "plain"}).out)},
        {{"-a", "blake3", "-l", "64"}, Peer("b3sum", {"--raw", "-l", "8", "plain"}).out},
        {{"-a", "blake2b", "-l", "256"}, bytes(Peer("b2sum", {"-l", "256", "plain"}).out)},
        {{"-a", "sm3", "--tag"}, bytes(Peer("openssl", {"dgst", "-r", "-sm3", "plain"}).out)},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.out.empty()) << c.ours[1];
        ExpectSame(RunDigestsum(With(c.ours, {"--raw", "plain"})), {c.out, "", 0}, c.ours[1]);
    }
    // crc32c, written as a digest, in base64 too.
    const std::string crc32c = bytes(Peer("rhash", {"--crc32c", "--simple", "plain"}).out);
    ExpectSame(RunDigestsum({"-a", "crc32c", "--base64", "plain"}),
               {Peer("base64", {"-w0"}, crc32c).out + "  plain\n", "", 0}, "crc32c --base64");
}
