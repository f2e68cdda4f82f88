#include "listers/output.h"

#ifndef _WIN32
#include <csignal>
#endif

namespace listers {

void print_hex(std::FILE* out, const unsigned char* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < count; ++i) {
        std::fputc(kDigits[bytes[i] >> 4], out);
        std::fputc(kDigits[bytes[i] & 0x0F], out);
    }
}

void report_broken_pipes() {
#ifndef _WIN32
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

}  // namespace listers
