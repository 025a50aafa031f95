/*
 * Collects lines from its callers in one buffer that a single writer thread puts on the disk.
 * Append numbers a line under the mutex, Run takes everything queued as one batch, and WaitDurable
 * sleeps until the number is covered or writing has failed. The writer runs from a successful Open
 * until Close has drained the queue.
 */
#include "lab/server/durable_log.h"

namespace urok::lab {

DurableLog::~DurableLog() { Close(); }

bool DurableLog::Open(const std::string& path, std::string& error) {
  if (!file_.Open(path, error)) return false;
  closing_ = false;
  writer_ = std::thread([this] { Run(); });
  return true;
}

std::uint64_t DurableLog::Append(std::string_view line) {
  std::lock_guard lock(mutex_);
  pending_.append(line);
  pending_.push_back('\n');
  ++last_queued_;
  queued_.notify_one();
  return last_queued_;
}

bool DurableLog::WaitDurable(std::uint64_t number) {
  std::unique_lock lock(mutex_);
  written_.wait(lock, [&] { return last_durable_ >= number || failed_; });
  return last_durable_ >= number;
}

std::uint64_t DurableLog::syncs() const {
  std::lock_guard lock(mutex_);
  return syncs_;
}

void DurableLog::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    queued_.wait(lock, [&] { return !pending_.empty() || closing_; });
    if (pending_.empty()) break;
    std::string batch;
    batch.swap(pending_);
    // Read under the same lock as the swap, so it is the number of the batch's last line.
    const std::uint64_t upto = last_queued_;
    lock.unlock();
    const bool ok = file_.Append(batch) && file_.Sync();
    lock.lock();
    ++syncs_;
    // A failure is final: a later batch that succeeds must not move last_durable_ past lines that
    // were lost.
    if (ok && !failed_) {
      last_durable_ = upto;
    } else {
      failed_ = true;
    }
    written_.notify_all();
  }
}

void DurableLog::Close() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    queued_.notify_one();
  }
  // Joined with the mutex released, because Run needs it to finish.
  if (writer_.joinable()) writer_.join();
  file_.Close();
  std::lock_guard lock(mutex_);
  // Whoever still waits learns that nothing more will be written.
  if (last_durable_ < last_queued_) failed_ = true;
  written_.notify_all();
}

}  // namespace urok::lab
