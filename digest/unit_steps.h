// The steps of each unit's functions in sets (what they hold: set_steps.h),
// each defined in its unit's *_in_sets.cpp; the catalogue's rows point to
// them. Declared once here, opaque, so that the catalogue names them without
// the machinery of sets. Internal to the library: not installed.
#pragma once

namespace digest {

struct TDigestSteps;

extern const TDigestSteps kMD5Steps;
extern const TDigestSteps kSHA1Steps;
extern const TDigestSteps kSHA256Steps;
extern const TDigestSteps kSHA512Steps;
extern const TDigestSteps kSpongeSteps;
extern const TDigestSteps kSM3Steps;
extern const TDigestSteps kBLAKE2bSteps;
extern const TDigestSteps kBLAKE2sSteps;
extern const TDigestSteps kBLAKE3Steps;
extern const TDigestSteps kChecksumSteps;

}  // namespace digest
