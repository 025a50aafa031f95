/*
 * Holds a sitting's attempts, requests and flags in memory and makes them lasting through an
 * append-only log of JSON lines. A change goes through Log, which appends an event and hands it to
 * Apply; at start Replay feeds the stored events to the same Apply, so both ways lead to the same
 * state. One mutex guards that state, and replies wait for the disk only after releasing it.
 * Finished attempts are queued for a thread that writes the CSV journal, while published events
 * feed the teacher's streams. Open comes before any request, and Shutdown drains the journal
 * before it closes the log.
 */
#include "lab/server/sitting.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "journal/journal.h"
#include "lab/scoring.h"
#include "lab/server/system.h"
#include "platform/command_line.h"
#include "report/aggregate.h"
#include "report/items.h"
#include "report/journal.h"
#include "report/output.h"

namespace urok::lab {

using nlohmann::json;

namespace {

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Lower case only, the same form that the routes accept for ids.
bool IsHex32(std::string_view s) {
  return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Without indentation the dump is a single line with line breaks escaped, which both the log and
// the event stream depend on.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

Reply Error(int status, std::string_view text) { return Reply{status, json{{"error", text}}}; }

std::string ReadWholeFile(const std::string& path, bool& found) {
  std::ifstream in(path, std::ios::binary);
  // Tells a missing file from an empty one: Open makes a new token for the first but refuses the
  // second.
  found = static_cast<bool>(in);
  if (!found) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Decodes UTF-8 strictly, one character per turn, and refuses control characters, tabs and line
// breaks included, as well as malformed sequences. Empty text passes.
bool CleanText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    int more = 0;
    std::uint32_t code = 0;
    // C0 and C1 could only begin overlong two-byte forms, so they fall through to the refusal;
    // that is why the range check further down looks at just the longer forms.
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
      code = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      code = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      code = c & 0x07u;
    } else {
      return false;
    }
    // The last byte needed is at i + more: with two bytes left from i = 0, a two-byte form passes
    // (1 < 2) and a three-byte form is cut short (2 >= 2).
    if (i + static_cast<std::size_t>(more) >= text.size()) return false;
    for (int k = 1; k <= more; ++k) {
      const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: D0 86 starts as 0x10 and becomes 0x10 << 6 | 0x06 =
      // 0x406, the letter І.
      code = (code << 6) | (b & 0x3Fu);
    }
    // Overlong forms, surrogates, beyond U+10FFFF, C1 controls.
    if ((more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF) || (code >= 0x80 && code <= 0x9F)) {
      // For example, E0 80 AF decodes to 0x2F, a slash spread over three bytes, and is refused.
      return false;
    }
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

// Drops unsuitable characters instead of refusing the name, so "PC 7" becomes "PC7" and an IPv6
// peer loses its colons. The result may be empty, which StartAttempt uses as the sign to fall back
// to the peer address.
std::string SanitiseHost(std::string_view host) {
  std::string out;
  for (const char c : host) {
    if (out.size() >= kMaxHostBytes) break;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
        c == '_') {
      out.push_back(c);
    }
  }
  return out;
}

bool SameSecret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Differences are gathered over the full length with no early exit, so the time taken does not
  // tell how many leading characters matched.
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

Sitting::Sitting(SittingOptions options) : options_(std::move(options)) {
  journal_path_ = options_.journal_path.empty() ? options_.state_dir + "/journal.csv" : options_.journal_path;
}

Sitting::~Sitting() { Shutdown(false); }

// Read without the mutex: token_ is set in Open, before the server starts to take requests.
bool Sitting::TokenMatches(std::string_view given) const { return SameSecret(given, token_); }

// Prepares the folder and the token, rebuilds the state, opens the log for appending and starts
// the journal thread, in that order. On false the sitting is not ready for requests.
bool Sitting::Open(std::string& error) {
  if (!MakePrivateFolder(options_.state_dir, error)) return false;
  const std::string token_path = options_.state_dir + "/token";
  bool found = false;
  std::string token = ReadWholeFile(token_path, found);
  while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
  // A file with unexpected content stops the start and is not overwritten, since a new token would
  // shut out a teacher who still uses the old one.
  if (found && !IsHex32(token)) {
    error = token_path + " holds no token: remove it to make a new one";
    return false;
  }
  if (!found) {
    token = journal::NewRecordId();
    if (!IsHex32(token) || !WritePrivateFile(token_path, token + "\n", error)) {
      // An error still empty here means that no write was tried, so the id itself was not usable.
      if (error.empty()) error = "no random source for the teacher's token";
      return false;
    }
  }
  token_ = token;

  const std::string log_path = options_.state_dir + "/log.jsonl";
  // Has to run before the lock below, as Replay takes the same mutex, and before the log is open,
  // because the file is read here as the last run left it.
  Replay(log_path);
  if (!log_.Open(log_path, error)) return false;

  std::unique_lock lock(mutex_);
  // A sitting ended before this start: the lab opens again for new pupils.
  if (ended_) Log(json{{"e", "reopen"}, {"t", NowMs()}});
  journal_thread_ = std::thread([this] { RunJournal(); });
  for (const Attempt* a : order_) {
    // These finished before the last stop without being marked as journaled. Their events were
    // read from the log itself, so the sequence number 0 says there is nothing to wait for.
    if (a->status != "open" && !a->journaled) QueueJournal(*a, 0);
  }
  return true;
}

void Sitting::Replay(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;  // a new sitting
  std::lock_guard lock(mutex_);
  // While set, Apply neither publishes events nor queues journal records: a later line may show
  // that the record has already been written.
  replaying_ = true;
  std::string line;
  std::size_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    // End of file after a successful read means that the line had no '\n'. A complete last line
    // leaves the loop through the next, failing getline instead.
    if (in.eof()) break;  // a torn last line: cut off when the log opens
    // A damaged line (the disk, a hand edit) is skipped and counted; the
    // sitting goes on with the rest.
    json event = json::parse(line, nullptr, false);
    if (event.is_discarded() || !event.is_object()) {
      ++skipped_lines_;
      continue;
    }
    try {
      // A field of the wrong type, such as a number in "e", makes value() throw, and the line then
      // counts as skipped.
      Apply(event, 0);
    } catch (const json::exception&) {
      ++skipped_lines_;
    }
  }
  replaying_ = false;
}

// The caller holds the mutex across both steps, so events are applied in the order they are
// logged. The number returned is what Acknowledge waits on; memory is already changed by then,
// perhaps before the disk is.
std::uint64_t Sitting::Log(const json& event) {
  const std::uint64_t seq = log_.Append(Dump(event));
  Apply(event, seq);
  return seq;
}

// The attempts are held by unique_ptr, so the pointer stays valid when the map grows; order_
// relies on the same.
Sitting::Attempt* Sitting::FindAttempt(const std::string& id) {
  const auto it = attempts_.find(id);
  return it == attempts_.end() ? nullptr : it->second.get();
}

// The one place where logged events change the state. Absent fields take defaults, unknown kinds
// do nothing, and events that no longer fit, such as an answer to a closed attempt, are dropped.
// Times come from the event and not from the clock, so that a replay gives the same result.
void Sitting::Apply(const json& event, std::uint64_t seq) {
  const std::string kind = event.value("e", "");
  const std::int64_t t = event.value("t", std::int64_t{0});
  if (kind == "attempt") {
    auto a = std::make_unique<Attempt>();
    a->id = event.value("id", "");
    a->key = event.value("key", "");
    a->program = event.value("program", "");
    a->surname = event.value("surname", "");
    a->host = event.value("host", "");
    a->client = event.value("client", "");
    a->started = t;
    Attempt* raw = a.get();
    // The first event with an id wins; a repeated one leaves the attempt and its answers alone.
    if (a->id.empty() || attempts_.count(a->id) != 0) return;
    attempts_.emplace(a->id, std::move(a));
    order_.push_back(raw);
    // Points to the newest attempt for this program and surname. Attempts without a surname are
    // not indexed, so they cannot be found for resuming or retaking.
    if (!raw->surname.empty()) latest_[{raw->program, raw->surname}] = raw->id;
    if (!replaying_) Publish("row", RowJson(*raw));
  } else if (kind == "answer") {
    Attempt* a = FindAttempt(event.value("id", ""));
    if (a == nullptr || a->status != "open") return;
    a->words.push_back(event.value("word", ""));
    // Kept in step with words: a repeated answer waits for the number of its original event.
    // Replayed answers get 0, as they are already in the file.
    a->word_seq.push_back(seq);
    a->last_answer = t;
    ++answers_;
    // With 10 questions, the tenth word completes the attempt within the same event; no separate
    // closing event is logged.
    if (static_cast<int>(a->words.size()) >= QuestionCount(a->program)) {
      a->status = std::string(journal::kStatusCompleted);
      Finish(*a, t, seq, !replaying_);
    }
    if (!replaying_) Publish("row", RowJson(*a));
  } else if (kind == "close") {
    Attempt* a = FindAttempt(event.value("id", ""));
    if (a == nullptr || a->status != "open") return;
    a->status = std::string(journal::kStatusInterrupted);
    Finish(*a, t, seq, !replaying_);
    if (!replaying_) Publish("row", RowJson(*a));
  } else if (kind == "journaled") {
    if (Attempt* a = FindAttempt(event.value("id", ""))) a->journaled = true;
  } else if (kind == "request") {
    auto r = std::make_unique<Request>();
    r->id = event.value("id", "");
    r->key = event.value("key", "");
    r->program = event.value("program", "");
    r->surname = event.value("surname", "");
    r->host = event.value("host", "");
    r->client = event.value("client", "");
    r->of = event.value("of", "");
    r->kind = event.value("kind", "");
    r->time = t;
    r->seq = seq;
    Request* raw = r.get();
    if (r->id.empty() || requests_.count(r->id) != 0) return;
    requests_.emplace(r->id, std::move(r));
    request_order_.push_back(raw);
    if (!replaying_) Publish("request", RequestJson(*raw));
  } else if (kind == "decide") {
    const auto it = requests_.find(event.value("id", ""));
    if (it == requests_.end()) return;
    // A request that is no longer "waiting" drops out of snapshots; result names the attempt that
    // PollRequest hands to the pupil.
    it->second->state = event.value("state", "");
    it->second->result = event.value("attempt", "");
    if (!replaying_) Publish("request", RequestJson(*it->second));
  } else if (kind == "pause" || kind == "unpause") {
    paused_ = kind == "pause";
    if (!replaying_) Publish("lab", LabJson());
  } else if (kind == "end" || kind == "reopen") {
    ended_ = kind == "end";
    if (!replaying_) Publish("lab", LabJson());
  }
}

void Sitting::Finish(Attempt& attempt, std::int64_t when, std::uint64_t seq, bool queue) {
  attempt.finished = when;
  attempt.close_seq = seq;
  const auto record = ScoreAttempt(attempt.program, attempt.words, attempt.status == journal::kStatusCompleted);
  // When the program cannot be scored, the mark and percent keep their earlier values and the
  // attempt is still finished.
  if (record) {
    attempt.mark = record->mark;
    attempt.percent = record->percent;
  }
  if (queue) QueueJournal(attempt, seq);
}

void Sitting::QueueJournal(const Attempt& attempt, std::uint64_t seq) {
  // Scored again to get the whole record, of which the attempt itself keeps just the mark and
  // percent.
  auto record = ScoreAttempt(attempt.program, attempt.words, attempt.status == journal::kStatusCompleted);
  if (!record) return;
  // Finish times are in milliseconds and the timestamp takes whole seconds: 1700000000999 becomes
  // 1700000000.
  record->time = journal::LocalTimestamp(static_cast<std::time_t>(attempt.finished / 1000));
  record->host = attempt.host;
  record->surname = attempt.surname;
  record->record_id = attempt.id;
  journal_jobs_.push_back(JournalJob{std::move(*record), seq});
  journal_ready_.notify_one();
}

// Takes one job at a time and works on it with the mutex released, so a slow disk or a locked
// journal does not hold up the pupils' requests.
void Sitting::RunJournal() {
  journal::Journal journal(journal_path_, options_.state_dir + "/journal-spool.csv", journal::kLockWait,
                           options_.state_dir);
  std::unique_lock lock(mutex_);
  while (true) {
    journal_ready_.wait(lock, [&] { return !journal_jobs_.empty() || journal_stop_; });
    // Reached with an empty queue only when asked to stop, so queued records are dealt with before
    // the thread ends.
    if (journal_jobs_.empty()) break;
    JournalJob job = std::move(journal_jobs_.front());
    journal_jobs_.pop_front();
    // The job has left the queue but is not done; without this flag Shutdown would take the empty
    // queue for finished work.
    journal_busy_ = true;
    lock.unlock();
    // The record goes out only once the answer that finished it is logged.
    const bool logged = job.seq == 0 || log_.WaitDurable(job.seq);
    if (logged) journal.Write(job.record);
    lock.lock();
    // Marked after writing, not before: a crash in between hands the same record over again at the
    // next start, while the other order could lose it. ReportHtml drops such repeats by id.
    if (logged) Log(json{{"e", "journaled"}, {"id", job.record.record_id}});
    journal_busy_ = false;
    journal_idle_.notify_all();
  }
}

// The mark and percent stay null while the attempt is open; "question" is the number of words
// given so far.
json Sitting::RowJson(const Attempt& a) const {
  const bool open = a.status == "open";
  return json{{"attempt", a.id},
              {"surname", a.surname},
              {"program", a.program},
              {"question", a.words.size()},
              {"questions", QuestionCount(a.program)},
              {"last_answer", a.last_answer == 0 ? json(nullptr) : json(a.last_answer)},
              {"started", a.started},
              {"connected", a.connected},
              {"status", a.status},
              {"mark", open ? json(nullptr) : json(a.mark)},
              {"percent", open ? json(nullptr) : json(a.percent)}};
}

json Sitting::RequestJson(const Request& r) const {
  return json{{"request", r.id}, {"surname", r.surname}, {"program", r.program}, {"kind", r.kind},
              {"state", r.state},  {"attempt", r.of},       {"time", r.time}};
}

json Sitting::LabJson() const { return json{{"paused", paused_}, {"ended", ended_}, {"now", NowMs()}}; }

void Sitting::Publish(std::string_view name, const json& data) {
  std::string text = "event: ";
  text.append(name);
  text += "\ndata: ";
  text += Dump(data);
  text += "\n\n";
  // The numbers run without gaps, which lets WaitEvents tell from the oldest kept event whether a
  // reader has missed one.
  events_.emplace_back(++last_event_, std::move(text));
  // A stream that falls this far behind gets a snapshot instead.
  constexpr std::size_t kKept = 4096;
  while (events_.size() > kKept) events_.pop_front();
  changed_.notify_all();
}

std::string Sitting::Snapshot(std::uint64_t& cursor) const {
  std::lock_guard lock(mutex_);
  json programs = json::array();
  for (const std::string& name : options_.programs) {
    const ProgramDescription* p = FindProgram(name);
    programs.push_back(json{{"name", name}, {"title", p != nullptr ? std::string(p->title_uk) : name}});
  }
  json rows = json::array();
  for (const Attempt* a : order_) rows.push_back(RowJson(*a));
  json requests = json::array();
  for (const Request* r : request_order_) {
    if (r->state == "waiting") requests.push_back(RequestJson(*r));
  }
  const json data{{"now", NowMs()}, {"paused", paused_}, {"ended", ended_},
                  {"programs", programs}, {"rows", rows}, {"requests", requests}};
  // Taken under the same lock as the data, so the next event the stream gets is the first one the
  // snapshot does not include.
  cursor = last_event_;
  return "event: snapshot\ndata: " + Dump(data) + "\n\n";
}

// Blocks until there is something after the cursor, the sitting closes or the time runs out.
// Closing wins over events still pending. On kSnapshot the cursor is left alone, as the caller's
// Snapshot call sets it.
Sitting::Feed Sitting::WaitEvents(std::uint64_t& cursor, std::string& out, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [&] { return closing_ || last_event_ > cursor; });
  if (closing_) return Feed::kClosing;
  if (last_event_ <= cursor) return Feed::kTimeout;
  // With the cursor at 10, an oldest kept event of 11 continues the stream, but 12 means that
  // event 11 is gone.
  if (events_.empty() || events_.front().first > cursor + 1) return Feed::kSnapshot;
  for (const auto& [number, text] : events_) {
    if (number > cursor) out += text;
  }
  cursor = last_event_;
  return Feed::kEvents;
}

