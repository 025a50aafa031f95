// A lab sitting for the client's tests: a small HTTP server on 127.0.0.1 that
// answers the pupil's requests the way the teacher's urok-lab does and
// records what it was sent. What it answers can be set per test: failures
// before an answer is taken, the teacher's decision on a second attempt.
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace urok::journal::testing {

struct Sent {
  std::string attempt;
  std::string key;
  int question = 0;
  std::string word;
};

class FakeSitting {
 public:
  // On a free port, or on `port` (0: any).
  explicit FakeSitting(int port = 0) {
    // Small answers in two writes must not wait for the client's delayed ack.
    server_.set_tcp_nodelay(true);
    server_.Post("/api/attempts", [this](const httplib::Request& req, httplib::Response& res) { Create(req, res); });
    server_.Post("/api/answers", [this](const httplib::Request& req, httplib::Response& res) { Take(req, res); });
    server_.Get(R"(/api/requests/([0-9a-f]+))",
                [this](const httplib::Request& req, httplib::Response& res) { Decide(req, res); });
    if (port == 0) {
      port_ = server_.bind_to_any_port("127.0.0.1");
    } else if (server_.bind_to_port("127.0.0.1", port)) {
      port_ = port;
    }
    if (port_ > 0) thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~FakeSitting() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  FakeSitting(const FakeSitting&) = delete;
  FakeSitting& operator=(const FakeSitting&) = delete;

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  // The next requests to each route are answered with these statuses (and an
  // empty body) before the route works as it should.
  void FailAttempts(std::vector<int> statuses) { Set(attempt_failures_, std::move(statuses)); }
  void FailAnswers(std::vector<int> statuses) { Set(answer_failures_, std::move(statuses)); }
  // A new attempt is answered 202: the teacher says "waiting" `waits` times,
  // then `decision` ("fresh", "resume" or "refused").
  void AskTeacher(int waits, std::string decision) {
    std::lock_guard lock(mutex_);
    ask_teacher_ = true;
    waits_ = waits;
    decision_ = std::move(decision);
  }

  // What was sent: the attempts opened (their bodies) and the answers taken,
  // in the order they arrived.
  std::vector<nlohmann::json> attempts() const {
    std::lock_guard lock(mutex_);
    return attempts_;
  }
  std::vector<Sent> answers() const {
    std::lock_guard lock(mutex_);
    return answers_;
  }
  int polls() const {
    std::lock_guard lock(mutex_);
    return polls_;
  }
  // The attempt and key the sitting gave out last.
  std::string last_attempt() const {
    std::lock_guard lock(mutex_);
    return last_attempt_;
  }
  std::string last_key() const {
    std::lock_guard lock(mutex_);
    return last_key_;
  }
  // An attempt that the sitting knows already, as if given to an earlier run.
  void Know(const std::string& attempt, const std::string& key) {
    std::lock_guard lock(mutex_);
    keys_.emplace_back(attempt, key);
  }

  // Waits (at most 10 s) until `done` holds.
  static bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }

 private:
  static void Set(std::deque<int>& queue, std::vector<int> statuses) { queue.assign(statuses.begin(), statuses.end()); }

  bool Fail(std::deque<int>& queue, httplib::Response& res) {
    if (queue.empty()) return false;
    res.status = queue.front();
    queue.pop_front();
    return true;
  }

  std::string NewId(char tag) {
    std::string id(32, '0');
    const std::string n = std::to_string(++ids_);
    id.replace(id.size() - n.size(), n.size(), n);
    id[0] = tag;
    return id;
  }

  std::pair<std::string, std::string> Open() {
    std::pair<std::string, std::string> ids{NewId('a'), NewId('b')};
    keys_.push_back(ids);
    last_attempt_ = ids.first;
    last_key_ = ids.second;
    return ids;
  }

  void Create(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    if (Fail(attempt_failures_, res)) return;
    const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
    if (!body.is_object()) {
      res.status = 400;
      return;
    }
    attempts_.push_back(body);
    if (ask_teacher_) {
      res.status = 202;
      res.set_content(nlohmann::json{{"request", NewId('c')}, {"request_key", NewId('d')}}.dump(), "application/json");
      return;
    }
    const auto [attempt, key] = Open();
    res.status = 201;
    res.set_content(
        nlohmann::json{{"attempt", attempt}, {"key", key}, {"next", 1}, {"answers", nlohmann::json::array()}}.dump(),
        "application/json");
  }

  void Decide(const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    ++polls_;
    if (waits_ > 0) {
      --waits_;
      res.set_content(R"({"state":"waiting"})", "application/json");
      return;
    }
    if (decision_ == "refused") {
      res.set_content(R"({"state":"refused"})", "application/json");
      return;
    }
    const auto [attempt, key] = Open();
    res.set_content(
        nlohmann::json{
            {"state", decision_}, {"attempt", attempt}, {"key", key}, {"next", 1}, {"answers", nlohmann::json::array()}}
            .dump(),
        "application/json");
  }

  void Take(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    if (Fail(answer_failures_, res)) return;
    const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("question") || !body["question"].is_number_integer()) {
      res.status = 400;
      return;
    }
    Sent sent{body.value("attempt", ""), body.value("key", ""), body["question"].get<int>(), body.value("word", "")};
    bool known = false;
    for (const auto& [attempt, key] : keys_) known = known || (attempt == sent.attempt && key == sent.key);
    if (!known) {
      res.status = 403;
      return;
    }
    answers_.push_back(sent);
    res.set_content(R"({"ok":true,"paused":false,"finished":false})", "application/json");
  }

  mutable std::mutex mutex_;
  std::deque<int> attempt_failures_;
  std::deque<int> answer_failures_;
  bool ask_teacher_ = false;
  int waits_ = 0;
  std::string decision_;
  int ids_ = 0;
  int polls_ = 0;
  std::vector<std::pair<std::string, std::string>> keys_;
  std::string last_attempt_;
  std::string last_key_;
  std::vector<nlohmann::json> attempts_;
  std::vector<Sent> answers_;

  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
};

// A port on 127.0.0.1 that nothing listens on (taken and let go at once).
inline int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = -1;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  if (fd >= 0) ::close(fd);
  return port;
}

}  // namespace urok::journal::testing
