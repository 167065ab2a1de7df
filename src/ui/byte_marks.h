// Between a value line and its bytes: the caret on a line of the
// description marks the bytes it names in the dump, the caret on a dumped
// byte selects the description line that shows it. The dump's layout
// (DumpLayout) says which cell holds which byte.
#pragma once

#include "core/hexdump.h"
#include "ui/line_view.h"

namespace tav {

// Marks in `info` the dumped bytes of range r and brings the first into
// view (when reveal); clears the marks when none of r is dumped.
void MarkBytes(LineView& info, const DumpLayout& dump, ByteRange r, bool reveal = false);

// Marks in `info` the dumped bytes of `description`'s line `line` and brings
// the first into view; clears the marks when the line names none dumped.
void MarkBytesOfLine(const LineView& description, LineView& info, const DumpLayout& dump,
                     qsizetype line);

// The innermost line of `description` (the smallest range) that shows byte
// `b`; -1 when none does.
qsizetype InnermostLineHolding(const LineView& description, FileOffset b);

// Puts the caret of `description` on the innermost line (the smallest
// range) that holds the byte under `caret` in `info`; nothing while `info`
// has a selection or the caret is on no byte.
void SelectLineOfByte(LineView& description, const LineView& info, const DumpLayout& dump,
                      TextPos caret);

}  // namespace tav
