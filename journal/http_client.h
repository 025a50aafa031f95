// A small HTTP client for the lab sitting, over the system's libcurl, which is
// loaded with dlopen() only when a program is told to send its answers to a
// URL: programs that write a journal file never load it, and a machine
// without libcurl still runs every program (the answers wait in the spool).
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace urok::journal {

struct HttpReply {
  long status = 0;    // the HTTP status; 0 when no answer came
  std::string body;   // the answer's body
  std::string error;  // why no answer came, for the report
};

struct HttpTimeouts {
  std::chrono::milliseconds connect{2000};
  std::chrono::milliseconds whole{5000};  // one request from start to end
};

class HttpClient {
 public:
  // Loads `library` (libcurl.so.4) and the calls used from it. nullptr with
  // `error` saying why when it cannot be loaded. The library stays loaded for
  // the rest of the process: unloading TLS libraries is not safe.
  static std::unique_ptr<HttpClient> Load(const std::string& library, HttpTimeouts timeouts, std::string& error);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // POSTs `json` (Content-Type: application/json) to `url`.
  HttpReply Post(const std::string& url, const std::string& json);
  HttpReply Get(const std::string& url);

  // A request under way ends early once `*abort` turns true (checked as the
  // transfer progresses, several times a second).
  void set_abort(const std::atomic<bool>* abort) { abort_ = abort; }

 private:
  struct Api;
  HttpClient(std::unique_ptr<Api> api, void* handle, HttpTimeouts timeouts);
  HttpReply Perform(const std::string& url, const std::string* json);

  std::unique_ptr<Api> api_;
  void* curl_ = nullptr;  // one handle, so that its connection is kept alive
  HttpTimeouts timeouts_;
  const std::atomic<bool>* abort_ = nullptr;
};

}  // namespace urok::journal
