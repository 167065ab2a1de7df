// Arbitrary bytes inside a well-formed file: the first byte picks a
// skeleton (an ISO or AVI file down to one container), the rest becomes that
// container's content, and every enclosing size is made to fit. Mutations
// then land in the inner boxes and chunks instead of breaking the outer ones.
#include <cstdint>

#include "exercise.h"
#include "skeletons.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const tav::test::Bytes inner(data + 1, data + size);
  const tav::test::Bytes file = tav::fuzz::BuildSkeleton(data[0], inner);
  tav::fuzz::ExerciseDocument(file.data(), file.size());
  return 0;
}