// Must be called with the mutex released, since waiting for the disk would otherwise stop every
// other request. A sequence number of 0 means there is nothing to wait for. On failure the reply
// becomes a 503 although memory has changed.
Reply Sitting::Acknowledge(std::uint64_t seq, Reply reply) {
  if (seq != 0 && !log_.WaitDurable(seq)) return Error(503, "the log cannot be written");
  return reply;
}

Reply Sitting::Lab() const {
  std::lock_guard lock(mutex_);
  json programs = json::array();
  for (const std::string& name : options_.programs) {
    const ProgramDescription* p = FindProgram(name);
    programs.push_back(json{{"name", name}, {"title", p != nullptr ? std::string(p->title_uk) : name}});
  }
  return Reply{200, json{{"lab", true}, {"programs", programs}, {"paused", paused_}, {"ended", ended_}}};
}

json Sitting::AttemptGrant(const Attempt& a) const {
  // After three answers "next" is 4, and the words given let a reloaded page restore its place.
  return json{{"attempt", a.id}, {"key", a.key}, {"next", a.words.size() + 1}, {"answers", a.words}};
}

// Answers 201 with an attempt, or 202 with a request for the teacher to decide when the surname
// already has an attempt in this program. Asking again from the same client gives back what is
// already there, so a lost reply creates no duplicate.
Reply Sitting::StartAttempt(const std::string& program, const std::string& surname, const std::string& host,
                            const std::string& client, const std::string& peer) {
  if (std::find(options_.programs.begin(), options_.programs.end(), program) == options_.programs.end()) {
    return Error(404, "unknown program");
  }
  if (surname.size() > kMaxSurnameBytes || !CleanText(surname)) return Error(400, "bad surname");
  if (host.size() > 1024 || !CleanText(host)) return Error(400, "bad host");
  if (client.size() > kMaxClientBytes || !CleanText(client)) return Error(400, "bad client");
  std::string name = SanitiseHost(host);
  if (name.empty()) name = SanitiseHost(peer);

  std::unique_lock lock(mutex_);
  if (ended_ || closing_) return Error(409, "the sitting has ended");
  const std::int64_t now = NowMs();
  if (!surname.empty()) {
    const auto found = latest_.find({program, surname});
    if (found != latest_.end()) {
      const Attempt& earlier = *attempts_.at(found->second);
      // The same page asking again (its first answer lost): the same attempt.
      if (!client.empty() && earlier.client == client && earlier.status == "open") {
        // The grant lists the answers so far, so it waits for the last of them to be on disk.
        const std::uint64_t seq = earlier.word_seq.empty() ? 0 : earlier.word_seq.back();
        // Built before unlocking, because another request may change the attempt as soon as the
        // mutex is free.
        Reply reply{201, AttemptGrant(earlier)};
        lock.unlock();
        return Acknowledge(seq, std::move(reply));
      }
      // The same page asking again while the teacher decides: the same request.
      for (const Request* r : request_order_) {
        if (r->state == "waiting" && !client.empty() && r->client == client && r->program == program &&
            r->surname == surname) {
          Reply reply{202, json{{"request", r->id}, {"request_key", r->key}}};
          const std::uint64_t seq = r->seq;
          lock.unlock();
          return Acknowledge(seq, std::move(reply));
        }
      }
      const json event{{"e", "request"},
                       {"id", journal::NewRecordId()},
                       {"key", journal::NewRecordId()},
                       {"program", program},
                       {"surname", surname},
                       {"host", name},
                       {"client", client},
                       {"of", earlier.id},
                       {"kind", earlier.status == "open" ? "resume" : "retake"},
                       {"t", now}};
      // No attempt is made yet; that is left to Decide, and the page learns the outcome through
      // PollRequest.
      const std::uint64_t seq = Log(event);
      Reply reply{202, json{{"request", event["id"]}, {"request_key", event["key"]}}};
      lock.unlock();
      return Acknowledge(seq, std::move(reply));
    }
  }
  const json event{{"e", "attempt"},      {"id", journal::NewRecordId()}, {"key", journal::NewRecordId()},
                   {"program", program},  {"surname", surname},           {"host", name},
                   {"client", client},    {"t", now}};
  const std::uint64_t seq = Log(event);
  // Log has already applied the event, so the new attempt can be looked up at once.
  Reply reply{201, AttemptGrant(*attempts_.at(event["id"].get<std::string>()))};
  lock.unlock();
  return Acknowledge(seq, std::move(reply));
}

