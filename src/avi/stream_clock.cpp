#include "avi/stream_clock.h"

#include "base/bytes.h"

namespace tav {

StreamClock::StreamClock(const StrhRecord& r, std::uint64_t units)
    : sampleSize_(r.dwSampleSize), start_(r.dwStart), scale_(r.dwScale), rate_(r.dwRate),
      units_(units) {
  if (scale_ == 0 || rate_ == 0) scale_ = rate_ = 0;
  if (r.fccType != FourCC("auds")) {
    bytes_ = units_ * sampleSize_;
    return;
  }
  // Audio chunks hold whole blocks of nBlockAlign bytes: a fixed sample size
  // that disagrees is the block's.
  blockAlign_ = r.audioFormat.nBlockAlign;
  if (sampleSize_ != 0 && blockAlign_ != 0) sampleSize_ = blockAlign_;
  // Muxers of compressed audio write placeholders there: a block of at most
  // 4 bytes holds no compressed frame (ffmpeg writes 2 for E-AC-3, whose
  // every chunk is one frame of dwScale / dwRate), and a "fixed" size of one
  // AAC or MP3 frame's samples is the frames' varying size.
  const std::uint16_t tag = r.audioFormat.wFormatTag;
  // An extensible format's sub-format GUID starts with the tag it stands for.
  const std::uint16_t base =
      tag == 0xFFFE
          ? static_cast<std::uint16_t>(r.audioFormat.subFormat[0] | r.audioFormat.subFormat[1] << 8)
          : tag;
  const bool pcm = base == 0x0001 || base == 0x0003;
  const bool aac = tag == 0x00FF || tag == 0x1600 || tag == 0x1602 || tag == 0x706D;
  const bool mp3 = tag == 0x0055;
  if (!pcm && sampleSize_ == 0 && blockAlign_ <= 4) blockAlign_ = 0;
  if ((aac && (blockAlign_ == 1024 || blockAlign_ == 4096) && sampleSize_ == blockAlign_) ||
      (mp3 && blockAlign_ == 1152 && sampleSize_ == 1152))
    sampleSize_ = 0;
  bytes_ = units_ * sampleSize_;
}

}  // namespace tav
