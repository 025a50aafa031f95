/*
 * Carries one attempt at a time from BeginAttempt to CompleteAttempt or InterruptAttempt, which
 * stamp its record and write it to the journal, while the optional event sink is told of the
 * start, the answers and the end. WriteRecord bypasses the attempt and the events. Either sink may
 * be absent.
 */
#include "journal/recorder.h"

#include <ctime>

namespace urok::journal {

Recorder::Recorder() = default;
Recorder::Recorder(std::unique_ptr<Journal> journal, std::unique_ptr<AttemptEvents> events)
    : journal_(std::move(journal)), events_(std::move(events)) {
  if (journal_) host_ = HostName();
}
Recorder::~Recorder() = default;
Recorder::Recorder(Recorder&&) noexcept = default;
Recorder& Recorder::operator=(Recorder&&) noexcept = default;

void Recorder::Stamp(Record& record) const {
  record.time = LocalTimestamp(std::time(nullptr));
  record.host = host_;
}

// The caller fills in the record through the returned pointer, which is null when recording is off
// and must not be used once the attempt has ended.
Record* Recorder::BeginAttempt(const Record& start) {
  if (!enabled()) return nullptr;
  attempt_ = start;
  if (events_) events_->Begin(start.program, start.school_year, start.surname);
  return &*attempt_;
}

void Recorder::Answered(int question, std::string_view id, std::string_view word) {
  if (events_ && attempt_) events_->Answer(question, id, word);
}

void Recorder::CompleteAttempt() {
  if (!attempt_) return;
  // Emptying attempt_ first makes a second ending call do nothing, so an attempt is written once.
  Record record = std::move(*attempt_);
  attempt_.reset();
  if (events_) events_->End(true);
  if (!journal_) return;
  record.status = kStatusCompleted;
  Stamp(record);
  journal_->Write(record);
}

void Recorder::InterruptAttempt() {
  if (!attempt_) return;
  Record record = std::move(*attempt_);
  attempt_.reset();
  if (events_) events_->End(false);
  if (!journal_) return;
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

void Recorder::Finish() {
  if (events_) events_->Finish();
}

std::string Recorder::Report() const {
  std::string report = journal_ ? journal_->Report() : std::string();
  if (events_) {
    const std::string more = events_->Report();
    if (!report.empty() && !more.empty()) report += '\n';
    report += more;
  }
  return report;
}

}  // namespace urok::journal
