/*
 * Prints the usual console output, then tables of throughput ratios. ReportRuns keeps the
 * bytes_per_second of each benchmark under its full name, in first-seen order. Finalize then pairs
 * names that share a suffix under two prefixes and prints first / second. RunWithRatios runs every
 * benchmark through this reporter.
 */
#include "ratio_reporter.h"

#include <cstdio>
#include <string>
#include <utility>

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // Keeps single runs and median aggregates, and skips mean and stddev; with repetitions
        // they share one name, and the median comes later, so it replaces the single runs.
        if (run.run_type != Run::RT_Iteration && run.aggregate_name != "median") continue;
        auto it = run.counters.find("bytes_per_second");
        if (it == run.counters.end()) continue;
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
        // order_ keeps the first-seen order, so each table lists benchmarks in the order they ran.
        if (!bytesPerSecond_.count(name)) order_.push_back(name);
        bytesPerSecond_[name] = it->second.value;
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    // Each table pairs the benchmarks "<first>/X" and "<second>/X".
    static constexpr std::pair<const char*, const char*> kTables[] = {
        {"ours", "openssl"}, {"onepass", "separate"}, {"onepass", "openssl"}, {"threads2", "onepass"},
        {"ours", "libb2"}};
    for (const auto& [first, second] : kTables) {
        bool headed = false;
        const std::string prefix = std::string(first) + "/";
        for (const std::string& name : order_) {
            // Starts-with test: rfind from position 0 can match only at the start.
            if (name.rfind(prefix, 0) != 0) continue;
            const std::string rest = name.substr(prefix.size());
            auto peer = bytesPerSecond_.find(std::string(second) + "/" + rest);
            if (peer == bytesPerSecond_.end()) continue;
            if (!headed) {
                std::printf("\n%-40s %12s %12s %8s\n", "benchmark", (std::string(first) + " MB/s").c_str(),
                            (std::string(second) + " MB/s").c_str(), "ratio");
                headed = true;
            }
            const double ours = bytesPerSecond_[name];
            // A ratio above 1 means the first side is faster; for example, 500 MB/s against 400
            // MB/s prints 1.250.
            std::printf("%-40s %12.1f %12.1f %8.3f\n", rest.c_str(), ours / 1e6, peer->second / 1e6,
                        ours / peer->second);
        }
    }
}

int RunWithRatios(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Any argument the library does not know ends the program with 1 before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
