// Merging one section into another. Not built yet: the destination is left as
// it is.
#include "config/ConfigSection.h"

std::int32_t ConfigSection::Merge(ConfigSection*, std::int32_t) { return 0; }
