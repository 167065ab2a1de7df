// The text BOX_Description shows until the first file is opened: the
// program's title and what changed in each released version.
#pragma once

#include "output/line_buffer.h"

namespace tav {

LineBuffer StartupBanner();

}  // namespace tav
