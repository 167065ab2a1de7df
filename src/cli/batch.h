// A batch: every file of a walk loaded on N workers, each with a document of
// its own, and the reports handed back in the walk's order.
#pragma once

#include <cstddef>
#include <functional>

#include "cli/path_walk.h"
#include "cli/report.h"
#include "core/document.h"
#include "core/headless.h"

namespace tav {

// Loads one file in the worker's document and renders its report; it must not
// throw (a worker has nobody to throw to).
using RenderItem = std::function<FileReport(Document&, HeadlessToolkit&, const BatchItem&)>;
// Takes the next report in the walk's order; called by one worker at a time.
using WriteReport = std::function<void(FileReport&)>;

// Runs `render` for every file of `walker` on `jobs` workers (the calling
// thread being one of them) and passes the reports to `write` in the walk's
// order. At most two reports per worker are held at a time, the one being
// written included, whatever the number of files.
void RunBatch(PathWalker& walker, unsigned jobs, const RenderItem& render,
              const WriteReport& write);

// The batch's exit status: 1 when a file could not be opened, else 3 when the
// checks listed a problem in a file, else 0.
struct BatchTally {
  std::size_t files = 0;
  std::size_t unopened = 0;
  std::size_t withProblems = 0;

  void Count(const FileReport& r) {
    ++files;
    if (!r.opened) ++unopened;
    if (r.problems > 0) ++withProblems;
  }
  int ExitStatus() const { return unopened > 0 ? 1 : withProblems > 0 ? 3 : 0; }
};

// The machine's cores available to this process (at least 1).
unsigned AvailableCores();

}  // namespace tav
