// tavrelin-inspect --diff: two files compared by their structure
// (core/diff.h), written as text blocks or one JSON object.
#pragma once

#include <ostream>

#include "cli/options.h"

namespace tav {

// Returns the exit status as diff(1) does: 0 when nothing differs, 1 when
// something does, 2 when a file cannot be opened or read as a known format
// (said on `err`).
int WriteDiff(const Options& o, std::ostream& out, std::ostream& err);

}  // namespace tav
