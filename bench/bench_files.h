// The sample files of a benchmark run: written once, on first use, into a
// temporary directory that is removed when the run ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "sample_files.h"

namespace tav::bench {

class BenchFiles {
 public:
  // The path of one file of the sample set; empty when the set could not be written.
  static std::string Path(std::string_view name) {
    static BenchFiles files;
    return files.ok_ ? (files.dir_ / std::string(name)).string() : std::string();
  }
  // One file of the large set, written on first use.
  static std::string LargePath(std::string_view name) {
    static BenchFiles files(true);
    return files.ok_ ? (files.dir_ / std::string(name)).string() : std::string();
  }
  BenchFiles(const BenchFiles&) = delete;
  BenchFiles& operator=(const BenchFiles&) = delete;
  ~BenchFiles() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

 private:
  explicit BenchFiles(bool large = false) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tavrelin-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    dir_ = tmpl;
    ok_ = large ? WriteLargeSampleSet(dir_) : WriteSampleSet(dir_);
  }
  std::filesystem::path dir_;
  bool ok_ = false;
};

}  // namespace tav::bench
