#include "journal/recorder.h"

#include <ctime>

namespace urok::journal {

Recorder::Recorder() = default;
Recorder::Recorder(std::unique_ptr<Journal> journal) : journal_(std::move(journal)) {
  if (journal_) host_ = HostName();
}
Recorder::~Recorder() = default;
Recorder::Recorder(Recorder&&) noexcept = default;
Recorder& Recorder::operator=(Recorder&&) noexcept = default;

void Recorder::Stamp(Record& record) const {
  record.time = LocalTimestamp(std::time(nullptr));
  record.host = host_;
}

Record* Recorder::BeginAttempt(const Record& start) {
  if (!journal_) return nullptr;
  attempt_ = start;
  return &*attempt_;
}

void Recorder::CompleteAttempt() {
  if (!journal_ || !attempt_) return;
  Record record = std::move(*attempt_);
  attempt_.reset();
  record.status = kStatusCompleted;
  Stamp(record);
  journal_->Write(record);
}

void Recorder::InterruptAttempt() {
  if (!journal_ || !attempt_) return;
  Record record = std::move(*attempt_);
  attempt_.reset();
  record.status = kStatusInterrupted;
  Stamp(record);
  journal_->Write(record);
}

void Recorder::WriteRecord(Record record) {
  if (!journal_) return;
  record.status = kStatusCompleted;
  Stamp(record);
  journal_->Write(record);
}

std::string Recorder::Report() const { return journal_ ? journal_->Report() : std::string(); }

}  // namespace urok::journal
