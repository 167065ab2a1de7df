// Writes the benchmark's sample files into a directory, for bench/compare.sh
// and for trying the viewer on large files:
//   tavrelin_make_samples [--large | --cli] DIR
// With --large, the files past 4 GiB and their small counterparts instead;
// with --cli, the files of the command line's memory benchmark.
// Prints one line per file: its path, then what it holds.
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "sample_files.h"

int main(int argc, char** argv) {
  const std::string_view set = argc == 3 ? argv[1] : "";
  if (argc != 2 && set != "--large" && set != "--cli") {
    std::fprintf(stderr, "usage: tavrelin_make_samples [--large | --cli] DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[argc - 1];
  const bool written = set == "--large" ? tav::bench::WriteLargeSampleSet(dir)
                       : set == "--cli" ? tav::bench::WriteCliSampleSet(dir)
                                        : tav::bench::WriteSampleSet(dir);
  if (!written) {
    std::fprintf(stderr, "tavrelin_make_samples: cannot write the files into %s\n", argv[argc - 1]);
    return 1;
  }
  const auto files = set == "--large" ? tav::bench::LargeSampleSet()
                     : set == "--cli" ? tav::bench::CliSampleSet()
                                      : tav::bench::SampleSet();
  for (const auto& f : files)
    std::printf("%s\t%s\n", (dir / f.name).c_str(), f.what.c_str());
  return 0;
}
