#include "listers/data_file.h"

#include <new>

namespace listers {

DataFile::~DataFile() {
    if (file_ != nullptr) std::fclose(file_);
}

void DataFile::open(const char* name, const char* mode) {
    std::FILE* file = std::fopen(name, mode);
    if (file == nullptr) return;
    if (buffer_ == nullptr) buffer_.reset(new (std::nothrow) char[kFileBufferSize]);
    // Before any read, as setvbuf requires; on failure the default buffer stays.
    if (buffer_ != nullptr) std::setvbuf(file, buffer_.get(), _IOFBF, kFileBufferSize);
    file_ = file;
}

}  // namespace listers
