// Waiting in a test for what happens elsewhere (another process, a timer,
// the system): polls `done` until it holds or `limit` has passed.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace testwait {

// True once `done` holds; false when `limit` passed first.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace testwait
