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

// The failures of a named file carry the system's error number (errno) of
// the call that failed, 0 when there was none (an entry that opens but is not
// a regular file), for programs that report it in their own words.
class DIGEST_API EFileError : public Exception {
public:
    explicit EFileError(std::string message, int systemError = 0)
        : Exception(std::move(message)), systemError_(systemError) {}
    int SystemError() const noexcept { return systemError_; }

private:
    int systemError_;
};

// A named file that cannot be opened for reading.
class DIGEST_API EFOpenError : public EFileError {
public:
    using EFileError::EFileError;
    const char* ClassName() const noexcept override { return "EFOpenError"; }
};

// A read that failed part-way through a file.
class DIGEST_API EReadError : public EFileError {
public:
    using EFileError::EFileError;
    const char* ClassName() const noexcept override { return "EReadError"; }
};

// An allocation inside the library that failed.
class DIGEST_API EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception("Out of memory") {}
    const char* ClassName() const noexcept override { return "EOutOfMemory"; }
};

}  // namespace digest
