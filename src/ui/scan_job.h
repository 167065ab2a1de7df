// The state a scan of the movi lists shares between its thread and the
// window (window_scan.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "avi/movi_scan.h"
#include "ui/main_window.h"

namespace tav {

struct MainWindow::ScanJob {
  std::atomic<std::uint64_t> done{0}, total{0};
  std::atomic<bool> cancel{false};
  std::atomic<bool> finished{false};
  std::shared_ptr<MoviScan> result = std::make_shared<MoviScan>();
  std::thread thread;
};

}  // namespace tav
