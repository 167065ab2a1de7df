// The files of a batch, one at a time: the paths as given, and with -r the
// regular files under each folder, in name order.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tav {

struct BatchItem {
  std::string path;
  std::optional<std::string> error;  // a folder the walk could not read
};

class PathWalker {
 public:
  PathWalker(std::vector<std::string> paths, bool recursive);

  // The next file, or nothing at the end. A path given as an argument comes
  // back as it is (unless -r walks it); the walk keeps regular files only.
  std::optional<BatchItem> Next();

 private:
  struct Entry {
    std::string name;
    unsigned char type;  // d_type: DT_UNKNOWN when the file system does not say
  };
  // A folder being walked: its entries sorted by name and the next one to look at.
  struct Folder {
    std::string path;  // ends in '/'
    std::vector<Entry> entries;
    std::size_t next = 0;
  };

  // Reads a folder onto the stack; its error when it cannot be read. A folder
  // already walked (a symbolic link back up the tree, or to a sibling) is skipped.
  std::optional<std::string> Enter(const std::string& path, dev_t dev, ino_t ino);

  std::vector<std::string> paths_;
  std::size_t nextPath_ = 0;
  bool recursive_;
  std::vector<Folder> stack_;
  std::set<std::pair<dev_t, ino_t>> walked_;
};

}  // namespace tav
