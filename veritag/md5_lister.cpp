#include "veritag/md5_lister.h"

#include <cerrno>
#include <new>

#include "listers/data_file.h"
#include "listers/output.h"
#include "veritag/system_error.h"

namespace veritag {

namespace {

constexpr const char* kUsageText =
    "veritag revision 1.0 (md5/win32 lister)\n"
    "https://example.org/digest-suite/\n"
    "\n"
    "usage: veritag file[spec]\n"
    "No additional commandline options available!\n";

// Heads the report of a read error.
constexpr const char* kReadErrorName = "MD5 digest";
// Heads the report of a failed write of the digest lines.
constexpr const char* kStandardOutputName = "standard output";
// Heads the report of an exhausted memory.
constexpr const char* kProgramName = "veritag";

}  // namespace

int run_md5_lister(int argc, char* const argv[], std::FILE* out, std::FILE* err) {
    if (argc < 2) {
        std::fputs(kUsageText, out);
        return kListerTrouble;
    }
    // A digest line that never arrived must not pass for a complete list;
    // the report names the error of the write that failed.
    const auto output_failed = [&](int error) {
        report_system_error(err, kStandardOutputName, error != 0 ? error : EIO);
        return kListerTrouble;
    };
    // Names of any length are used as they are; no fixed name buffer.
    for (int i = argc - 1; i >= 1; --i) {
        const char* name = argv[i];
        const listers::DataFile file(name, "rb");
        if (!file) {
            report_system_error(err, name, errno);
            continue;
        }
        Md5Digest digest;
        try {
            // After a read error the line still comes, with an all-zero digest.
            if (const int error = listers::digest_stream<listers::Md5>(file.get(), digest, kListerRequestSize)) {
                digest.fill(0);
                report_system_error(err, kReadErrorName, error);
            }
        } catch (const std::bad_alloc&) {
            listers::report_memory_exhausted(err, kProgramName);
            return kListerTrouble;
        }
        errno = 0;
        listers::print_entry(out, digest, "  ", name);
        // The list is broken from here on: no further file is read.
        if (std::ferror(out)) return output_failed(errno);
    }
    errno = 0;
    if (std::fflush(out) != 0 || std::ferror(out)) return output_failed(errno);
    return kListerOk;
}

}  // namespace veritag
