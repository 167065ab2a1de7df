// Loads arbitrary bytes as a file through the same document the window
// uses, selects every node of the tree and reads a few memory ranges.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/document.h"
#include "core/headless.h"
#include "core/hexdump.h"
#include "output/format.h"

namespace {

// The input lives in an anonymous in-memory file, opened by name like any other.
struct MemoryFile {
  int fd = memfd_create("tavrelin-fuzz", MFD_CLOEXEC);
  std::string name = "/proc/self/fd/" + std::to_string(fd);
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryFile file;
  if (file.fd < 0) return 0;
  if (ftruncate(file.fd, 0) != 0) return 0;
  if (size > 0 && pwrite(file.fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;

  tav::HeadlessToolkit ui;
  // A small scratch buffer keeps runs fast and reaches the "payload larger
  // than the buffer" paths with small inputs.
  tav::Document doc(ui, 1 << 16);
  tav::OpenFile(doc, file.name);
  for (int n = 0; n < ui.TreeNodeCount(); ++n) {
    ui.TreeSelect(n);
    tav::ShowSelectedNode(doc);
  }
  const std::uint32_t ranges[][2] = {{0, 0x40},
                                     {0, 0xFFFFFF},
                                     {static_cast<std::uint32_t>(size / 2), 0x31},
                                     {static_cast<std::uint32_t>(size), 1},
                                     {0xFFFFFFF0u, 0x20}};
  for (const auto& r : ranges) {
    ui.SetOffsetEditText(tav::FormatHexPlain(r[0]));
    ui.SetSizeEditText(tav::FormatHexPlain(r[1]));
    tav::Button1Click(doc);
  }
  return 0;
}
