// The report that POSIX perror writes, on a stream of the caller's choice so
// that the tools' logic can be run in-process with captured streams.
#pragma once

#include <cstdio>
#include <cstring>

namespace veritag {

// `name`, ": " and the system's text for `error`, then a newline; an empty
// name gives the text alone, as perror does.
inline void report_system_error(std::FILE* err, const char* name, int error) {
    if (name[0] != '\0') std::fprintf(err, "%s: ", name);
    std::fprintf(err, "%s\n", std::strerror(error));
}

}  // namespace veritag
