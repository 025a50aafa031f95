// A lab sitting: the pupils' attempts, the teacher's decisions and the pause,
// kept in memory and in the log (one JSON event per line). Every change is
// first applied here, then queued in the log in the same order, and its
// reply waits until the log holds it on the disk. Opening a sitting on a
// state folder that has a log replays it, so a restart loses nothing that was
// acknowledged. Finished attempts are scored here (lab::ScoreAttempt) and
// written to the journal by a thread of their own.
//
// The HTTP side lives in server.h; everything here is plain C++ and thread
// safe, so tests can drive a sitting directly too.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "journal/record.h"
#include "lab/server/durable_log.h"

namespace urok::lab {

// What a request gets back: an HTTP status and a JSON body.
struct Reply {
  int status = 200;
  nlohmann::json body;
};

struct SittingOptions {
  std::string state_dir;
  std::string journal_path;  // empty: state_dir/journal.csv
  std::vector<std::string> programs;
  // A pupil's page counts as connected while it polled its status within
  // this time.
  std::chrono::milliseconds connected_window{20000};
};

// Limits of what a pupil's page may send.
inline constexpr std::size_t kMaxSurnameBytes = 100;
inline constexpr std::size_t kMaxWordBytes = 32;
inline constexpr std::size_t kMaxHostBytes = 64;
inline constexpr std::size_t kMaxClientBytes = 64;

class Sitting {
 public:
  explicit Sitting(SittingOptions options);
  ~Sitting();
  Sitting(const Sitting&) = delete;
  Sitting& operator=(const Sitting&) = delete;

  // Creates the state folder (owner only) and the token, replays the log,
  // reopens a sitting the log shows ended, and starts the journal writer.
  bool Open(std::string& error);

  const std::string& token() const { return token_; }
  bool TokenMatches(std::string_view given) const;
  const std::string& journal_path() const { return journal_path_; }
  const std::vector<std::string>& programs() const { return options_.programs; }

  // Pupils' side.
  Reply Lab() const;
  Reply StartAttempt(const std::string& program, const std::string& surname, const std::string& host,
                     const std::string& client, const std::string& peer);
  Reply PollRequest(const std::string& id, const std::string& key);
  Reply Answer(const std::string& attempt, const std::string& key, std::int64_t question, const std::string& word);
  Reply Status(const std::string& attempt, const std::string& key);

  // Teacher's side.
  Reply Pause(bool paused);
  Reply End();
  Reply Decide(const std::string& request, std::string_view decision);
  // The journal file as it is (an empty journal when none was written yet).
  std::string JournalCsv() const;
  // The results report of the journal, as urok-results --html writes it.
  std::string ReportHtml() const;

  // The teacher's event stream. Snapshot gives the whole state as one
  // `snapshot` event and sets `cursor` to the last change it covers;
  // WaitEvents then adds the text of every later change to `out`.
  enum class Feed { kEvents, kTimeout, kSnapshot, kClosing };
  std::string Snapshot(std::uint64_t& cursor) const;
  Feed WaitEvents(std::uint64_t& cursor, std::string& out, std::chrono::milliseconds timeout) const;

  // Marks pages that stopped polling as not connected; called every second
  // or two.
  void Tick();

  // Stops the sitting: with `end_sitting` (Ctrl-C, SIGTERM) open attempts
  // become interrupted records in the journal and the sitting is ended;
  // without it (the object going away) they stay open in the log for the
  // next start. The journal writer finishes, the log is closed and the event
  // streams end. Later calls do nothing.
  void Shutdown(bool end_sitting);

  // Lines of the log that could not be read when it was replayed.
  std::size_t skipped_lines() const { return skipped_lines_; }

  // For the benchmarks: how many answers the log acknowledged.
  std::uint64_t answers_logged() const;

 private:
  struct Attempt {
    std::string id, key, program, surname, host, client;
    std::vector<std::string> words;
    std::vector<std::uint64_t> word_seq;  // the log line of each answer
    std::string status = "open";
    std::int64_t started = 0;
    std::int64_t last_answer = 0;  // 0 before the first answer
    std::int64_t finished = 0;
    std::int64_t last_seen = 0;
    bool connected = false;
    bool journaled = false;
    std::string mark, percent;
    std::uint64_t close_seq = 0;
  };
  struct Request {
    std::string id, key, program, surname, host, client, of, kind;
    std::string state = "waiting";
    std::string result;  // the attempt it was given
    std::int64_t time = 0;
    std::uint64_t seq = 0;
  };
  struct JournalJob {
    journal::Record record;
    std::uint64_t seq = 0;
  };

  void Replay(const std::string& path);
  void Apply(const nlohmann::json& event, std::uint64_t seq);
  std::uint64_t Log(const nlohmann::json& event);
  void Finish(Attempt& attempt, std::int64_t when, std::uint64_t seq, bool queue);
  void QueueJournal(const Attempt& attempt, std::uint64_t seq);
  void RunJournal();
  nlohmann::json RowJson(const Attempt& attempt) const;
  nlohmann::json RequestJson(const Request& request) const;
  nlohmann::json LabJson() const;
  void Publish(std::string_view name, const nlohmann::json& data);
  std::uint64_t CloseOpenAttempts();
  nlohmann::json AttemptGrant(const Attempt& attempt) const;
  Attempt* FindAttempt(const std::string& id);
  Reply Acknowledge(std::uint64_t seq, Reply reply);

  SittingOptions options_;
  std::string journal_path_;
  std::string token_;
  DurableLog log_;

  mutable std::mutex mutex_;
  std::map<std::string, std::unique_ptr<Attempt>, std::less<>> attempts_;
  std::vector<Attempt*> order_;  // attempts oldest first
  std::map<std::pair<std::string, std::string>, std::string> latest_;  // (program, surname) -> attempt
  std::map<std::string, std::unique_ptr<Request>, std::less<>> requests_;
  std::vector<Request*> request_order_;
  bool paused_ = false;
  bool ended_ = false;
  bool replaying_ = false;
  bool closing_ = false;
  std::uint64_t answers_ = 0;
  std::size_t skipped_lines_ = 0;

  // The teacher's stream: the latest changes, numbered.
  mutable std::condition_variable changed_;
  std::deque<std::pair<std::uint64_t, std::string>> events_;
  std::uint64_t last_event_ = 0;

  // The journal writer.
  std::condition_variable journal_ready_;
  std::condition_variable journal_idle_;
  std::deque<JournalJob> journal_jobs_;
  bool journal_busy_ = false;
  bool journal_stop_ = false;
  std::thread journal_thread_;
};

// Checks a page's text: valid UTF-8 without control characters.
bool CleanText(std::string_view text);
// The host name a page gives, reduced to letters, digits, '.', '-' and '_'
// (at most kMaxHostBytes); empty when nothing is left.
std::string SanitiseHost(std::string_view host);
// Compares two strings in time that depends only on their lengths.
bool SameSecret(std::string_view a, std::string_view b);

}  // namespace urok::lab