Reply Sitting::PollRequest(const std::string& id, const std::string& key) {
  std::unique_lock lock(mutex_);
  const auto it = requests_.find(id);
  if (it == requests_.end()) return Error(404, "unknown request");
  const Request& r = *it->second;
  if (!SameSecret(key, r.key)) return Error(403, "wrong key");
  json body{{"state", r.state}};
  // Only these two outcomes carry an attempt with its key; a waiting or refused request returns
  // just its state.
  if (r.state == "resume" || r.state == "fresh") {
    const Attempt* a = FindAttempt(r.result);
    if (a == nullptr) return Error(500, "the attempt is missing");
    body.update(AttemptGrant(*a));
  }
  return Reply{200, body};
}

// Accepts answers strictly in order and can be repeated. With three answers stored, question 4 is
// logged, question 5 is refused as too early, and question 3 succeeds again only with the same
// word.
Reply Sitting::Answer(const std::string& attempt, const std::string& key, std::int64_t question,
                      const std::string& word) {
  if (word.size() > kMaxWordBytes || !CleanText(word)) return Error(400, "bad word");
  std::unique_lock lock(mutex_);
  Attempt* a = FindAttempt(attempt);
  if (a == nullptr) return Error(404, "unknown attempt");
  if (!SameSecret(key, a->key)) return Error(403, "wrong key");
  const std::int64_t count = QuestionCount(a->program);
  if (question < 1 || question > count) return Error(400, "no such question");
  const auto answered = static_cast<std::int64_t>(a->words.size());
  std::uint64_t seq = 0;
  // Handled before the checks for a closed attempt, so a pupil whose last reply was lost can still
  // repeat it and learn that the attempt is finished.
  if (question <= answered) {
    if (a->words[static_cast<std::size_t>(question - 1)] != word) return Error(409, "answered with another word");
    seq = a->word_seq[static_cast<std::size_t>(question - 1)];
  } else {
    // A pause does not refuse answers; the reply merely carries the flag for the page to act on.
    if (a->status != "open" || ended_ || closing_) return Error(409, "the attempt is closed");
    if (question > answered + 1) return Error(409, "an earlier answer is missing");
    seq = Log(json{{"e", "answer"}, {"id", a->id}, {"q", question}, {"word", word}, {"t", NowMs()}});
  }
  a->last_seen = NowMs();
  if (!a->connected && a->status == "open") {
    a->connected = true;
    Publish("row", RowJson(*a));
  }
  Reply reply{200, json{{"ok", true}, {"paused", paused_}, {"finished", a->status != "open"}}};
  lock.unlock();
  return Acknowledge(seq, std::move(reply));
}

