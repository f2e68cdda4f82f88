/*
 * Writes digests as lower-case hexadecimal and the lines of a digest list, so that each entry
 * stays on one line even when its name holds a newline. print_entry asks needs_escape which form
 * the name takes, puts the leading backslash in front of the digest, and hands the same choice to
 * print_name. The memory-exhausted line and the SIGPIPE setting are the other shared outputs.
 */
#include "listers/output.h"

#include <cstring>

#ifndef _WIN32
#include <csignal>
#endif

namespace listers {

void print_hex(std::FILE* out, const unsigned char* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < count; ++i) {
        // The high nibble comes first, so the byte 0xA5 prints as "a5".
        std::fputc(kDigits[bytes[i] >> 4], out);
        std::fputc(kDigits[bytes[i] & 0x0F], out);
    }
}

bool needs_escape(const char* name, Escaping escaping) {
    return std::strchr(name, '\n') != nullptr ||
           (escaping == Escaping::NewlineOrBackslash && std::strchr(name, '\\') != nullptr);
}

void print_name(std::FILE* out, const char* name, bool escaped) {
    if (!escaped) {
        std::fputs(name, out);
        return;
    }
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c == '\\') std::fputs("\\\\", out);
        else if (*c == '\n') std::fputs("\\n", out);
        else std::fputc(*c, out);
    }
}

void print_entry(std::FILE* out, const unsigned char* digest, std::size_t count, const char* separator,
                 const char* name) {
    // print_entry always asks with Escaping::Newline, so a name holding only backslashes is
    // written unchanged; "a", newline, "b" gives a line starting with a backslash and ending in
    // the text a\nb.
    const bool escaped = needs_escape(name, Escaping::Newline);
    if (escaped) std::fputc('\\', out);
    print_hex(out, digest, count);
    std::fputs(separator, out);
    print_name(out, name, escaped);
    std::fputc('\n', out);
}

void report_memory_exhausted(std::FILE* err, const char* program) {
    std::fprintf(err, "%s: memory exhausted\n", program);
}

void report_broken_pipes() {
#ifndef _WIN32
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

}  // namespace listers
