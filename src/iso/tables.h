// The ISO record tables of one file.
#pragma once

namespace tav {

struct IsoState {};

}  // namespace tav