// The page's regular poll, which also marks the pupil as connected. "ended" is true for an
// interrupted attempt even while the sitting goes on, as when the teacher grants a fresh start.
Reply Sitting::Status(const std::string& attempt, const std::string& key) {
  std::lock_guard lock(mutex_);
  Attempt* a = FindAttempt(attempt);
  if (a == nullptr) return Error(404, "unknown attempt");
  if (!SameSecret(key, a->key)) return Error(403, "wrong key");
  a->last_seen = NowMs();
  if (!a->connected && a->status == "open") {
    a->connected = true;
    Publish("row", RowJson(*a));
  }
  return Reply{200, json{{"paused", paused_}, {"ended", ended_ || a->status == journal::kStatusInterrupted}}};
}

void Sitting::Tick() {
  std::lock_guard lock(mutex_);
  const std::int64_t cutoff = NowMs() - options_.connected_window.count();
  for (Attempt* a : order_) {
    // Finished attempts lose the mark at once, open ones after no contact for the window. Presence
    // is not logged, so after a restart it builds up anew from requests.
    if (a->connected && (a->last_seen < cutoff || a->status != "open")) {
      a->connected = false;
      Publish("row", RowJson(*a));
    }
  }
}

Reply Sitting::Pause(bool paused) {
  std::unique_lock lock(mutex_);
  if (ended_ || closing_) return Error(409, "the sitting has ended");
  std::uint64_t seq = 0;
  // Setting the state it already has logs nothing and still succeeds.
  if (paused_ != paused) seq = Log(json{{"e", paused ? "pause" : "unpause"}, {"t", NowMs()}});
  Reply reply{200, json{{"ok", true}, {"paused", paused_}}};
  lock.unlock();
  return Acknowledge(seq, std::move(reply));
}

