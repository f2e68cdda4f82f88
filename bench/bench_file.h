// The file that the file benchmarks read: 256 MiB of the benchmark data in
// the temporary folder, written once per run (and so read from the page
// cache) and removed at exit.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "bench_data.h"

inline constexpr std::size_t kBenchFileSize = 256u << 20;

inline const std::string& BenchFile() {
    static const std::string name = [] {
        std::string path = "/tmp/digest-bench-XXXXXX";
        const int fd = ::mkstemp(path.data());
        const std::string& block = BenchData(16u << 20);
        for (std::size_t done = 0; done < kBenchFileSize; done += block.size()) {
            if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) std::abort();
        }
        ::close(fd);
        std::atexit([] { std::remove(BenchFile().c_str()); });
        return path;
    }();
    return name;
}
