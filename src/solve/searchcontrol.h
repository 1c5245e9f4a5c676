// What a running search shares with the thread that watches it: cancel, progress, snapshots.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace numquill {

// What a search returns when it was cancelled.
inline constexpr int SearchCancelled = -1;

// Shared between a running search and the thread that watches it.
struct SearchControl {
  std::atomic<bool> cancel{false};
  std::atomic<std::uint64_t> trials{0};
  // A watcher sets `wantSnapshot`; between trials the search then copies the digits it holds
  // (cell order, column by column) into `snapshot` and clears the flag.
  std::atomic<bool> wantSnapshot{false};
  std::mutex snapshotMutex;
  std::vector<std::uint8_t> snapshot;
  // Microseconds of sleep per trial, so tests can make a search last.
  std::uint32_t throttleMicros = 0;
  // Off while the search works on boards of its own rather than the one shown (the generator's
  // checks): their digits would show the puzzle's solution, so a snapshot asked for stays empty.
  bool shareDigits = true;

  // What a search does between trials: counts the trial, hands over its digits when a snapshot
  // is wanted (`fill` writes them into the vector it is given), sleeps when throttled. False
  // when the search is to stop.
  template <class Fill>
  bool Trial(Fill&& fill) {
    trials.fetch_add(1, std::memory_order_relaxed);
    if (cancel.load(std::memory_order_relaxed)) return false;
    if (shareDigits && wantSnapshot.load(std::memory_order_relaxed)) {
      {
        const std::lock_guard<std::mutex> lock(snapshotMutex);
        fill(snapshot);
      }
      wantSnapshot.store(false, std::memory_order_relaxed);
    }
    if (throttleMicros) std::this_thread::sleep_for(std::chrono::microseconds(throttleMicros));
    return true;
  }
};

}  // namespace numquill
