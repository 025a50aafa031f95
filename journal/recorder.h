// What a program run tells the results journal. A test run opens an attempt
// when it starts, keeps the attempt's record current as questions are asked
// and answered, and completes it when the result screen is drawn; whatever
// ends the program before that, the run writes the attempt on the way out as
// interrupted, with the counts so far. Without a journal every call does
// nothing, so the programs call it unconditionally.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "journal/attempt_events.h"
#include "journal/journal.h"
#include "journal/record.h"

namespace urok::journal {

class Recorder {
 public:
  Recorder();  // records nothing
  // Writes each attempt to `journal` once it ends, and tells `events` of it
  // as it goes; either may be null.
  explicit Recorder(std::unique_ptr<Journal> journal, std::unique_ptr<AttemptEvents> events = nullptr);
  ~Recorder();
  Recorder(Recorder&&) noexcept;
  Recorder& operator=(Recorder&&) noexcept;

  bool enabled() const { return journal_ != nullptr || events_ != nullptr; }

  // Opens an attempt with program, school year and surname filled in. Returns
  // the record to keep current, or nullptr when nothing is recorded.
  Record* BeginAttempt(const Record& start);
  // The open attempt's record, or nullptr.
  Record* attempt() { return attempt_ ? &*attempt_ : nullptr; }
  // The open attempt's question `question` (1 for the first) took `word`
  // (UTF-8); the record itself is kept current by the caller.
  void Answered(int question, std::string_view id, std::string_view word);
  // Writes the open attempt as completed and closes it.
  void CompleteAttempt();
  // Writes the open attempt, if any, as interrupted and closes it. An attempt
  // already completed is not written again.
  void InterruptAttempt();
  // Writes a record of its own (a drawn ticket) with status completed.
  void WriteRecord(Record record);

  // The run is ending: the listener delivers or keeps what it still has (a
  // bounded wait). Called after the last attempt, before Report.
  void Finish();

  // For standard error after the screen is restored; empty when all is well.
  std::string Report() const;

 private:
  void Stamp(Record& record) const;

  std::unique_ptr<Journal> journal_;
  std::unique_ptr<AttemptEvents> events_;
  std::optional<Record> attempt_;
  std::string host_;
};

}  // namespace urok::journal
