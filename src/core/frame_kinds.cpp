#include "core/frame_kinds.h"

#include <algorithm>

#include "core/document.h"

namespace tav {
namespace {

// A read past the first bytes (a VP9 superframe index, an AV1 frame after
// a hidden one, the slice after a long SEI) takes at most this many.
constexpr std::uint32_t kMoreBytes = 1024;

}  // namespace

// A sample of the file: its first bytes read once, any other bytes the
// reader asks for read on their own.
class FrameKinds::FileSample final : public SampleBytes {
 public:
  FileSample(FrameKinds& k, const Sample& s) : k_(k), at_(s.offset) {
    size = s.size;
    const auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(s.size, kHeadBytes));
    const std::span<const std::uint8_t> b = k.blockBytes_;
    if (s.offset >= k.blockAt_ && s.offset - k.blockAt_ <= b.size() &&
        want <= b.size() - (s.offset - k.blockAt_)) {
      head_ = b.subspan(static_cast<std::size_t>(s.offset - k.blockAt_), want);
    } else {
      const std::uint32_t count = s.size < kHeadBytes ? kBlockBytes : kHeadBytes;
      k.blockBytes_ = ReadView(k.handle_, k.block_, count, s.offset).bytes();
      k.blockAt_ = s.offset;
      head_ = k.blockBytes_.subspan(0, std::min<std::size_t>(want, k.blockBytes_.size()));
    }
    headSize = head_.size();
  }
  std::span<const std::uint8_t> At(std::uint64_t pos, std::uint32_t count) override {
    if (pos >= size) return {};
    const std::uint64_t n = std::min<std::uint64_t>(count, size - pos);
    if (pos < head_.size() && n <= head_.size() - pos)
      return head_.subspan(static_cast<std::size_t>(pos), static_cast<std::size_t>(n));
    const auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(n, kMoreBytes));
    return ReadView(k_.handle_, k_.more_, want, AddOffset(at_, pos)).bytes();
  }

 private:
  FrameKinds& k_;
  FileOffset at_;
  std::span<const std::uint8_t> head_;
};

FrameKinds::FrameKinds(const Document& doc, std::size_t k)
    : reader_(TrackCodecSetup(doc, k)), block_(kBlockBytes), more_(kMoreBytes) {
  if (reader_.codec() != VideoCodec::kNone) handle_ = OpenFileHandle(LoadedFileName(doc));
}

FrameKinds::~FrameKinds() = default;

FrameFacts FrameKinds::Kind(const Sample& s) {
  if (!readable() || s.size == 0) return {};
  FileSample bytes(*this, s);
  return reader_.Read(bytes);
}

}  // namespace tav
