#include "digestsum/digestsum.h"

#include <new>

#include "digest/errors.h"
#include "digestsum/options.h"
#include "digestsum/run_state.h"
#include "listers/output.h"

namespace digestsum {

namespace {

// Memory that runs out anywhere, the command line included, ends the run
// with one line; the whole lines written before it stay.
int MemoryExhausted(std::FILE* err) {
    listers::report_memory_exhausted(err, kProgramName);
    return kExitFailure;
}

}  // namespace

int run_digestsum(int argc, char* const argv[], std::FILE* out, std::FILE* err) {
    try {
        const TParsed parsed = ParseOptions(argc, argv, out, err);
        if (!parsed.Options) return parsed.Status;
        TRun run(*parsed.Options, out, err);
        try {
            if (parsed.Options->Check) CheckLists(run);
            else PrintDigests(run);
        } catch (const std::bad_alloc&) {
            run.FlushOutput();
            return MemoryExhausted(err);
        } catch (const digest::EOutOfMemory&) {
            run.FlushOutput();
            return MemoryExhausted(err);
        }
        return run.Finish();
    } catch (const std::bad_alloc&) {
        return MemoryExhausted(err);
    } catch (const digest::EOutOfMemory&) {
        return MemoryExhausted(err);
    }
}

}  // namespace digestsum
