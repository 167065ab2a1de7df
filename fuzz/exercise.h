// What every fuzz target does with a file: load it through the same
// document the window uses, select every node of the tree and read a few
// memory ranges, among them ranges that run past the end and past 4 GiB.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/document.h"
#include "core/frame_kinds.h"
#include "core/gop.h"
#include "core/headless.h"
#include "core/hexdump.h"
#include "output/format.h"

namespace tav::fuzz {

// The input lives in an anonymous in-memory file, opened by name like any other.
struct MemoryFile {
  int fd = memfd_create("tavrelin-fuzz", MFD_CLOEXEC);
  std::string name = "/proc/self/fd/" + std::to_string(fd);
};

inline void ExerciseDocument(const std::uint8_t* data, std::size_t size) {
  static MemoryFile file;
  if (file.fd < 0) return;
  if (ftruncate(file.fd, 0) != 0) return;
  if (size > 0 && pwrite(file.fd, data, size, 0) != static_cast<ssize_t>(size)) return;

  HeadlessToolkit ui;
  // A small scratch buffer keeps runs fast and reaches the "payload larger
  // than the buffer" paths with small inputs.
  Document doc(ui, 1 << 16);
  OpenFile(doc, file.name);
  for (int n = 0; n < ui.TreeNodeCount(); ++n) {
    ui.TreeSelect(n);
    ShowSelectedNode(doc);
    // Listings made when read (index entries, a movi list's chunks): read
    // their first lines, as a pane would.
    const std::size_t lines = std::min<std::size_t>(ui.description.size(), 4096);
    for (std::size_t i = 0; i < lines; ++i) {
      (void)ui.description[i];
      (void)ui.description.range(i);
    }
  }
  const std::uint32_t ranges[][2] = {{0, 0x40},
                                     {0, 0xFFFFFF},
                                     {static_cast<std::uint32_t>(size / 2), 0x31},
                                     {static_cast<std::uint32_t>(size), 1},
                                     {0xFFFFFFF0u, 0x20}};
  for (const auto& r : ranges) {
    ui.SetOffsetEditText(FormatHexPlain(r[0]));
    ui.SetSizeEditText(FormatHexPlain(r[1]));
    RunReadMemory(doc);
  }
  // Every video sample's frame header, and the groups of pictures.
  const auto tracks = SampleTracks(doc);
  for (std::size_t k = 0; k < tracks.size(); ++k) {
    if (tracks[k]->kind != TrackKind::kVideo) continue;
    FrameKinds kinds(doc, k);
    MeasureGops(*tracks[k], kinds);
  }
}

}  // namespace tav::fuzz
