#include "digestsum/digestsum.h"

#include <new>

#include "digest/errors.h"
#include "digestsum/options.h"
#include "digestsum/run_state.h"
#include "listers/output.h"

namespace digestsum {

int run_digestsum(int argc, char* const argv[], std::FILE* out, std::FILE* err) {
    const TParsed parsed = ParseOptions(argc, argv, out, err);
    if (!parsed.Options) return parsed.Status;
    TRun run(*parsed.Options, out, err);
    try {
        if (parsed.Options->Check) CheckLists(run);
        else PrintDigests(run);
    } catch (const std::bad_alloc&) {
        listers::report_memory_exhausted(err, kProgramName);
        return kExitFailure;
    } catch (const digest::EOutOfMemory&) {
        listers::report_memory_exhausted(err, kProgramName);
        return kExitFailure;
    }
    return run.Finish();
}

}  // namespace digestsum
