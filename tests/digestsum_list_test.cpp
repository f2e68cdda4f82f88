// digestsum's check mode over the list lines of every form: a table of lists,
// each run through `digestsum -c` and, where coreutils 9.1 as installed is
// the reference, through its sha256sum -c, md5sum -c or cksum -c, the
// standard output, standard error and exit status compared byte for byte.
// Where digestsum reads more than 9.1 (base64 digests, padded tags, the
// sizes named in tags, a size taken from each line) or current coreutils
// differs from 9.1, the expected result is written in the row.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <string>
#include <vector>

#include "support/digestsum_run.h"
#include "support/files_fixture.h"
#include "support/oracle.h"
#include "support/process.h"

using namespace testing_support;
using namespace std::string_literals;

namespace {

// The files the lists name, by name, with their contents.
const std::vector<std::pair<std::string, std::string>> kFiles = {
    {"a", "abc"}, {"a2", "xyz"}, {" a", "space"}, {"*a", "star"}, {"x\r", "carriage"}, {"e", "e"}, {"a\nb", "nl"}, {"(x)", "x"},
};

// OpenSSL's name of a digest the lists hold.
std::string OpenSslName(const std::string& algorithm) {
    if (algorithm == "sha3-256") return "SHA3-256";
    std::string name;
    for (const char c : algorithm) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string Contents(const std::string& name) {
    for (const auto& [file, contents] : kFiles) {
        if (file == name) return contents;
    }
    return "";
}

// `text` with each <<ALGORITHM:FILE>> replaced by the digest of that file
// (OpenSSL's), in hexadecimal; <<ALGORITHM/64:FILE>> in base64 (coreutils'
// base64 of OpenSSL's bytes); <<ALGORITHM~:FILE>> in hexadecimal without its
// last digit; <<ALGORITHM^:FILE>> in upper-case hexadecimal.
std::string Expanded(const std::string& text) {
    std::string out;
    for (std::size_t at = 0;;) {
        const std::size_t open = text.find("<<", at);
        if (open == std::string::npos) return out + text.substr(at);
        const std::size_t close = text.find(">>", open);
        const std::size_t colon = text.find(':', open);
        out += text.substr(at, open - at);
        std::string algorithm = text.substr(open + 2, colon - open - 2);
        const std::string file = text.substr(colon + 1, close - colon - 1);
        const bool base64 = algorithm.ends_with("/64");
        const bool short_ = algorithm.ends_with("~");
        const bool upper = algorithm.ends_with("^");
        if (base64) algorithm.resize(algorithm.size() - 3);
        if (short_ || upper) algorithm.pop_back();
        std::string hex = OpenSslHex(OpenSslName(algorithm), Contents(file));
        if (short_) hex.pop_back();
        if (upper) hex = OpenSslName(hex);
        if (base64) {
            std::string bytes;
            for (std::size_t i = 0; i < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
            hex = Peer("base64", {"-w0"}, bytes).out;
        }
        out += hex;
        at = close + 2;
    }
}

// A list, digestsum's options before "-c", and either the peer that gives
// the expected result (its command before the list) or that result.
struct ListRow {
    std::string list;
    std::vector<std::string> ours;
    std::vector<std::string> peer;
    ProcessResult expected;
    bool standardInput = false;  // the list is read from standard input
};

// Checked as sha256sum -c -w checks it, -a sha256 naming the digest.
ListRow AsSha256sum(const std::string& list, std::vector<std::string> more = {}) {
    std::vector<std::string> ours{"-a", "sha256", "-w"}, peer{"sha256sum", "-c", "-w"};
    ours.insert(ours.end(), more.begin(), more.end());
    peer.insert(peer.end(), more.begin(), more.end());
    return {list, ours, peer, {}};
}

ListRow AsMd5sum(const std::string& list) { return {list, {"-a", "md5", "-w"}, {"md5sum", "-c", "-w"}, {}}; }

// Checked as cksum -c checks it: every tag its own. Without -w, whose names
// cksum 9.1 carries over from line to line.
ListRow AsCksum(const std::string& list) { return {list, {}, {"cksum", "-c"}, {}}; }

ListRow Literal(const std::string& list, std::vector<std::string> ours, ProcessResult expected) {
    return {list, std::move(ours), {}, std::move(expected)};
}

const std::string kNoLines = "digestsum: L: no properly formatted checksum lines found\n";
std::string Improper(int line, const std::string& named = "") {
    return "digestsum: L: " + std::to_string(line) + ": improperly formatted " + (named.empty() ? "" : named + " ") +
           "checksum line\n";
}

// Runs the rows and compares.
class DigestsumLists : public FilesInTempDir {
protected:
    void SetUp() override {
        for (const auto& [name, contents] : kFiles) Write(name, contents);
        ::mkdir("dir", 0755);
    }

    void Check(const std::vector<ListRow>& rows) {
        for (const ListRow& row : rows) {
            const std::string list = Expanded(row.list);
            std::vector<std::string> ours = row.ours;
            ours.push_back("-c");
            ProcessOptions input;
            if (row.standardInput) input.input = list;
            else Write("L", list), ours.push_back("L");
            ProcessResult expected = row.expected;
            if (!row.peer.empty()) {
                std::vector<std::string> args(row.peer.begin() + 1, row.peer.end());
                if (!row.standardInput) args.push_back("L");
                const ProcessResult peer = Peer(row.peer[0], args, input.input);
                expected = {peer.out, AsOurs(peer.err, row.peer[0]), peer.status};
            }
            std::string label = "list \"" + Replaced(Replaced(Replaced(row.list, "\n", "\\n"), "\r", "\\r"), "\t", "\\t");
            label = Replaced(label, "\0"s, "\\0") + "\"";
            for (const std::string& word : row.ours) label += " " + word;
            ExpectSame(RunDigestsum(ours, input), expected, label);
        }
    }
};

}  // namespace

// The tagged lines: blanks around "=" or none, no blank before "(", the
// name up to the last ")", a carriage return at the end, escaped names, a
// NUL cutting the name or ending the digest.
TEST_F(DigestsumLists, ReadsTaggedLinesAsSha256sum) {
    Check({
        AsSha256sum("SHA256 (a) = <<sha256:a>>\nSHA256 (a2) =  <<sha256:a>>\n"),
        AsSha256sum("SHA256 (a)= <<sha256:a>>\n"),
        AsSha256sum("SHA256 (a) =<<sha256:a>>\n"),
        AsSha256sum("SHA256(a) = <<sha256:a>>\n"),
        AsSha256sum("SHA256(a)=<<sha256:a>>\n"),
        AsSha256sum("SHA256 (a) =\t<<sha256:a>>\n"),
        AsSha256sum("SHA256 (a) \t = \t <<sha256:a>>\n"),
        AsSha256sum("SHA256 (a)  = <<sha256:a>>\n"),
        AsSha256sum(" \tSHA256 (a) = <<sha256:a>>\n"),
        AsSha256sum("SHA256 (a) = <<sha256:a>> \n"),
        AsSha256sum("SHA256 (a) = <<sha256:a>>\r\n"),
        AsSha256sum("SHA256 (a) = <<sha256:a>>\r\r\n"),
        AsSha256sum("SHA256 (a) b) = <<sha256:a>>\n"),
        AsSha256sum("SHA256 (a) = b) = <<sha256:a>>\n"),
        AsSha256sum("SHA256 ((a) = <<sha256:a>>\n"),
        AsSha256sum("SHA256 () = <<sha256:a>>\n"),
        AsSha256sum("SHA256 (a) = <<sha256:a>>)\n"),
        AsSha256sum("SHA256 (a = <<sha256:a>>\n"),
        AsSha256sum("SHA256 (a)x= <<sha256:a>>\n"),
        AsSha256sum("SHA256 (a) = = <<sha256:a>>\n"),
        AsSha256sum("SHA256 (a) = \n"),
        AsSha256sum("sha256 (a) = <<sha256:a>>\n"),
        AsSha256sum("SHA256 (a) = <<sha256~:a>>\nSHA256 (a) = <<sha256:a>>\n"),
        AsSha256sum("MD5 (a) = <<md5:a>>\nSHA256 (a) = <<sha256:a>>\n"),
        AsSha256sum("\\SHA256 (a\\\\b) = <<sha256:a>>\n"),
        AsSha256sum("SHA256 (a\\\\b) = <<sha256:a>>\n"),
        AsSha256sum("\\SHA256 (x\\r) = <<sha256:x\r>>\n"),
        AsSha256sum("\\SHA256 (a\\nb) = <<sha256:a\nb>>\n"),
        AsSha256sum("\\SHA256 (a\\q) = <<sha256:a>>\n"),
        AsSha256sum("SHA256 (a\0b) = <<sha256:a>>\n"s),
        AsSha256sum("SHA256 (a\0x) b) = <<sha256:a>>\n"s),
        AsSha256sum("SHA256 (a) = <<sha256:a>>\0\n"s),
        AsSha256sum("SHA256 (a) = <<sha256:a>>\0junk\n"s),
        AsSha256sum("SHA256 (a) = <<sha256:a>>\0\r\n"s),
        AsSha256sum("SHA256 (a) = <<sha256:a>> \0junk\n"s),
        AsSha256sum("SHA256 (a) = <<sha256:a>>\0)\n"s),
        AsSha256sum("SHA256 (a) = ba78\0<<sha256:a>>\n"s),
        AsSha256sum("SHA256 (\0) = <<sha256:a>>\n"s),
        AsSha256sum("SHA256\0 (a) = <<sha256:a>>\n"s),
    });
}

// The untagged lines: the GNU form and the reversed one, decided by the
// first untagged line with a proper digest and a name.
TEST_F(DigestsumLists, ReadsUntaggedLinesAsSha256sum) {
    Check({
        AsSha256sum("<<sha256:a>>  a\n<<sha256:a>> *a\n"),
        AsSha256sum("<<sha256:a>> a\n"),
        AsSha256sum("<<sha256:a>>\ta\n"),
        AsSha256sum("<<sha256:a>>\t*a\n"),
        AsSha256sum("<<sha256:a>>\t a\n"),
        AsSha256sum("<<sha256:a>> \ta\n"),
        AsSha256sum("<<sha256:a>>\t\ta\n"),
        AsSha256sum("<<sha256:a>> a\n<<sha256:a>>  a\n<<sha256:a>> *a\n"),
        AsSha256sum("<<sha256:a>>  a\n<<sha256:a>> a\n"),
        AsSha256sum("<<sha256:a>> *a\n<<sha256:a>> a\n"),
        AsSha256sum("<<sha256:a>> a\n<<sha256:a>>\t*a\n"),
        AsSha256sum("# comment\n<<sha256:a>> a\n"),
        AsSha256sum("\n<<sha256:a>> a\n"),
        AsSha256sum("junk\n<<sha256:a>> a\n"),
        AsSha256sum("SHA256 (a) = <<sha256:a>>\n<<sha256:a>> a\n"),
        AsSha256sum("<<sha256:a>> a\nSHA256 (a) = <<sha256:a>>\n"),
        AsSha256sum("<<sha256:a>>0  a\n<<sha256:a>> a\n"),
        AsSha256sum("<<md5:a>>  a\n<<sha256:a>> a\n"),
        AsSha256sum("<<sha256:a>> \n<<sha256:a>>  a\n"),
        AsSha256sum("<<sha256:a>>  \n"),
        AsSha256sum("<<sha256:a>> *\n"),
        AsSha256sum("<<sha256:a>>\n"),
        AsSha256sum("<<sha256:a>>\va\n"),
        AsSha256sum("<<sha256:a>>\fa\n"),
        AsSha256sum("<<sha256:a>>\ra\n"),
        AsSha256sum("<<sha256:a>> a b\n"),
        AsSha256sum("<<sha256:a>>  a\r\n<<sha256:a>>  a\r\r\n"),
        AsSha256sum("<<sha256:a>>  a \n"),
        AsSha256sum("  <<sha256:a>>  a\n\t<<sha256:a>>  a\n"),
        AsSha256sum("\v<<sha256:a>>  a\n<<sha256:a>>  a\n"),
        AsSha256sum("<<sha256:a>>  a\n  \n\t\n \r\n  # c\n#\n\r\n\\\n\\#x\n"),
        AsSha256sum("\\<<sha256:a\nb>>  a\\nb\n"),
        AsSha256sum("\\<<sha256:a>>  a\\qb\n"),
        AsSha256sum("\\<<sha256:a>>  a\\\n"),
        AsSha256sum("\\<<sha256:a>>  a\\tb\n"),
        AsSha256sum("<<sha256:a>>  \\\\a\n"),
        AsSha256sum(" \\<<sha256:a\nb>>  a\\nb\n"),
        AsSha256sum("\\ <<sha256:a>>  a\n"),
        AsSha256sum("\\<<sha256:a>> a\\q\n<<sha256:a>>  a\n"),
        AsSha256sum("\\<<sha256:a>>  a\\q\n<<sha256:a>> a\n"),
        AsSha256sum("<<sha256:a>>  a\0b\n"s),
        AsSha256sum("<<sha256:a>>\0 a\n"s),
        AsSha256sum("<<sha256:a>> \0a\n"s),
        AsSha256sum("<<sha256:a>>  a\0\\q\n"s),
        AsSha256sum("\\<<sha256:a>>  a\0\\q\n"s),
        AsSha256sum("<<sha256:a>>  x\r\0\n"s),
        AsSha256sum("<<sha256:a>>  a\n\0\n"s),
        AsSha256sum("\0<<sha256:a>>  a\n"s),
        AsSha256sum("<<sha256^:a>>  a\n"),
    });
}

// The form decided by the first untagged line holds for the lists after it
// in the same run, as with sha256sum.
TEST_F(DigestsumLists, TheFirstUntaggedLineDecidesTheFormForTheRun) {
    Write("gnu", Expanded("<<sha256:a>>  a\n"));
    Write("reversed", Expanded("<<sha256:a>> a\n<<sha256:a>>  a\n"));
    for (const std::vector<std::string>& lists : std::vector<std::vector<std::string>>{{"gnu", "reversed"}, {"reversed", "gnu"}}) {
        std::vector<std::string> args{"-c", "-w"};
        args.insert(args.end(), lists.begin(), lists.end());
        const ProcessResult peer = Peer("sha256sum", args);
        args.insert(args.begin(), {"-a", "sha256"});
        ExpectSame(RunDigestsum(args), {peer.out, AsOurs(peer.err, "sha256sum"), peer.status}, lists[0]);
    }
}

// Names escaped with "\r" as md5sum escapes them, and an unknown escape.
TEST_F(DigestsumLists, ReadsEscapedNamesAsMd5sum) {
    Check({
        AsMd5sum("\\<<md5:x\r>>  x\\r\n"),
        AsMd5sum("<<md5:x\r>>  x\r\n"),
        AsMd5sum("\\MD5 (x\\r) = <<md5:x\r>>\n"),
        AsMd5sum("\\<<md5:a>>  a\\q\n<<md5:a>>  a\n"),
        AsMd5sum("\\<<md5:a>>  \\\\a\\r\\n\n"),
    });
}

// Lines of every tag cksum reads, a blank or none before the parenthesis;
// and beyond 9.1: padded tags (rhash --bsd), the sizes named as OpenSSL 3
// and current cksum name them, SHA-3 tags.
TEST_F(DigestsumLists, ReadsTheTagsOfCksumAndBeyond) {
    const std::string ok = "a: OK\n";
    Check({
        AsCksum("SHA256 (a) = <<sha256:a>>\nMD5 (a) = <<md5:a>>\nSHA1 (a2) = <<sha1:a>>\n"),
        AsCksum("SHA256\t(a) = <<sha256:a>>\n"),
        AsCksum("SHA1  (a) = <<sha1:a>>\n"),
        AsCksum("SHA384(a)= <<sha384:a>>\n"),
        AsCksum("SHA256 (a) = <<sha256:a>>\nSHA512 (a) = <<sha256:a>>\n"),
        Literal("MD5   (a) = <<md5:a>>\n", {}, {ok, "", 0}),
        Literal("SHA256   (a) = <<sha256:a>>\n", {}, {ok, "", 0}),
        Literal("SHA256\t\t(a) = <<sha256:a>>\n", {}, {ok, "", 0}),
        Literal("SHA2-256 (a) = <<sha256:a>>\n", {}, {ok, "", 0}),
        Literal("SHA2-256 (a) = <<sha256:a>>\n", {"-a", "sha256"}, {ok, "", 0}),
        Literal("SHA2-256(a)= <<sha256:a>>\n", {}, {ok, "", 0}),
        Literal("SHA3-256 (a) = <<sha3-256:a>>\n", {}, {ok, "", 0}),
        Literal("SHA3-256(a)= <<sha3-256:a>>\n", {"-a", "sha3-256"}, {ok, "", 0}),
        Literal("SHA2-512 (a2) = <<sha512:a>>\n", {}, {"a2: FAILED\n", "digestsum: WARNING: 1 computed checksum did NOT match\n", 1}),
    });
}

// A list from standard input cannot name standard input: that line is
// improper, as with sha256sum; a list in a file may.
TEST_F(DigestsumLists, AListFromStandardInputCannotNameIt) {
    std::vector<ListRow> rows = {
        AsSha256sum("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  -\n"),
        AsSha256sum("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  -\n<<sha256:a>>  a\n"),
        AsSha256sum("SHA256 (-) = e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n"),
        AsSha256sum("\\e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  -\n"),
        AsSha256sum("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855 -\n<<sha256:a>>  a\n"),
        AsSha256sum("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  -\0x\n"s),
        AsSha256sum("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  -\n<<sha256:a>>  a\n",
                    {"--strict"}),
    };
    for (ListRow& row : rows) row.standardInput = true;
    // Through a file, "-" is standard input (here empty).
    rows.push_back(AsSha256sum("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  -\n"));
    Check(rows);
    // Named as "-" too.
    Write("L", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  -\n");
    ProcessOptions input;
    input.input = ReadAll("L");
    ExpectSame(RunDigestsum({"-c", "-"}, input),
               {"", "digestsum: 'standard input': no properly formatted checksum lines found\n", 1}, "-c -");
}

// --ignore-missing with no file of the list matching: "no file was
// verified", whatever became of the others, and status 1.
TEST_F(DigestsumLists, ReportsWhenNoFileWasVerifiedAsSha256sum) {
    Check({
        AsSha256sum("<<sha256:a>>  gone\n", {"--ignore-missing"}),
        AsSha256sum("<<sha256:a>>  gone\n", {"--ignore-missing", "--status"}),
        AsSha256sum("<<sha256:a>>  gone\n", {"--ignore-missing", "--quiet"}),
        AsSha256sum("<<sha256:a>>  gone\n<<sha256:a>>  dir\n", {"--ignore-missing"}),
        AsSha256sum("<<sha256:a>>  gone\n<<sha256:a>>  a2\n", {"--ignore-missing"}),
        AsSha256sum("<<sha256:a>>  gone\n<<sha256:a>>  a2\n", {"--ignore-missing", "--status"}),
        AsSha256sum("<<sha256:a>>  gone\njunk\n", {"--ignore-missing", "--strict"}),
        AsSha256sum("<<sha256:a>>  gone\n<<sha256:a>>  a\n", {"--ignore-missing"}),
        AsSha256sum("junk\n", {"--ignore-missing"}),
    });
}

// -w names the digest that the command line gives, else the line's own tag,
// else none; cksum 9.1 carries the last tag it saw over to the lines after.
TEST_F(DigestsumLists, WarningsNameTheDigestWhenItIsKnown) {
    Check({
        Literal("SHA256 (a) = <<sha256~:a>>\njunk\n<<sha256:a>>  a\n", {"-w"},
                {"a: OK\n", Improper(1, "SHA256") + Improper(2) + "digestsum: WARNING: 2 lines are improperly formatted\n", 0}),
        Literal("SHA2-256(a)= 12\nSHAKE128-512 (a) = 12\nMD5(a) = x\n", {"-w"},
                {"", Improper(1, "SHA256") + Improper(2, "SHAKE128-512") + Improper(3, "MD5") + kNoLines, 1}),
        Literal("SHA256 (a) = <<sha256:a>>\njunk\n", {"-w", "-a", "md5"},
                {"", Improper(1, "MD5") + Improper(2, "MD5") + kNoLines, 1}),
        Literal("SHA256 (a) = <<sha256~:a>>\njunk\n", {"-w", "-a", "md5,sha1"},
                {"", Improper(1, "SHA256") + Improper(2) + kNoLines, 1}),
        Literal("junk\n", {"-w", "-a", "sha2"}, {"", Improper(1, "SHA2") + kNoLines, 1}),
        Literal("junk\n", {"-w", "-a", "sha3", "-l", "256"}, {"", Improper(1, "SHA3-256") + kNoLines, 1}),
        Literal("SHA1+++++++++++++++++++++++=  e\n", {"-w"}, {"", Improper(1) + kNoLines, 1}),
    });
}

// Digests in base64, and the size of sha2 and sha3 taken from each line.
TEST_F(DigestsumLists, ReadsBase64DigestsAndSizesFromTheLines) {
    const std::string ok = "a: OK\n";
    const std::string twoOk = "a: OK\na: OK\n";
    const ProcessResult aFailed{"a: FAILED\n", "digestsum: WARNING: 1 computed checksum did NOT match\n", 1};
    Check({
        // Guessed from the width, as a hexadecimal digest is.
        Literal("<<md5/64:a>>  a\n<<sha1/64:a>>  a\n<<sha224/64:a>>  a\n<<sha256/64:a>>  a\n<<sha384/64:a>>  a\n"
                "<<sha512/64:a>>  a\n",
                {}, {ok + ok + ok + ok + ok + ok, "", 0}),
        Literal("<<sha224:a>>  a\n<<sha384:a>>  a\n", {}, {twoOk, "", 0}),
        Literal("<<sha256/64:a>> a\n", {"-a", "sha256"}, {ok, "", 0}),
        Literal("SHA256 (a) = <<sha256/64:a>>\n", {}, {ok, "", 0}),
        Literal("<<sha256/64:a2>>  a\n", {}, aFailed),
        // Unused bits set: not the base64 of any digest.
        Literal("ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa1=  a\n", {"-w"}, {"", Improper(1) + kNoLines, 1}),
        Literal("ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0  a\n", {"-w"}, {"", Improper(1) + kNoLines, 1}),
        // A base64 digest that starts like a tag.
        Literal("SHA1++++++++++++++++++++++8=  e\n", {"-a", "sha1"},
                {"e: FAILED\n", "digestsum: WARNING: 1 computed checksum did NOT match\n", 1}),
        Literal("SHA1++++++++++++++++++++++8=  e\n", {}, {"e: FAILED\n", "digestsum: WARNING: 1 computed checksum did NOT match\n", 1}),
        // A base64 digest that spells a tag, before a name starting with '('.
        Literal("SHA1  (x)\n", {"-a", "shake128", "-l", "24"},
                {"(x): FAILED\n", "digestsum: WARNING: 1 computed checksum did NOT match\n", 1}),
        Literal("SHA1  (x)\n", {"-w"}, {"", Improper(1, "SHA1") + kNoLines, 1}),
        // sha2 and sha3 without --length: each line's width gives the size.
        Literal("<<sha224:a>>  a\n<<sha256:a>>  a\n<<sha384/64:a>>  a\n<<sha512:a>>  a\nSHA384 (a) = <<sha384:a>>\n", {"-a", "sha2"},
                {ok + ok + ok + ok + ok, "", 0}),
        Literal("<<sha3-256:a>>  a\n<<sha3-256/64:a>>  a\nSHA3-256 (a) = <<sha3-256:a>>\n", {"-a", "sha3"}, {ok + ok + ok, "", 0}),
        Literal("<<md5:a>>  a\nMD5 (a) = <<md5:a>>\nSHA512-256 (a) = <<sha256:a>>\n", {"-a", "sha2", "-w"},
                {"", Improper(1, "SHA2") + Improper(2, "SHA2") + Improper(3, "SHA2") + kNoLines, 1}),
        Literal("<<sha256:a>>  a\n<<sha384:a>>  a\n", {"-a", "sha2", "-l", "256", "-w"},
                {ok, Improper(2, "SHA256") + "digestsum: WARNING: 1 line is improperly formatted\n", 0}),
        // --untagged is taken and ignored, as cksum takes it.
        {"<<sha256:a>>  a\n", {"--untagged", "-a", "sha256"}, {"cksum", "--untagged", "-a", "sha256", "-c"}, {}},
    });
}

// Faults a later change could make, each with the list that shows it.
TEST_F(DigestsumLists, ChecksListsThatOnceWentWrong) {
    for (int i = 1; i <= 4; ++i) Write(Numbered("f", i), RandomBytes(100 + i));
    // Consecutive small files wanting different digests, in one run.
    const std::string mixed = Peer("md5sum", {"--tag", "f1"}).out + Peer("sha256sum", {"--tag", "f2"}).out +
                              Peer("md5sum", {"--tag", "f3"}).out + Peer("sha1sum", {"--tag", "f4"}).out;
    Write("mixed", mixed);
    for (const std::string threads : {"-j1", "-j2"}) {
        ExpectSame(RunDigestsum({threads, "-c", "mixed"}), {"f1: OK\nf2: OK\nf3: OK\nf4: OK\n", "", 0}, threads);
    }
    // An untagged SHA-384 list, its digest guessed from the width.
    Write("sha384", Peer("sha384sum", {"f1", "f2"}).out);
    ExpectSame(RunDigestsum({"-c", "sha384"}), Peer("sha384sum", {"-c", "sha384"}), "sha384");
    // --strict alone makes an improper line fail the run, every file fine.
    Write("strict", Peer("sha256sum", {"f1"}).out + "junk\n");
    ExpectSame(RunDigestsum({"--strict", "-c", "strict"}),
               {"f1: OK\n", "digestsum: WARNING: 1 line is improperly formatted\n", 1}, "--strict");
    ExpectSame(RunDigestsum({"-c", "strict"}), {"f1: OK\n", "digestsum: WARNING: 1 line is improperly formatted\n", 0},
               "without --strict");
    // A length that does not match a tagged line's: improper, not checked.
    const ProcessResult long_ = RunDigestsum({"-a", "shake128", "-l", "512", "--tag", "f1"});
    Write("shake", long_.out);
    ExpectSame(RunDigestsum({"-a", "shake128", "-l", "256", "-c", "shake"}), {"", "digestsum: shake: no properly formatted checksum lines found\n", 1},
               "-l 256 for -l 512");
    ExpectSame(RunDigestsum({"-a", "shake128", "-l", "512", "-c", "shake"}), {"f1: OK\n", "", 0}, "-l 512");
    // A base64 list of a variable-length digest, checked with its length,
    // and without it when its padding tells the length (base64 without
    // padding of hexadecimal digits only would read as hexadecimal).
    for (const std::string bits : {"8", "16", "24", "1000"}) {
        const ProcessResult base64 = RunDigestsum({"-a", "shake256", "-l", bits, "--base64", "f1", "f2"});
        Write("base64", base64.out);
        ExpectSame(RunDigestsum({"-a", "shake256", "-l", bits, "-c", "base64"}), {"f1: OK\nf2: OK\n", "", 0}, bits);
        if (bits == "8" || bits == "1000") {
            ExpectSame(RunDigestsum({"-a", "shake256", "-c", "base64"}), {"f1: OK\nf2: OK\n", "", 0}, bits);
        }
    }
}

// Lists that rhash --bsd writes, its tags padded with spaces.
TEST_F(DigestsumLists, ChecksTheListsOfRhash) {
    const ProcessResult list = Peer("rhash", {"--bsd", "--md5", "--sha1", "--sha224", "--sha256", "--sha384", "--sha512",
                                              "--sha3-224", "--sha3-256", "--sha3-384", "--sha3-512", "a", "a2", " a"});
    if (list.status != 0) GTEST_SKIP() << "rhash is not installed";
    EXPECT_NE(list.out.find("MD5   (a) = "), std::string::npos) << list.out;
    Write("list", list.out);
    std::string expected;
    for (const std::string name : {"a", "a2", " a"}) {
        for (int i = 0; i < 10; ++i) expected += name + ": OK\n";
    }
    ExpectSame(RunDigestsum({"-c", "list"}), {expected, "", 0}, "rhash --bsd");
}

// A name holding a carriage return, written and read back by either tool.
TEST_F(DigestsumLists, CarriageReturnsInNamesRoundTripWithMd5sum) {
    Write("c\rn\nb\\", "all three");
    Write("y\\z", "backslash");
    const std::vector<std::string> names{"--", "x\r", "c\rn\nb\\", "y\\z", "a"};
    std::vector<std::string> ours{"-a", "md5"};
    ours.insert(ours.end(), names.begin(), names.end());
    const ProcessResult written = RunDigestsum(ours);
    ExpectSame(written, Peer("md5sum", names), "md5sum's lines");
    std::vector<std::string> tagged{"-a", "md5", "--tag"};
    tagged.insert(tagged.end(), names.begin(), names.end());
    std::vector<std::string> peerTagged{"--tag"};
    peerTagged.insert(peerTagged.end(), names.begin(), names.end());
    ExpectSame(RunDigestsum(tagged), Peer("md5sum", peerTagged), "md5sum --tag's lines");
    Write("ours", written.out);
    Write("theirs", Peer("md5sum", names).out);
    const ProcessResult checked = Peer("md5sum", {"-c", "ours"});
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    ExpectSame(RunDigestsum({"-c", "theirs"}), checked, "checked");
    ExpectSame(RunDigestsum({"-c", "ours"}), checked, "read back");
}

namespace {

// Checked as b2sum -c -w checks it, -a blake2b naming the digest.
ListRow AsB2sum(const std::string& list, std::vector<std::string> more = {}) {
    std::vector<std::string> ours{"-a", "blake2b", "-w"}, peer{"b2sum", "-c", "-w"};
    ours.insert(ours.end(), more.begin(), more.end());
    peer.insert(peer.end(), more.begin(), more.end());
    return {list, ours, peer, {}};
}

// The lines of the digests beyond the nineteen: a suite of its own, run
// natively only.
using DigestsumListsBeyondTheNineteen = DigestsumLists;

}  // namespace

// BLAKE2b's lines as b2sum reads them, its lengths in the tag or from the
// digest's width, never beyond its longest (512 bits); BLAKE2s likewise
// (256 bits); SM3's and the CRCs' tags of cksum, OpenSSL and rhash.
TEST_F(DigestsumListsBeyondTheNineteen, ReadsTheirLines) {
    const std::string ok = "a: OK\n";
    const std::string b2b = "<<blake2b512:a>>";
    const std::string b2s = "<<blake2s256:a>>";
    Check({
        AsB2sum("BLAKE2b (a) = " + b2b + "\nBLAKE2b-512 (a) = " + b2b + "\n" + b2b + "  a\n"),
        AsB2sum("BLAKE2b-1024 (a) = " + b2b + b2b + "\n"),
        AsB2sum(b2b + b2b + "  a\n"),
        AsB2sum("BLAKE2b-12 (a) = 12\nBLAKE2b-0 (a) = 12\nBLAKE2b-08 (a) = 12\n"),
        AsB2sum("BLAKE2b-256 (a) = " + b2b + "\n"),
        AsB2sum("BLAKE2b (a) = <<blake2b512~:a>>\n"),
        AsB2sum(b2b + " *a\n" + b2b + "  a2\n"),
        AsB2sum("BLAKE2b (a) = " + b2b + "\n", {"--strict"}),
        Literal("BLAKE2b-1024 (a) = " + b2b + b2b + "\n", {"-w"}, {"", Improper(1) + kNoLines, 1}),
        Literal("BLAKE2b (a) = <<blake2b512/64:a>>\n<<blake2b512/64:a>>  a\n", {"-a", "blake2b"}, {ok + ok, "", 0}),
        Literal("BLAKE2B-512(a)= " + b2b + "\n", {}, {ok, "", 0}),
        Literal("BLAKE2s (a) = " + b2s + "\nBLAKE2s-256 (a) = " + b2s + "\n" + b2s + "  a\n", {"-a", "blake2s"},
                {ok + ok + ok, "", 0}),
        Literal("BLAKE2S-256(a)= " + b2s + "\n", {}, {ok, "", 0}),
        Literal(b2b + "  a\n", {"-a", "blake2s", "-w"}, {"", Improper(1, "BLAKE2s") + kNoLines, 1}),
        Literal("BLAKE2s-512 (a) = " + b2b + "\n", {"-w"}, {"", Improper(1) + kNoLines, 1}),
        // An untagged BLAKE2b line without -a is taken for SHA-512's width.
        Literal(b2b + "  a\n", {}, {"a: FAILED\n", "digestsum: WARNING: 1 computed checksum did NOT match\n", 1}),
        Literal("SM3 (a) = <<sm3:a>>\nSM3(a)= <<sm3:a>>\n<<sm3:a>>  a\n", {"-a", "sm3"}, {ok + ok + ok, "", 0}),
        {"SM3 (a) = <<sm3:a>>\nSM3 (a2) = <<sm3:a>>\n", {}, {"cksum", "-c"}, {}},
        // rhash's tags of crc32b and crc32c, and crc32c's lines of rhash
        // --crc32c with its name; the checksums that cksum will not check
        // have no line of their own.
        Literal("CRC32 (a) = 352441c2\nCRC32C (a) = 364b3fb7\nCRC32C (a) = 364B3FB7\nCRC32 (a2) = 352441c2\n", {},
                {"a: OK\na: OK\na: OK\na2: FAILED\n", "digestsum: WARNING: 1 computed checksum did NOT match\n", 1}),
        Literal("364b3fb7  a\n", {"-a", "crc32c"}, {ok, "", 0}),
        Literal("364b3fb7  a\n", {"-w"}, {"", Improper(1) + kNoLines, 1}),
        Literal("CRC32 (a) = 352441c2\n", {"-w", "-a", "crc32c"}, {"", Improper(1, "CRC32C") + kNoLines, 1}),
        Literal("1219131554 3 a\n", {"-w"}, {"", Improper(1) + kNoLines, 1}),
    });
}
