// Reads every line of a buffer once, as the command line prints them; lines
// of sources are made here. Returns the characters read.
#pragma once

#include <cstddef>

#include "output/line_buffer.h"

namespace tav::bench {

inline std::size_t ReadAllLines(const LineBuffer& lines) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) chars += lines[i].size();
  return chars;
}

}  // namespace tav::bench
