// The AVI record tables of one file.
#pragma once

namespace tav {

struct AviState {};

}  // namespace tav
