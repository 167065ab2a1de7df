// Whatever a file holds, loading it leaves no trace: no descriptor left
// open, no byte or time of the file changed, no state carried to the next file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/hexdump.h"
#include "support/builders.h"
#include "support/inspect.h"

namespace tav {
namespace {

using namespace tav::test;

int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Small files of both formats, well-formed and broken.
std::vector<Bytes> Samples() {
  const Bytes ftyp = Box("ftyp", Bytes{'i', 's', 'o', 'm', 0, 0, 0, 1, 'i', 's', 'o', 'm'});
  const Bytes mvhd = FullBox("mvhd", 0, 0, Bytes(96, 0));
  return {
      Concat({ftyp, Box("moov", {mvhd}), Box("mdat", Bytes(40, 0xAB))}),
      Concat({ftyp, BoxWithSize("moov", 0x7FFFFFFF, mvhd)}),
      Concat({ftyp, Box64("mdat", Bytes(8, 1)), Box("moov", {mvhd})}),
      Riff("AVI ", {List("hdrl", {Chunk("avih", Bytes(56, 0))}), List("movi", {})}),
      Riff("AVI ", {ChunkWithSize("idx1", 0xFFFFFFF0, Bytes(16, 0x10))}),
      Bytes{'R', 'I', 'F', 'F'},
      Bytes(300, 0xFF),
  };
}

// The real files of the tests, read in place: tests/data/<area>/*, reproducers included.
std::vector<std::string> DataFiles() {
  std::vector<std::string> paths;
  for (const auto& e : std::filesystem::recursive_directory_iterator(TAVRELIN_TEST_DATA))
    if (e.is_regular_file() && e.path().extension() != ".md") paths.push_back(e.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Selects every node of the tree, then reads memory at the start, across the
// middle and past the end of the file.
void SelectEverythingAndRead(Session& s) {
  for (int n = 0; n < s.ui.TreeNodeCount(); ++n) s.Select(n);
  for (const char* offset : {"0", "100", "FFFFFFF0"}) {
    s.ui.SetOffsetEditText(offset);
    s.ui.SetSizeEditText("FFFFFF");
    RunReadMemory(s.doc);
  }
}

TEST(Robustness, ThousandLoadsLeaveNoDescriptorOpen) {
  std::vector<std::unique_ptr<TempFile>> files;
  for (const auto& b : Samples()) files.push_back(std::make_unique<TempFile>(b));
  std::vector<std::string> paths = DataFiles();
  ASSERT_GE(paths.size(), 7u);
  for (const auto& f : files) paths.push_back(f->path());
  const int before = OpenDescriptors();
  Session s;
  for (int i = 0; i < 1000; ++i) {
    s.Open(paths[static_cast<std::size_t>(i) % paths.size()]);
    if (i % 97 == 0) SelectEverythingAndRead(s);
  }
  s.Open(files[0]->path() + ".missing");
  EXPECT_EQ(OpenDescriptors(), before);
}

struct FileState {
  Bytes bytes;
  struct timespec modified {};
};

FileState StateOf(const std::string& path) {
  FileState state;
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  state.modified = st.st_mtim;
  std::ifstream in(path, std::ios::binary);
  state.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return state;
}

TEST(Robustness, TheFileIsNeverWritten) {
  std::vector<std::unique_ptr<TempFile>> files;
  for (const auto& b : Samples()) files.push_back(std::make_unique<TempFile>(b));
  std::vector<std::string> paths = DataFiles();
  for (const auto& f : files) paths.push_back(f->path());
  for (const auto& path : paths) {
    const FileState before = StateOf(path);
    Session s;
    s.Open(path);
    SelectEverythingAndRead(s);
    // Opening the file again, as Reload does, after the dumps reopened it.
    s.Open(path);
    const FileState after = StateOf(path);
    EXPECT_EQ(after.modified.tv_sec, before.modified.tv_sec) << path;
    EXPECT_EQ(after.modified.tv_nsec, before.modified.tv_nsec) << path;
    EXPECT_EQ(after.bytes, before.bytes) << path;
  }
}

}  // namespace
}  // namespace tav
