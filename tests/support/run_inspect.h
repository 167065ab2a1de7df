// Runs the real tavrelin-inspect binary, for the end-to-end tests.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tav::test {

struct InspectOutcome {
  int status = -1;
  std::string out;
  std::string err;  // only from RunShell and RunInspectWithErr
};

// s as one shell word.
inline std::string QuoteArg(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A file under tests/data.
inline std::string DataPath(const std::string& relative) {
  return std::string(TAVRELIN_TEST_DATA) + "/" + relative;
}

// Runs a shell command line; its standard output is kept, and its standard
// error too unless the command redirects it.
inline InspectOutcome RunShell(const std::string& cmd) {
  InspectOutcome r;
  char errPath[] = "/tmp/tavrelin-err-XXXXXX";
  const int errFd = mkstemp(errPath);
  if (errFd < 0) return r;
  close(errFd);
  FILE* p = popen(("{ " + cmd + " ; } 2>" + QuoteArg(errPath)).c_str(), "r");
  if (p) {
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  if (FILE* e = fopen(errPath, "r")) {
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), e)) > 0) r.err.append(buf.data(), n);
    fclose(e);
  }
  unlink(errPath);
  return r;
}

// Runs tavrelin-inspect with the given (already quoted) arguments; standard error is dropped.
inline InspectOutcome RunInspectBinary(const std::string& args) {
  return RunShell(std::string(TAVRELIN_INSPECT_BIN) + " " + args + " 2>/dev/null");
}

// The same, with standard error kept.
inline InspectOutcome RunInspectWithErr(const std::string& args) {
  return RunShell(std::string(TAVRELIN_INSPECT_BIN) + " " + args);
}

// `tavrelin-inspect --json --all path`, parsed (a discarded value when it is not JSON).
inline nlohmann::json InspectAll(const std::string& path) {
  return nlohmann::json::parse(RunInspectBinary("--json --all " + QuoteArg(path)).out, nullptr,
                               false);
}

// The lines a selected ISO box shows after its three header lines and the separator.
inline std::vector<std::string> BoxLines(const nlohmann::json& j, int node) {
  const auto all = j["selections"][node]["description"].get<std::vector<std::string>>();
  if (all.size() < 4) return {};
  return {all.begin() + 4, all.end()};
}

}  // namespace tav::test
