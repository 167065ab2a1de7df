// Arbitrary bytes as a whole file: detection, both walks from the top.
#include <cstdint>

#include "exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tav::fuzz::ExerciseDocument(data, size);
  return 0;
}
