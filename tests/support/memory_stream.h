// A TStream over bytes in memory that can also misbehave on purpose: stop
// delivering early (a file that shrank) or fail part-way (a damaged disk).
#pragma once

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "digest/errors.h"
#include "digest/stream.h"

namespace testing_support {

class MemoryStream : public digest::TStream {
public:
    explicit MemoryStream(std::string data) : data_(std::move(data)) {}

    // Delivers no byte at or past this offset, although Size() still
    // reports the whole data.
    void DeliverUpTo(std::size_t offset) { deliverLimit_ = offset; }
    // A read that reaches this offset raises EReadError.
    void FailAt(std::size_t offset) { failAt_ = offset; }
    const std::vector<std::size_t>& Requests() const { return requests_; }

    std::int64_t Position() const override { return static_cast<std::int64_t>(position_); }
    void SetPosition(std::int64_t position) override { position_ = static_cast<std::size_t>(position); }
    std::int64_t Size() const override { return static_cast<std::int64_t>(data_.size()); }

    std::size_t Read(void* buffer, std::size_t count) override {
        requests_.push_back(count);
        if (count > 0 && position_ + count > failAt_) throw digest::EReadError("simulated read error");
        const std::size_t end = std::min({data_.size(), deliverLimit_, position_ + count});
        const std::size_t got = end > position_ ? end - position_ : 0;
        if (got != 0) std::memcpy(buffer, data_.data() + position_, got);
        position_ += got;
        return got;
    }

private:
    std::string data_;
    std::size_t position_ = 0;
    std::size_t deliverLimit_ = std::numeric_limits<std::size_t>::max();
    std::size_t failAt_ = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> requests_;
};

}  // namespace testing_support
