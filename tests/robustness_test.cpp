// Whatever a file holds, loading it leaves no trace: no descriptor left
// open, no byte or time of the file changed, no state carried to the next file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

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

TEST(Robustness, ThousandLoadsLeaveNoDescriptorOpen) {
  std::vector<std::unique_ptr<TempFile>> files;
  for (const auto& b : Samples()) files.push_back(std::make_unique<TempFile>(b));
  const int before = OpenDescriptors();
  Session s;
  for (int i = 0; i < 1000; ++i) {
    s.Open(files[static_cast<std::size_t>(i) % files.size()]->path());
    if (i % 97 == 0) {
      for (int n = 0; n < s.ui.TreeNodeCount(); ++n) s.Select(n);
      s.ui.SetOffsetEditText("0");
      s.ui.SetSizeEditText("100");
      Button1Click(s.doc);
    }
  }
  s.Open(files[0]->path() + ".missing");
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST(Robustness, TheFileIsNeverWritten) {
  for (const auto& bytes : Samples()) {
    TempFile file(bytes);
    struct stat before {};
    ASSERT_EQ(stat(file.path().c_str(), &before), 0);
    Session s;
    s.Open(file.path());
    for (int n = 0; n < s.ui.TreeNodeCount(); ++n) s.Select(n);
    s.ui.SetOffsetEditText("0");
    s.ui.SetSizeEditText("FFFFFF");
    Button1Click(s.doc);
    struct stat after {};
    ASSERT_EQ(stat(file.path().c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    std::ifstream in(file.path(), std::ios::binary);
    const Bytes now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(now, bytes);
  }
}

}  // namespace
}  // namespace tav