std::uint64_t Sitting::CloseOpenAttempts() {
  std::uint64_t seq = 0;
  const std::int64_t now = NowMs();
  for (const Attempt* a : order_) {
    // Log changes the attempts but not order_ for a "close" event, so the loop may go on. The last
    // number is returned, or 0 if none was open.
    if (a->status == "open") seq = Log(json{{"e", "close"}, {"id", a->id}, {"t", now}});
  }
  return seq;
}

Reply Sitting::End() {
  std::unique_lock lock(mutex_);
  if (closing_) return Error(409, "the sitting has ended");
  std::uint64_t seq = CloseOpenAttempts();
  if (!ended_) seq = Log(json{{"e", "end"}, {"t", NowMs()}});
  Reply reply{200, json{{"ok", true}, {"ended", true}}};
  lock.unlock();
  return Acknowledge(seq, std::move(reply));
}

Reply Sitting::Decide(const std::string& request, std::string_view decision) {
  if (decision != "resume" && decision != "fresh" && decision != "refuse") return Error(404, "no such decision");
  std::unique_lock lock(mutex_);
  const auto it = requests_.find(request);
  if (it == requests_.end()) return Error(404, "unknown request");
  Request& r = *it->second;
  if (r.state != "waiting") return Error(409, "already decided");
  if (ended_ || closing_) return Error(409, "the sitting has ended");
  Attempt* earlier = FindAttempt(r.of);
  const std::int64_t now = NowMs();
  std::uint64_t seq = 0;
  if (decision == "resume") {
    // The attempt may have been completed while the request was waiting, and then there is nothing
    // left to resume.
    if (earlier == nullptr || earlier->status != "open") return Error(409, "the attempt is finished");
    seq = Log(json{{"e", "decide"}, {"id", r.id}, {"state", "resume"}, {"attempt", earlier->id}, {"t", now}});
  } else if (decision == "fresh") {
    // The order matters for a replay as well: the old attempt is closed, the new one exists, and
    // only then does the request point to it. A log that stops midway leaves the request waiting.
    if (earlier != nullptr && earlier->status == "open") Log(json{{"e", "close"}, {"id", earlier->id}, {"t", now}});
    const std::string id = journal::NewRecordId();
    Log(json{{"e", "attempt"},   {"id", id},           {"key", journal::NewRecordId()},
             {"program", r.program}, {"surname", r.surname}, {"host", r.host},
             {"client", r.client}, {"t", now}});
    seq = Log(json{{"e", "decide"}, {"id", r.id}, {"state", "fresh"}, {"attempt", id}, {"t", now}});
  } else {
    seq = Log(json{{"e", "decide"}, {"id", r.id}, {"state", "refused"}, {"t", now}});
  }
  // Log has applied the decision to r by now, so this is the new state: "refused" for the decision
  // "refuse".
  Reply reply{200, json{{"ok", true}, {"state", r.state}}};
  lock.unlock();
  return Acknowledge(seq, std::move(reply));
}

