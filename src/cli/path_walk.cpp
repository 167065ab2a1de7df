#include "cli/path_walk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tav {

PathWalker::PathWalker(std::vector<std::string> paths, bool recursive)
    : paths_(std::move(paths)), recursive_(recursive) {}

std::optional<std::string> PathWalker::Enter(const std::string& path, dev_t dev, ino_t ino) {
  if (!walked_.insert({dev, ino}).second) return std::nullopt;
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return strerrordesc_np(errno);
  Folder folder;
  folder.path = path.empty() || path.back() != '/' ? path + '/' : path;
  int readError = 0;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(dir);
    if (e == nullptr) {
      readError = errno;
      break;
    }
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    folder.entries.push_back({e->d_name, e->d_type});
  }
  ::closedir(dir);
  if (readError != 0) return strerrordesc_np(readError);
  std::sort(folder.entries.begin(), folder.entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  stack_.push_back(std::move(folder));
  return std::nullopt;
}

std::optional<BatchItem> PathWalker::Next() {
  for (;;) {
    if (!stack_.empty()) {
      Folder& folder = stack_.back();
      if (folder.next == folder.entries.size()) {
        stack_.pop_back();
        continue;
      }
      const Entry& entry = folder.entries[folder.next++];
      std::string path = folder.path + entry.name;
      if (entry.type == DT_REG) return BatchItem{std::move(path), std::nullopt};
      if (entry.type != DT_DIR && entry.type != DT_LNK && entry.type != DT_UNKNOWN) continue;
      // Symbolic links are followed: to a file, to a folder not walked yet.
      struct stat st {};
      if (::stat(path.c_str(), &st) != 0) {
        // Gone since the folder was read, or a dangling or looping link: no file.
        if (errno == ENOENT || errno == ELOOP) continue;
        return BatchItem{std::move(path), std::nullopt};
      }
      if (S_ISREG(st.st_mode)) return BatchItem{std::move(path), std::nullopt};
      if (!S_ISDIR(st.st_mode)) continue;
      // Enter may grow the stack: `folder` is not used after it.
      if (auto error = Enter(path, st.st_dev, st.st_ino)) return BatchItem{path, error};
      continue;
    }
    if (nextPath_ == paths_.size()) return std::nullopt;
    std::string path = paths_[nextPath_++];
    if (recursive_) {
      struct stat st {};
      if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        // Each path is a walk of its own: a folder given twice is walked twice.
        walked_.clear();
        if (auto error = Enter(path, st.st_dev, st.st_ino)) return BatchItem{path, error};
        continue;
      }
    }
    return BatchItem{std::move(path), std::nullopt};
  }
}

}  // namespace tav
