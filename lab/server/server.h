// urok-lab's HTTP side: the pupils' API, the teacher's routes and stream,
// and the embedded files, on cpp-httplib, in front of a Sitting.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "lab/server/sitting.h"

namespace httplib {
class Server;
}

namespace urok::lab {

struct ServerOptions {
  std::string bind = "0.0.0.0";
  int port = 8080;  // 0: any free port
  SittingOptions sitting;
  // Workers for the connections. A connection holds its worker while it is
  // open, so each carries `requests_per_connection` requests and is closed:
  // a page polling every few seconds on a kept connection would hold a
  // worker all the time in between. `first_request` is how long a new
  // connection may take to send its request.
  std::size_t workers = 128;
  std::size_t max_connections = 4096;
  std::size_t requests_per_connection = 1;
  std::chrono::seconds first_request{2};
  std::chrono::seconds read_timeout{5};
  // Requests per second and burst per client address. A school's network
  // may put a whole lab behind one address, so these are generous.
  double rate = 200;
  double burst = 400;
  std::chrono::seconds keep_alive_comment{15};  // the teacher's stream
};

// The largest request body the server reads.
inline constexpr std::size_t kMaxBodyBytes = 4096;

class LabServer {
 public:
  explicit LabServer(ServerOptions options);
  // Stops without ending the sitting: the log keeps open attempts open.
  ~LabServer();
  LabServer(const LabServer&) = delete;
  LabServer& operator=(const LabServer&) = delete;

  // Opens the sitting, binds the port and starts serving in threads of its
  // own. False with `error` set when the state or the port cannot be had.
  bool Start(std::string& error);
  int port() const { return port_; }
  Sitting& sitting() { return sitting_; }
  // Stops serving; with `end_sitting` open attempts are written to the
  // journal as interrupted first.
  void Stop(bool end_sitting);

 private:
  void Routes();
  bool Allow(const std::string& address);
  void RunTicker();

  ServerOptions options_;
  Sitting sitting_;
  std::unique_ptr<httplib::Server> http_;
  int port_ = 0;
  std::thread listener_;
  std::thread ticker_;
  std::mutex ticker_mutex_;
  std::condition_variable ticker_wake_;
  bool stopping_ = false;
  bool stopped_ = false;

  struct Bucket {
    double tokens = 0;
    std::chrono::steady_clock::time_point last;
  };
  std::mutex rate_mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace urok::lab
