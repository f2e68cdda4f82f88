// digestsum: prints or checks message digests of files, every digest asked
// for computed in one read of each file, in the line formats and with the
// messages of GNU md5sum, sha256sum and cksum.
#pragma once

#include <cstdio>

#include "digestsum/texts.h"

namespace digestsum {

// The whole program over the given streams; returns the exit status. The
// words are UTF-8 on Windows (see platform.h).
int run_digestsum(int argc, char* const argv[], std::FILE* out, std::FILE* err);

}  // namespace digestsum
