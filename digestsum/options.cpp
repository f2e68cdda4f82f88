/*
 * Parses the command line with getopt_long into TOptions in three stages. The scan records each
 * option, splitting -a values at commas. It keeps in TWritten whatever must later be weighed
 * against other options: length, threads, --tag or --untagged, -b and -t. ResolveAlgorithms then
 * turns the names, --all and --length into catalogue rows at their bit counts, resolving family
 * names through their sizes. CheckConflicts refuses combinations that check mode or the output
 * options cannot take, and settles tagging. The result carries either the options or an exit
 * status; --help and --version print and end the parse with success.
 */
#include "digestsum/options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <string_view>

#include "digestsum/platform.h"
#include "digestsum/texts.h"

namespace digestsum {

namespace {

// The help text; {ALL}, {DEFAULT} and {ALGORITHMS} stand for what the
// catalogue says.
constexpr const char* kUsageText =
    "Usage: digestsum [OPTION]... [FILE]...\n"
    "Print or check message digests (MD5, SHA-1, SHA-2, SHA-3, SHAKE, Keccak,\n"
    "SM3, BLAKE2, BLAKE3) and checksums (CRC-32s, sum's), every digest of a file\n"
    "computed in one read.\n"
    "\n"
    "With no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "Mandatory arguments to long options are mandatory for short options too.\n"
    "  -a, --algorithm=NAME[,NAME]...  the digests to compute (default {DEFAULT});\n"
    "                          may be repeated. See ALGORITHMS below\n"
    "      --all             all {ALL} digests\n"
    "  -l, --length=BITS     output length of a variable-length digest (a\n"
    "                          multiple of 8, at most its longest), or the size\n"
    "                          of a family (when checking, by default each\n"
    "                          line's own)\n"
    "  -b, --binary          read in binary mode (marks lines with '*')\n"
    "  -t, --text            read in text mode (default)\n"
    "      --tag             create BSD-style lines (the default with several\n"
    "                          digests; the checksums of cksum and sum keep\n"
    "                          their own lines)\n"
    "      --untagged        create GNU-style lines (one digest only)\n"
    "  -z, --zero            end each output line with NUL, not newline,\n"
    "                          and disable file name escaping\n"
    "      --base64          write digests in base64, not hexadecimal\n"
    "      --raw             write the digest as raw bytes, not as a line\n"
    "                          (one file and one digest only)\n"
    "  -c, --check           read digests from the FILEs and check them\n"
    "  -r, --recursive       digest every regular file under a directory\n"
    "  -j, --threads=N       digest with N threads (default: the processors\n"
    "                          available)\n"
    "      --progress        show a progress line on standard error\n"
    "      --no-progress     never show it (default: after a second, when\n"
    "                          standard error is a terminal)\n"
    "\n"
    "The following five options are useful only when verifying checksums:\n"
    "      --ignore-missing  don't fail or report status for missing files\n"
    "      --quiet           don't print OK for each successfully verified file\n"
    "      --status          don't output anything, status code shows success\n"
    "      --strict          exit non-zero for improperly formatted checksum lines\n"
    "  -w, --warn            warn about improperly formatted checksum lines\n"
    "\n"
    "      --help        display this help and exit\n"
    "      --version     output version information and exit\n"
    "\n"
    "{ALGORITHMS}\n"
    "\n"
    "When checking, the lists may hold lines written by digestsum, md5sum,\n"
    "sha*sum, b2sum, cksum (with or without --tag), b3sum (with -a blake3),\n"
    "'rhash --bsd' and 'openssl dgst'.\n";

// Written as it is to the output stream by --version, ending the parse with success.
constexpr const char* kVersionText =
    "digestsum 1.0\n"
    "https://example.org/digest-suite/\n";

// Codes for long options with no short letter start at 256, above any byte a short option can
// return, so the two kinds never collide in the switch.
enum LongOnly : int {
    kAll = 256,
    kTag,
    kUntagged,
    kBase64,
    kRaw,
    kIgnoreMissing,
    kQuiet,
    kStatus,
    kStrict,
    kProgress,
    kNoProgress,
    kHelp,
    kVersion,
};

// The colon after a, l and j marks them as taking an argument; -w is the only check-only option
// with a short letter.
constexpr const char* kShortOptions = "a:l:btzcrj:w";
// flag is null in every entry, so getopt_long returns the listed value, a short letter or a
// LongOnly code, for the switch in ParseOptions. The all-null entry ends the table as getopt_long
// requires.
const option kLongOptions[] = {
    {"algorithm", required_argument, nullptr, 'a'},
    {"all", no_argument, nullptr, kAll},
    {"length", required_argument, nullptr, 'l'},
    {"binary", no_argument, nullptr, 'b'},
    {"text", no_argument, nullptr, 't'},
    {"tag", no_argument, nullptr, kTag},
    {"untagged", no_argument, nullptr, kUntagged},
    {"zero", no_argument, nullptr, 'z'},
    {"base64", no_argument, nullptr, kBase64},
    {"raw", no_argument, nullptr, kRaw},
    {"check", no_argument, nullptr, 'c'},
    {"recursive", no_argument, nullptr, 'r'},
    {"threads", required_argument, nullptr, 'j'},
    {"progress", no_argument, nullptr, kProgress},
    {"no-progress", no_argument, nullptr, kNoProgress},
    {"ignore-missing", no_argument, nullptr, kIgnoreMissing},
    {"quiet", no_argument, nullptr, kQuiet},
    {"status", no_argument, nullptr, kStatus},
    {"strict", no_argument, nullptr, kStrict},
    {"warn", no_argument, nullptr, 'w'},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// The options as written, before they are checked against each other.
struct TWritten {
    std::vector<std::string> names;  // -a words, split at commas
    bool all = false;
    // Kept as the text written, so error messages quote it exactly; ResolveAlgorithms parses it.
    std::optional<std::string> length;
    // Both -b and -t are recorded because check mode refuses either one, and --tag refuses -t
    // unless -b was also given.
    bool binary = false;
    bool text = false;
    std::optional<bool> tagged;  // the last of --tag and --untagged
    // Parsed only after the scan, so a --help or --version anywhere still wins over a bad value.
    std::optional<std::string> threads;
};

// An empty reason means the message has already been written, by getopt_long or by the caller. The
// try-help line always follows, and the status is always failure.
int UsageError(std::FILE* err, const std::string& reason) {
    if (!reason.empty()) std::fprintf(err, "%s: %s\n", kProgramName, reason.c_str());
    std::fprintf(err, kTryHelp, kProgramName);
    return kExitFailure;
}

// Single quotes around the text, with nothing inside escaped.
std::string Quote(std::string_view text) { return std::string(1, '\'').append(text).append(1, '\''); }

// Every name AlgorithmNames gives is listed, each quoted, and then the try-help line with no
// further reason.
int InvalidAlgorithm(std::FILE* err, const std::string& name) {
    std::fprintf(err, "%s: invalid argument %s for '--algorithm'\n", kProgramName, Quote(name).c_str());
    std::fputs("Valid arguments are:\n", err);
    for (const std::string_view valid : AlgorithmNames()) std::fprintf(err, "  - %s\n", Quote(valid).c_str());
    return UsageError(err, "");
}

// Two lines, the quoted value and then the reason, with no try-help line after them.
int InvalidLength(std::FILE* err, const std::string& length, const std::string& reason) {
    std::fprintf(err, "%s: invalid length: %s\n", kProgramName, Quote(length).c_str());
    std::fprintf(err, "%s: %s\n", kProgramName, reason.c_str());
    return kExitFailure;
}

// The same joining as JoinNames, for numbers: {1, 2, 3} gives "1, 2 or 3" and one size comes out
// alone.
std::string JoinSizes(const std::vector<std::uint32_t>& sizes) {
    std::string text;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (i > 0) text += i + 1 == sizes.size() ? " or " : ", ";
        text += std::to_string(sizes[i]);
    }
    return text;
}

// "a, b or c".
std::string JoinNames(const std::vector<std::string_view>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

// The checksums that check mode refuses, "bsd,sysv,crc,crc32b".
std::string ToolTextNames() {
    // Takes the catalogue's ToolText rows, the checksums written in their tools' own formats, in
    // catalogue order and comma-separated.
    std::string names;
    for (const digest::TDigestInfo& row : digest::DigestCatalogue()) {
        if (!row.ToolText) continue;
        if (!names.empty()) names += ',';
        names += row.Name;
    }
    return names;
}

// The words of `text` filled into lines of at most 72 characters, the lines
// after the first indented by two.
std::string Filled(const std::string& text) {
    std::string filled, line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        start = end + 1;
        // A word that would take the line past 72 characters starts a new line. A single word
        // longer than that is still placed whole on its own line.
        if (!line.empty() && line.size() + 1 + word.size() > 72) {
            filled += line + "\n";
            line = "  ";
        } else if (!line.empty() && line != "  ") {
            line += ' ';
        }
        line += word;
    }
    return filled + line;
}

// The help text with the catalogue's facts in it.
std::string UsageText() {
    // The paragraph is built whole, one space between entries, and wrapped by Filled afterwards.
    std::string algorithms = "ALGORITHMS:";
    for (const digest::TDigestInfo& row : digest::DigestCatalogue()) {
        algorithms.append(" ").append(row.Name);
        // A variable-length row with a MaxBits cap shows it; one whose MaxBits is 0 is shown as
        // variable length.
        if (row.Variable() && row.MaxBits != 0) algorithms += " (up to " + std::to_string(row.MaxBits) + " bits)";
        else if (row.Variable()) algorithms += " (variable length)";
    }
    const std::vector<std::string_view> families = Families();
    algorithms += ", and " + JoinNames(families) + " with --length.";
    std::string text = kUsageText;
    // Each mark occurs once in kUsageText, so replacing its first occurrence fills it in.
    const auto put = [&](const std::string& mark, const std::string& value) {
        text.replace(text.find(mark), mark.size(), value);
    };
    put("{DEFAULT}", std::string(DefaultAlgorithm().Info->Name));
    put("{ALL}", std::to_string(AllAlgorithms().size()));
    put("{ALGORITHMS}", Filled(algorithms));
    return text;
}

// Decimal digits only, covering the whole text: "", "8x", "+8", "-8", " 8" and values past 32 bits
// all give nothing, since from_chars takes no sign or space for unsigned types.
std::optional<std::uint32_t> ParseNumber(const std::string& text) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The algorithms of the -a words (or --all, or the default) at the length of
// -l; 0 when all is well, else the status after the reason is written.
int ResolveAlgorithms(const TWritten& written, bool check, TOptions& options, std::FILE* err) {
    // The length is checked before any name, so a bad -l is reported even alongside a bad -a.
    std::optional<std::uint32_t> bits;
    if (written.length) {
        bits = ParseNumber(*written.length);
        // Zero and text that is not a number share one message. -l 12 passes this test but fails
        // the next one.
        if (!bits || *bits == 0) return InvalidLength(err, *written.length, "length is not a positive number");
        if (*bits % 8 != 0) return InvalidLength(err, *written.length, "length is not a multiple of 8");
        if (*bits > kMaxVariableBits) {
            return InvalidLength(err, *written.length,
                                 "maximum digest length is " + std::to_string(kMaxVariableBits) + " bits");
        }
    }
    // --all together with any -a word is refused before any name is looked up.
    if (written.all && !written.names.empty()) {
        return UsageError(err, "the --all and --algorithm options are mutually exclusive");
    }
    // Copied so the default or --all can be added without touching what was written.
    std::vector<std::string> names = written.names;
    if (written.all) {
        for (const TAlgorithm& algorithm : AllAlgorithms()) names.emplace_back(algorithm.Info->Name);
    }
    // In check mode no -a accepts every digest; otherwise the default.
    if (names.empty() && !check) names.emplace_back(DefaultAlgorithm().Info->Name);
    // Set only when an algorithm actually took the length, so an -l given only with fixed-length
    // digests is refused at the end.
    bool lengthUsed = false;
    for (const std::string& name : names) {
        // A name with sizes is a family rather than a digest, and the length picks its member.
        if (!FamilySizes(name).empty()) {
            const std::vector<std::uint32_t> sizes = FamilySizes(name);
            // In check mode each line's digest gives the size.
            if (!bits && check) {
                // Stores the catalogue's own view of the family name, not a view of the local
                // `names`, which dies when this function returns.
                for (const std::string_view family : Families()) {
                    if (family == name) options.Families.push_back(family);
                }
                continue;
            }
            if (!bits) {
                // Outside check mode a family cannot be used without -l; the message lists its
                // sizes.
                return UsageError(err, "--algorithm=" + name + " requires --length " + JoinSizes(sizes));
            }
            // Null when the family has no member of that many bits.
            const digest::TDigestInfo* row = FamilyMember(name, *bits);
            if (row == nullptr) {
                return InvalidLength(err, *written.length,
                                     "the lengths of " + name + " are " + JoinSizes(sizes));
            }
            // The member is kept at its own DigestBits.
            options.Algorithms.push_back({row, row->DigestBits});
            lengthUsed = true;
            continue;
        }
        // A name that is neither a family nor a catalogue digest ends the parse with the list of
        // valid names.
        const digest::TDigestInfo* row = digest::FindDigest(name);
        if (row == nullptr) return InvalidAlgorithm(err, name);
        // As b2sum and cksum refuse BLAKE2b beyond 512 bits.
        if (row->Variable() && bits && row->MaxBits != 0 && *bits > row->MaxBits) {
            return InvalidLength(err, *written.length,
                                 "maximum digest length for " + Quote(row->Tag) + " is " +
                                     std::to_string(row->MaxBits) + " bits");
        }
        if (row->Variable() && bits) lengthUsed = true;
        // A fixed-length digest always takes its DefaultBits and ignores -l. A variable one takes
        // -l when given, else its DefaultBits.
        options.Algorithms.push_back({row, row->Variable() && bits ? *bits : row->DefaultBits});
    }
    // An -l that no algorithm took is refused even when every name was valid.
    if (bits && !lengthUsed) {
        return UsageError(err, "--length is only supported with --algorithm=" + JoinNames(LengthNames()));
    }
    // Recorded separately from the bit counts, since a variable digest at its default looks the
    // same either way.
    options.LengthGiven = bits.has_value();
    return 0;
}

// The conflicts of check mode and of the output options; 0 or the status.
int CheckConflicts(const TWritten& written, TOptions& options, std::FILE* err) {
    // Check mode has its own list of refusals and returns before any of the output checks.
    if (options.Check) {
        // cksum checks no list of its own checksums' lines: they are not
        // digests of their files alone (crc counts the bytes too), and its
        // lines of them have no tag to read them by.
        for (const TAlgorithm& algorithm : options.Algorithms) {
            // Any checksum with tool text among the algorithms refuses the run, and the message
            // lists every such name.
            if (algorithm.Info->ToolText) {
                std::fprintf(err, "%s: --check is not supported with --algorithm={%s}\n", kProgramName,
                             ToolTextNames().c_str());
                return kExitFailure;
            }
        }
        // --untagged is taken and ignored, as md5sum takes it.
        if (written.tagged == true) return UsageError(err, "the --tag option is meaningless when verifying checksums");
        // Either -b or -t alone is enough to be refused.
        if (written.binary || written.text) {
            return UsageError(err, "the --binary and --text options are meaningless when verifying checksums");
        }
        // -z, --raw and -r are taken in check mode only to be refused, in that order.
        if (options.Zero) return UsageError(err, "the --zero option is not supported when verifying checksums");
        if (options.Raw) return UsageError(err, "the --raw option is not supported when verifying checksums");
        if (options.Recursive) return UsageError(err, "the --recursive option is meaningless when verifying checksums");
        return 0;
    }
    // Outside check mode, the first check-only option set, in this order, is the one the error
    // names.
    const struct {
        bool set;
        const char* name;
    } checkOnly[] = {{options.IgnoreMissing, "--ignore-missing"}, {options.Quiet, "--quiet"},
                     {options.Status, "--status"},                {options.Strict, "--strict"},
                     {options.Warn, "--warn"}};
    for (const auto& option : checkOnly) {
        if (option.set) {
            return UsageError(err, std::string("the ") + option.name +
                                       " option is meaningful only when verifying checksums");
        }
    }
    const bool several = options.Algorithms.size() > 1;
    // Only an explicit --untagged, the last of the pair, conflicts with several algorithms; an
    // unset choice does not.
    if (several && written.tagged == false) {
        return UsageError(err, "the --untagged option needs a single algorithm");
    }
    // --raw writes one digest's bytes, so several algorithms are refused.
    if (several && options.Raw) return UsageError(err, "the --raw option needs a single algorithm");
    // Without --tag or --untagged, lines are tagged exactly when there are several algorithms.
    options.Tagged = written.tagged.value_or(several);
    // --tag with -t fails unless -b was also given, whichever of the two came last.
    if (options.Tagged && written.text && !written.binary) {
        return UsageError(err, "--tag does not support --text mode");
    }
    if (options.Tagged) {
        // A tag must read back as the digest that wrote it. The checksums
        // write their tools' lines, tagged or not, as cksum does.
        for (const TAlgorithm& algorithm : options.Algorithms) {
            if (!algorithm.Info->ToolText && AlgorithmOfTag(algorithm.Tag()) != algorithm) {
                return UsageError(err, "the tag of " + std::string(algorithm.Info->Name) + " at " +
                                           std::to_string(algorithm.Bits) + " bits would name " +
                                           std::string(AlgorithmOfTag(algorithm.Tag())->Info->Name) +
                                           "; use --untagged");
            }
        }
    }
    // Zero tells ParseOptions that every check passed.
    return 0;
}

}  // namespace

TParsed ParseOptions(int argc, char* const argv[], std::FILE* out, std::FILE* err) {
    TOptions options;
    TWritten written;
    // getopt_long names the program by the first word in its messages: the
    // program's name there, whatever path started it.
    std::vector<char*> words(argv, argv + argc);
    std::string name = kProgramName;
    words[0] = name.data();
    // A null pointer ends the array the way argv ends.
    words.push_back(nullptr);
    ::opterr = 1;
    ::optind = 0;  // a fresh scan, also for a second run in one process
    // Options are handled in the order written, so for pairs that replace each other the last one
    // wins.
    for (int c; (c = ::getopt_long(argc, words.data(), kShortOptions, kLongOptions, nullptr)) != -1;) {
        switch (c) {
            case 'a': {
                // Split at every comma, empty pieces included: a trailing comma adds an empty
                // name.
                const std::string words = ::optarg;
                for (std::size_t start = 0;;) {
                    const std::size_t comma = words.find(',', start);
                    // When no comma is left, comma - start wraps around and substr takes the rest
                    // of the text.
                    written.names.push_back(words.substr(start, comma - start));
                    if (comma == std::string::npos) break;
                    start = comma + 1;
                }
                break;
            }
            case kAll: written.all = true; break;
            case 'l': written.length = ::optarg; break;
            // -b and -t set the marker directly, so the last one written decides it, while both
            // flags stay recorded for the conflict checks.
            case 'b': written.binary = true; options.Marker = '*'; break;
            case 't': written.text = true; options.Marker = ' '; break;
            case kTag: written.tagged = true; break;
            case kUntagged: written.tagged = false; break;
            case 'z': options.Zero = true; break;
            case kBase64: options.Base64 = true; break;
            case kRaw: options.Raw = true; break;
            case 'c': options.Check = true; break;
            case 'r': options.Recursive = true; break;
            case 'j': written.threads = ::optarg; break;
            // The last of --progress and --no-progress wins; with neither, Progress keeps the
            // default of TOptions.
            case kProgress: options.Progress = TProgressMode::On; break;
            case kNoProgress: options.Progress = TProgressMode::Off; break;
            case kIgnoreMissing: options.IgnoreMissing = true; break;
            // --quiet, --status and --warn replace each other, as in md5sum.
            case kQuiet: options.Quiet = true, options.Status = options.Warn = false; break;
            case kStatus: options.Status = true, options.Quiet = options.Warn = false; break;
            case 'w': options.Warn = true, options.Quiet = options.Status = false; break;
            case kStrict: options.Strict = true; break;
            case kHelp: std::fputs(UsageText().c_str(), out); return {std::nullopt, kExitOk};
            case kVersion: std::fputs(kVersionText, out); return {std::nullopt, kExitOk};
            // Reached for an unknown option or a missing argument, which getopt_long has already
            // reported because opterr is 1.
            default: return {std::nullopt, UsageError(err, "")};  // getopt_long has said why
        }
    }
    if (written.threads) {
        const std::optional<std::uint32_t> threads = ParseNumber(*written.threads);
        // Zero and any count above kMaxThreads are refused along with text that is not a number.
        if (!threads || *threads == 0 || *threads > kMaxThreads) {
            return {std::nullopt, UsageError(err, "invalid number of threads: " + Quote(*written.threads))};
        }
        options.Threads = *threads;
    } else {
        // Without -j the thread count is whatever UsableProcessors reports.
        options.Threads = UsableProcessors();
    }
    // ResolveAlgorithms must run first, because CheckConflicts inspects options.Algorithms.
    if (const int status = ResolveAlgorithms(written, options.Check, options, err)) return {std::nullopt, status};
    if (const int status = CheckConflicts(written, options, err)) return {std::nullopt, status};
    // Operands are read from `words`, the array getopt_long scanned and may have reordered,
    // starting at optind.
    for (int i = ::optind; i < argc; ++i) options.Files.emplace_back(words[i]);
    options.NoOperands = options.Files.empty();
    // NoOperands keeps the fact that standard input was implied rather than named, since the
    // tools' checksum lines then carry no name.
    if (options.NoOperands) options.Files.emplace_back(kStandardInputOperand);
    // --raw writes one digest of one file: a folder walked stands for many.
    if (options.Raw && (options.Files.size() > 1 || options.Recursive)) {
        // Like the other usage errors, this ends with failure, but without the try-help line.
        std::fprintf(err, "%s: the --raw option is not supported with multiple files\n", kProgramName);
        return {std::nullopt, kExitFailure};
    }
    // Success hands over the options; every failure above returns std::nullopt with its status.
    return {std::move(options), kExitOk};
}

}  // namespace digestsum
