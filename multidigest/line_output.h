// Where the report's lines go: standard output in the program, a captured
// list of lines in tests that run the report in-process.
#pragma once

#include <string_view>

namespace multidigest {

class LineOutput {
public:
    // Writes one line; the output adds its own line end.
    virtual void WriteLine(std::string_view text) = 0;

protected:
    ~LineOutput() = default;
};

}  // namespace multidigest
