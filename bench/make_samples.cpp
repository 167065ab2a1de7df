// Writes the benchmark's sample files into a directory, for bench/compare.sh
// and for trying the viewer on large files:
//   tavrelin_make_samples DIR
// Prints one line per file: its path, then what it holds.
#include <cstdio>
#include <filesystem>

#include "sample_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavrelin_make_samples DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  if (!tav::bench::WriteSampleSet(dir)) {
    std::fprintf(stderr, "tavrelin_make_samples: cannot write the files into %s\n", argv[1]);
    return 1;
  }
  for (const auto& f : tav::bench::SampleSet())
    std::printf("%s\t%s\n", (dir / f.name).c_str(), f.what.c_str());
  return 0;
}
