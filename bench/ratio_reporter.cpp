#include "ratio_reporter.h"

#include <cstdio>

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.run_type != Run::RT_Iteration && run.aggregate_name != "median") continue;
        auto it = run.counters.find("bytes_per_second");
        if (it == run.counters.end()) continue;
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
        if (!bytesPerSecond_.count(name)) order_.push_back(name);
        bytesPerSecond_[name] = it->second.value;
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::printf("\n%-40s %12s %12s %8s\n", "benchmark", "ours MB/s", "OpenSSL MB/s", "ratio");
    for (const std::string& name : order_) {
        if (name.rfind("ours/", 0) != 0) continue;
        const std::string rest = name.substr(5);
        auto peer = bytesPerSecond_.find("openssl/" + rest);
        if (peer == bytesPerSecond_.end()) continue;
        const double ours = bytesPerSecond_[name];
        std::printf("%-40s %12.1f %12.1f %8.3f\n", rest.c_str(), ours / 1e6, peer->second / 1e6,
                    ours / peer->second);
    }
}

int RunWithRatios(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
