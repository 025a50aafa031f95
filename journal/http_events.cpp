/*
 * Sends a program's answers to a lab sitting while the program runs. Begin() and Answer() queue
 * work under mutex_ and wake a worker thread, whose Run() makes one request at a time: open the
 * attempt, poll while the teacher decides, then post the answers in order. Run() lets go of mutex_
 * during each request, so queueing does not wait for the network. Finish() allows a bounded time
 * for the rest, joins the thread and spools what is unsent; a later run for the same URL takes it
 * up first. Report() then tells what was kept, refused or lost.
 */
#include "journal/http_events.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <vector>

#include "journal/record.h"

namespace urok::journal {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Bytes that are not valid UTF-8 are replaced instead of making dump() throw; an exception leaving
// the worker thread would end the program.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// Malformed text gives a discarded value, which is not an object, so Text() reads each field of it
// as empty.
json Parse(const std::string& body) { return json::parse(body, nullptr, /*allow_exceptions=*/false); }

std::string Text(const json& object, const char* name) {
  if (!object.is_object()) return {};
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The sitting's ids and keys are hex; anything else is not put into a URL.
bool IsId(const std::string& text) {
  // An absent field, which Text() gives as an empty string, fails here too, so one test covers
  // both missing and malformed ids.
  return !text.empty() && text.size() <= 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// No answer, or one that says to come back later.
bool Retry(const HttpReply& reply) {
  return reply.status == 0 || reply.status == 408 || reply.status == 429 || reply.status >= 500;
}

std::string Why(const HttpReply& reply) {
  if (reply.status == 0) return reply.error;
  std::string why = "HTTP " + std::to_string(reply.status);
  const std::string error = Text(Parse(reply.body), "error");
  if (!error.empty()) why += ": " + error;
  return why;
}

std::string Who(const SpooledAttempt& a) {
  return a.program + (a.surname.empty() ? std::string() : " by " + a.surname);
}

std::string Answers(std::size_t n) { return n == 1 ? "1 answer" : std::to_string(n) + " answers"; }

}  // namespace

bool IsSittingUrl(std::string_view results) {
  const auto starts = [&](std::string_view scheme) {
    return results.size() > scheme.size() &&
           std::equal(scheme.begin(), scheme.end(), results.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(b)) == a; });
  };
  return starts("http://") || starts("https://");
}

HttpOptions DefaultHttpOptions() {
  HttpOptions options;
  const SpoolPlace place = DefaultSpool();
  options.spool_path = LabSpoolPath(place);
  options.spool_root = place.root;
  options.host = HostName();
  return options;
}

