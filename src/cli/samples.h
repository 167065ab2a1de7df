// tavrelin-inspect --samples: every sample of every track (or of one), one
// JSON object per line, written as the cursor steps: memory does not grow
// with the number of samples.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace tav {

// Returns the exit status: 0, or 1 when the file cannot be opened (said on
// `err`), 2 when no track has the ID asked for.
int WriteSamples(const std::string& path, std::optional<std::uint32_t> track, std::ostream& out,
                 std::ostream& err);

}  // namespace tav
