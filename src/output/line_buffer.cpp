#include "output/line_buffer.h"

namespace tav {

std::string LineBuffer::joined() const {
  std::string out;
  out.reserve(text_.size() + ends_.size());
  for (std::size_t i = 0; i < ends_.size(); ++i) {
    if (i) out.push_back('\n');
    out.append((*this)[i]);
  }
  return out;
}

std::vector<std::string> LineBuffer::toVector() const {
  std::vector<std::string> out;
  out.reserve(ends_.size());
  for (std::size_t i = 0; i < ends_.size(); ++i) out.emplace_back((*this)[i]);
  return out;
}

}  // namespace tav