// Starts the worker in the body, when the members Run() uses are already initialised. A new thread
// inherits its creator's signal mask, so signals are blocked just before the start and the old
// mask is put back just after.
HttpEvents::HttpEvents(std::string url, HttpOptions options) : url_(std::move(url)), options_(std::move(options)) {
  // The thread takes no signals: they stay with the program, which handles
  // them on its own thread.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  thread_ = std::thread(&HttpEvents::Run, this);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// Does nothing more if Finish() has already run; otherwise the thread has to be joined here, since
// destroying a joinable std::thread ends the program.
HttpEvents::~HttpEvents() { Finish(); }

// Trailing slashes of the base are dropped because each path passed in begins with one.
std::string HttpEvents::Url(std::string_view path) const {
  std::string base = url_;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + std::string(path);
}

void HttpEvents::Begin(std::string_view program, std::string_view school_year, std::string_view surname) {
  {
    std::lock_guard lock(mutex_);
    if (finished_) return;
    // Answer() adds to the last job alone, so an attempt that was not ended can get no more
    // answers once a new one begins.
    if (!jobs_.empty()) jobs_.back().closed = true;
    Job job;
    job.data.url = url_;
    job.data.program = program;
    job.data.school_year = school_year;
    job.data.surname = surname;
    job.data.host = options_.host;
    // Chosen once per job, so each retry of the create request carries the same client value.
    job.client = NewRecordId();
    jobs_.push_back(std::move(job));
  }
  wake_.notify_all();
}

void HttpEvents::Answer(int question, std::string_view, std::string_view word) {
  {
    std::lock_guard lock(mutex_);
    // The last job may be a spooled one from an earlier run; it is closed, so a stray answer
    // cannot land in it.
    if (finished_ || jobs_.empty() || jobs_.back().closed) return;
    jobs_.back().data.answers.push_back({.question = question, .word = std::string(word)});
  }
  wake_.notify_all();
}

// The thread is not woken, as closing adds nothing to send; a job with nothing left is removed on
// the next pass.
void HttpEvents::End(bool) {
  std::lock_guard lock(mutex_);
  if (!jobs_.empty()) jobs_.back().closed = true;
}

// The job's data alone decides the step, so a spooled attempt goes on from where it stopped. A
// pending request comes before all else. An open job is created even before its first answer, but
// one that was closed without an attempt id or answers is not sent at all.
HttpEvents::Step HttpEvents::NextStep(const Job& job) {
  if (!job.data.request.empty()) return Step::kPoll;
  if (job.data.attempt.empty()) return !job.data.answers.empty() || !job.closed ? Step::kCreate : Step::kNone;
  return job.data.answers.empty() ? Step::kNone : Step::kAnswer;
}

// Puts the job off for a pause that doubles with each failure in a row. With a first pause of 1 s
// and a longest of 5 s, say, the waits are 1, 2, 4, 5 and 5 s. A useful reply sets pause back to
// zero, which starts the series again.
void HttpEvents::Failed(Job& job, const HttpReply& reply) {
  last_error_ = Why(reply);
  job.pause = job.pause.count() == 0 ? options_.first_pause : std::min(job.pause * 2, options_.longest_pause);
  job.next_try = Clock::now() + job.pause;
}

// Erases the job, so the caller's reference to it must not be used afterwards.
void HttpEvents::Drop(std::list<Job>::iterator job, const std::string& why) {
  dropped_ += "urok: " + why + "\n";
  Forget(job);
}

// Returns the job after the erased one, which lets the scan in Run() go on from there.
std::list<HttpEvents::Job>::iterator HttpEvents::Forget(std::list<Job>::iterator job) {
  // The answers the sitting would not take, said once per attempt (a sitting
  // that has ended refuses every one of them alike).
  if (job->rejected == 1) {
    dropped_ += "urok: the sitting at " + url_ + " did not take " + job->first_rejection + " of " + Who(job->data) +
                " (" + job->rejection_why + ")\n";
  } else if (job->rejected > 1) {
    dropped_ += "urok: the sitting at " + url_ + " did not take " + std::to_string(job->rejected) + " answers of " +
                Who(job->data) + ", the first " + job->first_rejection + " (" + job->rejection_why + ")\n";
  }
  return jobs_.erase(job);
}

// Loading the library and reading the spool happen before mutex_ is taken, so Begin() and Answer()
// can queue jobs meanwhile. From then on the lock is held except during requests and waits.
void HttpEvents::Run() {
  std::string error;
  std::unique_ptr<HttpClient> client = HttpClient::Load(options_.library, options_.timeouts, error);
  std::vector<SpooledAttempt> earlier;
  std::string spool_error;
  if (client) {
    client->set_abort(&abort_);
    earlier = LabSpool(options_.spool_path, options_.spool_root).Take(url_, spool_error);
  }
  std::unique_lock lock(mutex_);
  // Finish() does not trust the job list before this is set, since the spooled attempts are not in
  // it yet. It cannot see the flag until the lock is released, by which time they are.
  ready_ = true;
  if (!client) {
    // Everything goes to the spool at the end, for a run that can send it.
    load_error_ = error;
    idle_.notify_all();
    return;
  }
  spool_read_error_ = spool_error;
  // What earlier runs could not send goes first.
  std::list<Job> spooled;
  for (SpooledAttempt& attempt : earlier) {
    Job job;
    job.data = std::move(attempt);
    // Nothing can be added to an attempt of an earlier run, so it is removed as soon as its
    // answers are gone.
    job.closed = true;
    job.client = NewRecordId();
    spooled.push_back(std::move(job));
  }
  // Jobs begun while the spool was being read are already in the list; these go in front of them.
  jobs_.splice(jobs_.begin(), spooled);

  while (!stop_) {
    const Clock::time_point now = Clock::now();
    Clock::time_point soonest = Clock::time_point::max();
    auto pick = jobs_.end();
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      // An open job with nothing to send stays, as more answers may come; a closed one is finished
      // with.
      if (NextStep(*it) == Step::kNone) {
        it = it->closed ? Forget(it) : std::next(it);
        continue;
      }
      // The first job that is due wins, so older attempts have priority, yet one that is pausing
      // does not hold up those behind it.
      if (it->next_try <= now) {
        pick = it;
        break;
      }
      soonest = std::min(soonest, it->next_try);
      ++it;
    }
    if (pick == jobs_.end()) {
      if (jobs_.empty()) idle_.notify_all();
      // No job is pausing, so there is no time to wake at: only a new attempt, a new answer or
      // Finish() can bring work.
      if (soonest == Clock::time_point::max()) {
        wake_.wait(lock);
      } else {
        wake_.wait_until(lock, soonest);
      }
      continue;
    }

    // This reference stays good while the lock is released: Begin() only appends to the list, and
    // Finish() erases jobs only after this thread has ended.
    Job& job = *pick;
    const Step step = NextStep(job);
    HttpReply reply;
    if (step == Step::kCreate) {
      const std::string body = Dump({{"program", job.data.program},
                                     {"surname", job.data.surname},
                                     {"host", job.data.host},
                                     {"client", job.client}});
      lock.unlock();
      reply = client->Post(Url("/api/attempts"), body);
      lock.lock();
      const json answer = Parse(reply.body);
      if (reply.status == 201 && IsId(Text(answer, "attempt")) && IsId(Text(answer, "key"))) {
        job.data.attempt = Text(answer, "attempt");
        job.data.key = Text(answer, "key");
        // next_try has already passed, or the job would not have been picked, so its answers can
        // follow at once.
        job.pause = {};
      } else if (reply.status == 202 && IsId(Text(answer, "request")) && IsId(Text(answer, "request_key"))) {
        // The teacher decides; asked again until there is an answer.
        job.data.request = Text(answer, "request");
        job.data.request_key = Text(answer, "request_key");
        job.pause = {};
        job.next_try = Clock::now() + options_.poll_every;
      } else if (Retry(reply) || reply.status == 201 || reply.status == 202) {
        Failed(job, reply);
      } else {
        Drop(pick, "the sitting at " + url_ + " did not open an attempt at " + Who(job.data) + " (" + Why(reply) +
                       "); its answers (" + std::to_string(job.data.answers.size()) + ") were not sent");
      }
    } else if (step == Step::kPoll) {
      const std::string url = Url("/api/requests/" + job.data.request + "?key=" + job.data.request_key);
      lock.unlock();
      reply = client->Get(url);
      lock.lock();
      const json answer = Parse(reply.body);
      const std::string state = Text(answer, "state");
      if (reply.status == 200 && state == "waiting") {
        job.pause = {};
        job.next_try = Clock::now() + options_.poll_every;
      } else if (reply.status == 200 && (state == "fresh" || state == "resume") && IsId(Text(answer, "attempt")) &&
                 IsId(Text(answer, "key"))) {
        // A resumed attempt takes the words it already has again unchanged
        // (the sitting treats them as resends), so both are sent alike.
        job.data.attempt = Text(answer, "attempt");
        job.data.key = Text(answer, "key");
        // NextStep() polls as long as request is set, so it must be cleared before the answers can
        // go out.
        job.data.request.clear();
        job.data.request_key.clear();
        job.pause = {};
      } else if (reply.status == 200 && state == "refused") {
        Drop(pick, "the teacher did not allow another attempt at " + Who(job.data) + "; its answers (" +
                       std::to_string(job.data.answers.size()) + ") were not sent");
      } else if (Retry(reply) || reply.status == 200) {
        Failed(job, reply);
      } else {
        Drop(pick, "the sitting at " + url_ + " lost the teacher's decision on " + Who(job.data) + " (" + Why(reply) +
                       "); its answers (" + std::to_string(job.data.answers.size()) + ") were not sent");
      }
    } else {
      // A copy, because Answer() may append to the vector while the lock is released and so move
      // its elements.
      const SpooledAnswer first = job.data.answers.front();
      const std::string body = Dump(
          {{"attempt", job.data.attempt}, {"key", job.data.key}, {"question", first.question}, {"word", first.word}});
      lock.unlock();
      reply = client->Post(Url("/api/answers"), body);
      lock.lock();
      if (reply.status == 200) {
        // Still the answer just sent: new ones are added at the back, and only this thread erases
        // while it runs.
        job.data.answers.erase(job.data.answers.begin());
        job.pause = {};
      } else if (Retry(reply)) {
        // The answer stays at the front, so later ones wait behind it and the order is kept.
        Failed(job, reply);
      } else if (reply.status == 403 || reply.status == 404) {
        Drop(pick, "the sitting at " + url_ + " no longer takes the attempt at " + Who(job.data) + " (" + Why(reply) +
                       "); its answers (" + std::to_string(job.data.answers.size()) + ") were not sent");
      } else {
        // This answer can never be taken (a different word for a question
        // already answered, one out of turn): the next ones may be.
        if (job.rejected++ == 0) {
          job.first_rejection = "answer " + std::to_string(first.question) + " \"" + first.word + "\"";
          job.rejection_why = Why(reply);
        }
        job.data.answers.erase(job.data.answers.begin());
        job.pause = {};
      }
    }
  }
}

