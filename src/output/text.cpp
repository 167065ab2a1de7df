/*
 * Checks and writes UTF-8 and turns byte text from files into UTF-8. Valid UTF-8 is kept as it is;
 * other text goes through an iconv CP949 descriptor opened per call. When that descriptor cannot
 * be opened, ASCII bytes stay and every other byte becomes U+FFFD. DecodeByteText pairs the result
 * with a text FieldValue.
 */
#include "output/text.h"

#include <iconv.h>

#include <cerrno>

namespace tav {

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len = 0;
    char32_t cp = 0;
    // Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms and are refused here, as
    // are 0x80 to 0xBF and 0xF5 up.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the string is invalid.
    if (n - i < static_cast<std::size_t>(len)) return false;
    for (int k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      // Each continuation byte must have the form 10xxxxxx.
      if ((cc & 0xC0) != 0x80) return false;
      cp = cp << 6 | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += static_cast<std::size_t>(len);
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t c) {
  // Unencodable values are written as U+FFFD. Example: U+00A9 gives 0xC0 | 2 = C2, then 0x80 |
  // 0x29 = A9.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementChar;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | c >> 6));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | c >> 18));
    out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

namespace {

// One iconv descriptor per call keeps documents independent of each other.
class Cp949Decoder {
 public:
  // iconv_open returns (iconv_t)-1 on failure, which ok() checks before use and before closing.
  Cp949Decoder() : cd_(iconv_open("UTF-8", "CP949")) {}
  ~Cp949Decoder() {
    if (ok()) iconv_close(cd_);
  }
  Cp949Decoder(const Cp949Decoder&) = delete;
  Cp949Decoder& operator=(const Cp949Decoder&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Decodes as much as it can; a byte that starts no valid sequence becomes U+FFFD.
  std::string decode(std::string_view in) {
    std::string out;
    // A two-byte CP949 character becomes three UTF-8 bytes, hence one and a half times the input.
    out.reserve(in.size() * 3 / 2 + 4);
    char buf[256];
    std::size_t pos = 0;
    while (pos < in.size()) {
      char* src = const_cast<char*>(in.data() + pos);
      std::size_t srcLeft = in.size() - pos;
      char* dst = buf;
      std::size_t dstLeft = sizeof buf;
      const std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      // errno is read at once, before the append can change it.
      const int err = errno;
      // What iconv wrote before stopping is kept, whatever the reason it stopped.
      out.append(buf, static_cast<std::size_t>(dst - buf));
      pos = static_cast<std::size_t>(src - in.data());
      // Success means all input was taken.
      if (r != static_cast<std::size_t>(-1)) break;
      // Only the output buffer was full; the next pass converts into the emptied buffer.
      if (err == E2BIG) continue;
      // EILSEQ or EINVAL (truncated sequence): replace one byte and go on.
      AppendUtf8(out, kReplacementChar);
      ++pos;
      // Resets the descriptor's state before going on after the skipped byte.
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

namespace {

std::string DecodedText(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  Cp949Decoder decoder;
  // Without a CP949 converter, ASCII bytes are kept and every other byte becomes U+FFFD.
  if (decoder.ok()) return decoder.decode(bytes);
  std::string out;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    AppendUtf8(out, c < 0x80 ? char32_t{c} : kReplacementChar);
  }
  return out;
}

}  // namespace

Shown DecodeByteText(std::string_view bytes) {
  std::string text = DecodedText(bytes);
  FieldValue value = FieldValue::Text(text);
  return {std::move(text), std::move(value)};
}

}  // namespace tav
