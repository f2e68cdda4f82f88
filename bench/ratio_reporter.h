// A console reporter that, after the usual table, prints for every pair of
// benchmarks "ours/X" and "openssl/X" the throughput ratio ours / OpenSSL.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::map<std::string, double> bytesPerSecond_;
    std::vector<std::string> order_;
};

// Runs the registered benchmarks with this reporter.
int RunWithRatios(int argc, char** argv);