// Later calls return at once, and Begin() and Answer() are ignored from here on. The lock is held
// while the fields are settled, but not during the wait or the join.
void HttpEvents::Finish() {
  std::unique_lock lock(mutex_);
  if (finished_) return;
  finished_ = true;
  // With all jobs closed, one that has no answers left counts as done and Run() can remove it.
  for (Job& job : jobs_) job.closed = true;
  wake_.notify_all();
  // True when nothing more can be sent: either there is no library to send with, or no job has a
  // step left. A job still waiting for the teacher has one, so it can use up the whole drain_wait.
  const auto drained = [&] {
    if (!ready_) return false;
    if (!load_error_.empty()) return true;
    return std::all_of(jobs_.begin(), jobs_.end(), [](const Job& job) { return NextStep(job) == Step::kNone; });
  };
  idle_.wait_for(lock, options_.drain_wait, drained);
  // stop_ ends the loop in Run() and abort_ cuts short a request under way. The answer in that
  // request stays in its job and is spooled below.
  stop_ = true;
  abort_ = true;
  // Run() needs the mutex to leave its wait or finish a step, so joining with it held would hang.
  lock.unlock();
  wake_.notify_all();
  thread_.join();
  lock.lock();

  std::vector<SpooledAttempt> unsent;
  for (Job& job : jobs_) {
    if (job.data.answers.empty()) continue;
    if (job.data.request.empty()) {
      // Only answers that need no decision are counted here; those waiting for the teacher get a
      // message of their own, so Report() does not mention them twice.
      spooled_answers_ += static_cast<int>(job.data.answers.size());
    } else {
      undecided_ += "urok: the teacher has not yet decided on another attempt at " + Who(job.data) + "; its answers (" +
                    std::to_string(job.data.answers.size()) + ") wait in " + options_.spool_path +
                    " and are sent at the next run of a program with UROK_RESULTS=" + url_ + " once allowed\n";
    }
    unsent.push_back(job.data);
  }
  while (!jobs_.empty()) Forget(jobs_.begin());
  LabSpool spool(options_.spool_path, options_.spool_root);
  if (!spool.Keep(unsent, spool_error_)) {
    // Nothing was kept, so the messages promising a later sending are withdrawn and the answers
    // themselves go into the report.
    spooled_answers_ = 0;
    undecided_.clear();
    for (const SpooledAttempt& attempt : unsent) lost_ += SpoolLine(attempt);
  }
}

