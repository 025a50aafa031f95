// A test attempt's answers sent to a lab sitting (UROK_RESULTS=http://HOST:PORT/)
// as they are given: the attempt is opened with POST /api/attempts and every
// answer goes with POST /api/answers, in order, from a thread of its own, so
// the screen never waits for the network. An answer is resent with a growing
// pause until the sitting acknowledges it. When the sitting already has an
// attempt of this pupil at this program, the teacher decides: the program
// cannot take up an attempt where it stopped, so it waits in the background
// for a fresh one and then sends its answers; a refusal sends nothing. What
// is still unsent at the end of the run waits in the lab spool (lab_spool.h)
// and goes first at the next run of any program with the same URL.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "journal/attempt_events.h"
#include "journal/http_client.h"
#include "journal/lab_spool.h"
#include "journal/recorder.h"

namespace urok::journal {

// Whether UROK_RESULTS names a lab sitting rather than a journal file.
bool IsSittingUrl(std::string_view results);

struct HttpOptions {
  std::string library = "libcurl.so.4";            // loaded only by the sending thread
  std::string spool_path;                          // the lab spool; empty: none
  std::string spool_root;                          // see LabSpool
  std::string host;                                // this machine's name, sent with each attempt
  std::chrono::milliseconds first_pause{500};      // before the first resend
  std::chrono::milliseconds longest_pause{10000};  // the pause doubles up to this
  std::chrono::milliseconds poll_every{1000};      // asks for the teacher's decision
  std::chrono::milliseconds drain_wait{3000};      // at the end, for the last answers
  HttpTimeouts timeouts{};
};

// The options of a program run: the spool in the journal spool's folder and
// the machine's name.
HttpOptions DefaultHttpOptions();

class HttpEvents final : public AttemptEvents {
 public:
  // `url` is the sitting's address, e.g. http://192.168.1.10:8080/. The
  // sending thread starts here: it loads libcurl and takes this URL's
  // attempts out of the spool to send them first.
  HttpEvents(std::string url, HttpOptions options);
  ~HttpEvents() override;
  HttpEvents(const HttpEvents&) = delete;
  HttpEvents& operator=(const HttpEvents&) = delete;

  void Begin(std::string_view program, std::string_view school_year, std::string_view surname) override;
  void Answer(int question, std::string_view id, std::string_view word) override;
  void End(bool completed) override;
  // Waits up to drain_wait for what is queued to be acknowledged, stops the
  // thread and puts what is left into the spool. The destructor does it when
  // nobody did.
  void Finish() override;
  std::string Report() const override;

 private:
  struct Job {
    SpooledAttempt data;
    bool closed = false;  // no more answers will come
    std::string client;   // this run's id for the sitting
    std::chrono::steady_clock::time_point next_try{};
    std::chrono::milliseconds pause{0};
    int rejected = 0;  // answers the sitting will never take
    std::string first_rejection;
    std::string rejection_why;
  };
  enum class Step { kNone, kCreate, kPoll, kAnswer };

  void Run();
  bool Work(std::unique_lock<std::mutex>& lock);
  static Step NextStep(const Job& job);
  void Failed(Job& job, const HttpReply& reply);
  void Drop(std::list<Job>::iterator job, const std::string& why);
  // Removes the job; returns the next one.
  std::list<Job>::iterator Forget(std::list<Job>::iterator job);
  std::string Url(std::string_view path) const;

  const std::string url_;
  const HttpOptions options_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;  // the thread: new work or stop
  std::condition_variable idle_;  // Finish: the queue is empty
  std::list<Job> jobs_;
  bool stop_ = false;
  bool ready_ = false;  // the thread has loaded libcurl and read the spool (or failed to)
  std::atomic<bool> abort_{false};
  bool finished_ = false;

  // For the report.
  std::string load_error_;
  std::string spool_read_error_;
  std::string last_error_;
  std::string dropped_;  // one line per attempt or answer the sitting did not take
  int spooled_answers_ = 0;
  std::string undecided_;  // attempts kept while the teacher decides
  std::string spool_error_;
  std::string lost_;

  std::thread thread_;
};

// The recorder a program run keeps for UROK_RESULTS: answers to a sitting for
// a URL, records into a journal file for a path, nothing when it is empty.
// libcurl is loaded only for a URL.
Recorder OpenRecorder(const std::string& results);

}  // namespace urok::journal
