// The sitting's log: one line per event, appended in the order the events
// happened and made durable by a thread of its own. Lines that arrive while a
// sync runs go to the disk together with the next one (group commit), so a
// busy lab costs one sync per batch rather than one per answer.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "lab/server/append_file.h"

namespace urok::lab {

class DurableLog {
 public:
  DurableLog() = default;
  ~DurableLog();
  DurableLog(const DurableLog&) = delete;
  DurableLog& operator=(const DurableLog&) = delete;

  // Opens the file and starts the writer. False with `error` set on failure.
  bool Open(const std::string& path, std::string& error);
  // Queues one line (without its line end) and returns its number; lines
  // reach the file in the order of their numbers.
  std::uint64_t Append(std::string_view line);
  // Waits until line `number` and all before it are on the disk. False when
  // the log could not be written (then nothing more is acknowledged).
  bool WaitDurable(std::uint64_t number);
  // Writes what is queued and stops the writer.
  void Close();

  // How many syncs the writer made, for the benchmarks.
  std::uint64_t syncs() const;

 private:
  void Run();

  AppendFile file_;
  mutable std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable written_;
  std::string pending_;
  std::uint64_t last_queued_ = 0;
  std::uint64_t last_durable_ = 0;
  std::uint64_t syncs_ = 0;
  bool failed_ = false;
  bool closing_ = false;
  std::thread writer_;
};

}  // namespace urok::lab