// Meant to be read after Finish(), which settles the counts and messages. A run in which all went
// well leaves each part empty, and so the result.
std::string HttpEvents::Report() const {
  std::lock_guard lock(mutex_);
  std::string out;
  if (!load_error_.empty()) {
    out += "urok: the answers could not be sent to " + url_ + ": libcurl could not be loaded (" + load_error_ + ")\n";
  }
  if (spooled_answers_ > 0) {
    out += "urok: " + Answers(static_cast<std::size_t>(spooled_answers_)) + " could not be sent to " + url_;
    // With a load error the line above has already given the reason, so the last request's error
    // is added only without one.
    if (load_error_.empty() && !last_error_.empty()) out += " (" + last_error_ + ")";
    out += "; they are kept in " + options_.spool_path +
           " and are sent at the next run of a program with UROK_RESULTS=" + url_ + "\n";
  }
  out += undecided_;
  if (!lost_.empty()) {
    out += "urok: the lab spool " + (options_.spool_path.empty() ? std::string("file") : options_.spool_path) +
           " could not be written (" + spool_error_ + "); these answers were not sent:\n" + lost_;
  }
  if (!spool_read_error_.empty()) {
    out += "urok: the lab spool " + options_.spool_path + " was left unread (" + spool_read_error_ + ")\n";
  }
  out += dropped_;
  return out;
}

// A sitting URL gets live events and no journal; any other value is passed to OpenJournal().
Recorder OpenRecorder(const std::string& results) {
  if (IsSittingUrl(results)) return Recorder(nullptr, std::make_unique<HttpEvents>(results, DefaultHttpOptions()));
  return Recorder(OpenJournal(results));
}

}  // namespace urok::journal