std::string Sitting::JournalCsv() const {
  bool found = false;
  std::string text = ReadWholeFile(journal_path_, found);
  if (!found || text.empty()) {
    // Before the first record is written, the download is a valid journal with just its header.
    text = std::string(journal::kBom) + std::string(journal::kHeader) + std::string(journal::kLineEnd);
  }
  return text;
}

std::string Sitting::ReportHtml() const {
  const std::string text = JournalCsv();
  report::JournalContents contents = report::ReadJournal(text, journal_path_);
  report::Filter filter;
  report::ReportBuilder builder(filter);
  report::ItemAnalyser analyser(filter);
  std::set<std::string, std::less<>> ids;
  std::size_t order = 0;
  for (report::JournalRecord& r : contents.records) {
    // Keeps the first record with a given id; records without an id cannot be compared and are all
    // kept.
    if (!r.record_id.empty() && !ids.insert(r.record_id).second) continue;
    r.order = order++;
    builder.Add(r);
    analyser.Add(r);
  }
  report::ReportSource source;
  source.journals = {journal_path_};
  source.skipped_lines = contents.skipped.size();
  const report::Report built = builder.Finish();
  const std::vector<report::ProgramItems> analysis = analyser.Finish();
  return report::HtmlReport(built, source, analysis);
}

// Runs once; later calls return at the check. A joinable journal thread shows that Open got as far
// as the log, so the closing events have somewhere to go.
void Sitting::Shutdown(bool end_sitting) {
  std::unique_lock lock(mutex_);
  if (closing_) return;
  if (end_sitting && journal_thread_.joinable()) {
    CloseOpenAttempts();
    if (!ended_) Log(json{{"e", "end"}, {"t", NowMs()}});
  }
  // From here on new attempts, answers and decisions are refused, so the queue can only shrink.
  closing_ = true;
  changed_.notify_all();
  // The journal writer finishes what is queued, then stops.
  journal_idle_.wait(lock, [&] { return journal_jobs_.empty() && !journal_busy_; });
  journal_stop_ = true;
  journal_ready_.notify_all();
  lock.unlock();
  // Joined with the mutex released, as the thread needs it to see the stop flag. The log closes
  // afterwards because that thread still logs "journaled" events.
  if (journal_thread_.joinable()) journal_thread_.join();
  log_.Close();
}

std::uint64_t Sitting::answers_logged() const {
  std::lock_guard lock(mutex_);
  // Counted in Apply, so answers replayed from earlier runs are included.
  return answers_;
}

}  // namespace urok::lab
