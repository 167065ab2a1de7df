// Writes the benchmark's sample files into a directory, for bench/compare.sh
// and for trying the viewer on large files:
//   tavrelin_make_samples [--large] DIR
// With --large, the files past 4 GiB and their small counterparts instead.
// Prints one line per file: its path, then what it holds.
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "sample_files.h"

int main(int argc, char** argv) {
  const bool large = argc == 3 && std::string_view(argv[1]) == "--large";
  if (argc != 2 && !large) {
    std::fprintf(stderr, "usage: tavrelin_make_samples [--large] DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[argc - 1];
  if (!(large ? tav::bench::WriteLargeSampleSet(dir) : tav::bench::WriteSampleSet(dir))) {
    std::fprintf(stderr, "tavrelin_make_samples: cannot write the files into %s\n", argv[argc - 1]);
    return 1;
  }
  for (const auto& f : large ? tav::bench::LargeSampleSet() : tav::bench::SampleSet())
    std::printf("%s\t%s\n", (dir / f.name).c_str(), f.what.c_str());
  return 0;
}
