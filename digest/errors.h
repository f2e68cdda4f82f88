// The library's error objects. Every failure of the digest units is raised as
// an object of this hierarchy; each object carries its message and knows its
// class name at run time, which programs show to the user.
#pragma once

#include "digest/cxx20.h"

#include <exception>
#include <string>

#include "digest/export.h"

namespace digest {

class DIGEST_API Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }
    virtual const char* ClassName() const noexcept { return "Exception"; }

private:
    std::string message_;
};

// Hexadecimal text that does not parse.
class DIGEST_API EConvertError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EConvertError"; }
};

// A named file that cannot be opened for reading.
class DIGEST_API EFOpenError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EFOpenError"; }
};

// A read that failed part-way through a file.
class DIGEST_API EReadError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EReadError"; }
};

// An allocation inside the library that failed.
class DIGEST_API EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception("Out of memory") {}
    const char* ClassName() const noexcept override { return "EOutOfMemory"; }
};

}  // namespace digest
