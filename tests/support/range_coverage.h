// How many of the lines that show a value carry the file bytes it was
// decoded from and a typed value, per node type, and whether every range
// lies inside its node: for the coverage tool and the tests.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "support/inspect.h"

namespace tav::test {

struct RangeCoverage {
  std::size_t nodes = 0;
  std::size_t valueLines = 0;   // lines that show a value (headings and rules excluded)
  std::size_t rangedLines = 0;  // of all lines, those with a range
  std::size_t outside = 0;      // ranges not inside their node
  std::size_t typedLines = 0;   // value lines whose field has a typed value
};

// The bytes node n stands for: an ISO box whole, an AVI chunk with its header.
ByteRange NodeBytes(const Session& s, int n);

// Selects every node of the file open in `s` and adds its lines to the
// figures of its type (the node's label; an AVI list by "LIST" and its type).
void AddRangeCoverage(Session& s, std::map<std::string, RangeCoverage>& byType);

}  // namespace tav::test
