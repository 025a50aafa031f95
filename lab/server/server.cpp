/*
 * Puts HTTP in front of a Sitting: Start opens the sitting, configures the server, registers the
 * routes, binds the port and then launches the listening and ticker threads. A request first
 * passes the pre-routing handler, which sheds, limits the rate and checks the teacher's token; an
 * API handler then turns the request's fields into a Sitting call and sends back what it returns.
 * The rate buckets are shared by workers and ticker under a mutex of their own. Stop closes the
 * sitting before the server, because open event streams hold workers until the sitting closes.
 */
#include "lab/server/server.h"

#include <httplib.h>

#include <atomic>
#include <functional>
#include <string_view>
#include <utility>

#include "lab/server/assets.h"
#include "lab/server/system.h"

namespace urok::lab {

using nlohmann::json;

namespace {

// Set while a connection is handled beyond the limit of open connections:
// it only gets a 503 and is closed.
thread_local bool shedding = false;

// The workers, with a bound on the connections they hold or wait for. A
// connection over the bound is answered at once on the accepting thread.
class BoundedPool : public httplib::TaskQueue {
 public:
  BoundedPool(std::size_t workers, std::size_t max_open) : pool_(workers), max_open_(max_open) {}
  void enqueue(std::function<void()> fn) override {
    if (open_.load() >= max_open_) {
      // The flag is thread-local and fn runs right here, so the pre-routing handler sees it for
      // this connection alone; the workers' own copies stay false.
      shedding = true;
      fn();
      shedding = false;
      return;
    }
    // Counted before it is queued, so connections still waiting for a worker use up the bound too.
    ++open_;
    pool_.enqueue([this, fn = std::move(fn)] {
      fn();
      --open_;
    });
  }
  void shutdown() override { pool_.shutdown(); }

 private:
  httplib::ThreadPool pool_;
  std::size_t max_open_;
  std::atomic<std::size_t> open_{0};
};

// The server with its listening socket in reach, to lengthen the queue of
// connections the system keeps for it.
class HttpServer : public httplib::Server {
 public:
  std::intptr_t listening_socket() const { return static_cast<std::intptr_t>(svr_sock_.load()); }
};

void SendJson(httplib::Response& res, const Reply& reply) {
  res.status = reply.status;
  // With the replace handler, bytes that are not UTF-8 become U+FFFD; the default handler would
  // throw while the reply is being built.
  res.set_content(reply.body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void SendError(httplib::Response& res, int status, std::string_view text) {
  SendJson(res, Reply{status, json{{"error", text}}});
}

// The request's body as a JSON object, or nothing (and a 400 sent).
std::optional<json> BodyObject(const httplib::Request& req, httplib::Response& res) {
  // With exceptions turned off, a syntax error comes back as a discarded value, so malformed text
  // and valid non-objects such as [1] share one answer.
  json body = json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    SendError(res, 400, "the body is no JSON object");
    return std::nullopt;
  }
  return body;
}

// A string field: absent gives `fallback`; any other type is refused.
bool StringField(const json& body, const char* name, std::string& out, bool required) {
  const auto it = body.find(name);
  // An absent optional field leaves `out` untouched, so the caller's initial value is the
  // fallback.
  if (it == body.end()) return !required;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

void Serve(httplib::Response& res, const EmbeddedFile& file) {
  res.status = 200;
  res.set_content(reinterpret_cast<const char*>(file.data), file.size, std::string(file.type).c_str());
}

constexpr std::string_view kNoSitePage =
    "<!DOCTYPE html>\n<html lang=\"uk\"><head><meta charset=\"utf-8\"><title>urok-lab</title></head><body>\n"
    "<p>Браузерну версію не вбудовано в цей urok-lab: сторінки програм тут не відкрити.</p>\n"
    "<p>The browser edition was not built into this urok-lab.</p>\n</body></html>\n";

}  // namespace

// sitting_ reads options_, which works because options_ is declared, and so initialised, first.
LabServer::LabServer(ServerOptions options) : options_(std::move(options)), sitting_(options_.sitting) {}

LabServer::~LabServer() { Stop(false); }

// A token bucket per address: it starts full, each admitted request takes one token, and elapsed
// time refills it up to the burst. With a rate of 200 and a burst of 400, an empty bucket holds
// 100 tokens after half a second and is full after two.
bool LabServer::Allow(const std::string& address) {
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(rate_mutex_);
  auto [it, fresh] = buckets_.try_emplace(address);
  Bucket& b = it->second;
  if (fresh) {
    b.tokens = options_.burst;
  } else {
    const double seconds = std::chrono::duration<double>(now - b.last).count();
    b.tokens = std::min(options_.burst, b.tokens + seconds * options_.rate);
  }
  // Updated on refusal as well: the time so far is already turned into tokens, and counting it
  // again would refill the bucket too fast.
  b.last = now;
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

bool LabServer::Start(std::string& error) {
  IgnoreBrokenPipes();
  if (!sitting_.Open(error)) return false;
  http_ = std::make_unique<HttpServer>();
  httplib::Server& svr = *http_;
  const std::size_t workers = options_.workers;
  const std::size_t max_open = options_.max_connections;
  // The library takes ownership of the raw pointer and deletes the pool when listening ends.
  svr.new_task_queue = [workers, max_open] { return new BoundedPool(workers, max_open); };
  svr.set_payload_max_length(kMaxBodyBytes);
  // Replies are small: sent at once, not held back waiting for the peer's
  // acknowledgement of the headers.
  svr.set_tcp_nodelay(true);
  svr.set_read_timeout(options_.read_timeout);
  svr.set_write_timeout(options_.read_timeout);
  svr.set_keep_alive_timeout(options_.first_request.count());
  svr.set_keep_alive_max_count(options_.requests_per_connection);
  svr.set_default_headers({{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}});
  Routes();
  // Both ways of binding give -1 on failure, so one test below covers them; with port 0 the
  // system's choice is what port() reports.
  port_ = options_.port == 0 ? svr.bind_to_any_port(options_.bind) : (svr.bind_to_port(options_.bind, options_.port)
                                                                          ? options_.port
                                                                          : -1);
  if (port_ <= 0) {
    error = "cannot listen on " + options_.bind + ":" + std::to_string(options_.port);
    sitting_.Shutdown(false);
    return false;
  }
  // A whole lab connecting at once would overflow the library's short queue.
  WidenListenQueue(static_cast<HttpServer&>(svr).listening_socket(), 1024);
  listener_ = std::thread([&svr] { svr.listen_after_bind(); });
  // Serving before Start returns, so that a Stop right after cannot come
  // before the listening loop and miss it.
  for (int i = 0; i < 5000 && !svr.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ticker_ = std::thread([this] { RunTicker(); });
  return true;
}

// Once a second runs the sitting's tick and prunes the rate buckets. The ticker mutex is released
// for that work, so Stop can set its flag meanwhile; the flag is read again both after the wait
// and after relocking.
void LabServer::RunTicker() {
  std::unique_lock lock(ticker_mutex_);
  while (!stopping_) {
    ticker_wake_.wait_for(lock, std::chrono::seconds(1));
    if (stopping_) break;
    lock.unlock();
    sitting_.Tick();
    {
      // Forget addresses that have been quiet long enough to be full again.
      const auto old = std::chrono::steady_clock::now() - std::chrono::seconds(60);
      std::lock_guard rate(rate_mutex_);
      // By default a drained bucket is full after 400 / 200 = 2 seconds, so an address forgotten
      // after 60 gains nothing when it returns with a new one.
      std::erase_if(buckets_, [&](const auto& entry) { return entry.second.last < old; });
    }
    lock.lock();
  }
}

void LabServer::Stop(bool end_sitting) {
  {
    std::lock_guard lock(ticker_mutex_);
    // A second call, such as the destructor's after an explicit Stop, ends here.
    if (stopped_) return;
    stopped_ = true;
    stopping_ = true;
    ticker_wake_.notify_all();
  }
  // Joined with the mutex released, since the ticker must take it again to see the flag and leave.
  if (ticker_.joinable()) ticker_.join();
  // The sitting first: the teacher's streams end, the journal is written.
  sitting_.Shutdown(end_sitting);
  if (http_) http_->stop();
  if (listener_.joinable()) listener_.join();
}

// Routes are matched in the order of registration, so the catch-all for site files has to stay
// last among the GET routes. The handlers keep references to sitting_, which is declared before
// http_ and therefore outlives it.
void LabServer::Routes() {
  httplib::Server& svr = *http_;
  Sitting& s = sitting_;

  svr.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (shedding) {
      res.set_header("Connection", "close");
      SendError(res, 503, "too many connections");
      return httplib::Server::HandlerResponse::Handled;
    }
    // Runs before the token check, so requests with a wrong token use up the address's allowance
    // too.
    if (!Allow(req.remote_addr)) {
      SendError(res, 429, "too many requests");
      return httplib::Server::HandlerResponse::Handled;
    }
    // /teacher must match exactly while the API matches by prefix: /api/teacher/pause needs the
    // token, but a script or style under /teacher/ does not.
    const bool teacher = req.path == "/teacher" || req.path.rfind("/api/teacher", 0) == 0;
    if (teacher) {
      std::string token = req.get_header_value("X-Urok-Token");
      // A browser's EventSource cannot set request headers, nor can a plain link, so the token may
      // also come in the query.
      if (token.empty()) token = req.get_param_value("token");
      if (!sitting_.TokenMatches(token)) {
        SendError(res, 403, "the teacher's token is needed");
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  svr.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // Only empty bodies are filled in, so the specific error a handler has already written is
    // kept.
    if (res.body.empty()) SendError(res, res.status, res.status == 404 ? "not found" : "refused");
  });
  svr.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    SendError(res, 500, "internal error");
  });

  // ---- Pupils ----
  svr.Get("/api/lab", [&s](const httplib::Request&, httplib::Response& res) { SendJson(res, s.Lab()); });
  svr.Post("/api/attempts", [&s](const httplib::Request& req, httplib::Response& res) {
    const auto body = BodyObject(req, res);
    if (!body) return;
    std::string program, surname, host, client;
    if (!StringField(*body, "program", program, true) || !StringField(*body, "surname", surname, false) ||
        !StringField(*body, "host", host, false) || !StringField(*body, "client", client, false)) {
      return SendError(res, 400, "a field is missing or of the wrong type");
    }
    SendJson(res, s.StartAttempt(program, surname, host, client, req.remote_addr));
  });
  svr.Get(R"(/api/requests/([0-9a-f]{32}))", [&s](const httplib::Request& req, httplib::Response& res) {
    SendJson(res, s.PollRequest(req.matches[1], req.get_param_value("key")));
  });
  svr.Post("/api/answers", [&s](const httplib::Request& req, httplib::Response& res) {
    const auto body = BodyObject(req, res);
    if (!body) return;
    std::string attempt, key, word;
    const auto question = body->find("question");
    // The number must be written as an integer: 2 passes, while 2.0 parses as a floating-point
    // value and gets a 400.
    if (!StringField(*body, "attempt", attempt, true) || !StringField(*body, "key", key, true) ||
        !StringField(*body, "word", word, true) || question == body->end() || !question->is_number_integer()) {
      return SendError(res, 400, "a field is missing or of the wrong type");
    }
    // Only what the pupil typed counts: a mark or score in the body is not read.
    SendJson(res, s.Answer(attempt, key, question->get<std::int64_t>(), word));
  });
  svr.Get("/api/status", [&s](const httplib::Request& req, httplib::Response& res) {
    SendJson(res, s.Status(req.get_param_value("attempt"), req.get_param_value("key")));
  });

  // ---- Teacher ----
  svr.Get("/teacher", [](const httplib::Request&, httplib::Response& res) {
    const EmbeddedFile* page = FindFile(TeacherFiles(), "teacher.html");
    if (page == nullptr) return SendError(res, 404, "no teacher's page");
    res.set_header("Content-Security-Policy",
                   "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
                   "connect-src 'self'; frame-ancestors 'none'");
    res.set_header("Referrer-Policy", "no-referrer");
    Serve(res, *page);
  });
  svr.Get(R"(/teacher/([A-Za-z0-9._-]+))", [](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    // The page itself is served at /teacher behind the token; this route is outside that check, so
    // the page's file name is answered as not found.
    const EmbeddedFile* file = name == "teacher.html" ? nullptr : FindFile(TeacherFiles(), name);
    if (file == nullptr) return SendError(res, 404, "not found");
    Serve(res, *file);
  });
  svr.Get("/api/teacher/events", [this, &s](const httplib::Request&, httplib::Response& res) {
    // The library calls the provider again and again for one stream, so its position and
    // first-call flag live on the heap, shared by copies of the lambda.
    auto cursor = std::make_shared<std::uint64_t>(0);
    auto started = std::make_shared<bool>(false);
    const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(options_.keep_alive_comment);
    res.set_header("X-Accel-Buffering", "no");
    res.set_chunked_content_provider(
        "text/event-stream", [&s, cursor, started, quiet](std::size_t, httplib::DataSink& sink) {
          std::string out;
          // The first call sends the full state without waiting and sets the cursor, from which
          // later calls carry on.
          if (!*started) {
            *started = true;
            out = s.Snapshot(*cursor);
            return sink.write(out.data(), out.size());
          }
          switch (s.WaitEvents(*cursor, out, quiet)) {
            case Sitting::Feed::kClosing:
              sink.done();
              return true;
            case Sitting::Feed::kTimeout:
              // A line starting with a colon is a comment that EventSource ignores; writing it
              // keeps the connection in use and lets a vanished client show up as a failed write.
              out = ": keep-alive\n\n";
              break;
            case Sitting::Feed::kSnapshot:
              out = s.Snapshot(*cursor);
              break;
            case Sitting::Feed::kEvents:
              break;
          }
          return sink.write(out.data(), out.size());
        });
  });
  svr.Post("/api/teacher/pause",
           [&s](const httplib::Request&, httplib::Response& res) { SendJson(res, s.Pause(true)); });
  svr.Post("/api/teacher/resume",
           [&s](const httplib::Request&, httplib::Response& res) { SendJson(res, s.Pause(false)); });
  svr.Post("/api/teacher/end", [&s](const httplib::Request&, httplib::Response& res) { SendJson(res, s.End()); });
  svr.Post(R"(/api/teacher/requests/([0-9a-f]{32})/(resume|fresh|refuse))",
           [&s](const httplib::Request& req, httplib::Response& res) {
             SendJson(res, s.Decide(req.matches[1], std::string(req.matches[2])));
           });
  svr.Get("/api/teacher/journal", [&s](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Disposition", "attachment; filename=\"journal.csv\"");
    res.set_content(s.JournalCsv(), "text/csv; charset=utf-8");
  });
  svr.Get("/api/teacher/report", [&s](const httplib::Request&, httplib::Response& res) {
    res.set_content(s.ReportHtml(), "text/html; charset=utf-8");
  });

  // ---- The browser edition ----
  svr.Get(R"(/(.*))", [](const httplib::Request& req, httplib::Response& res) {
    std::string path = req.matches[1];
    if (path.empty()) path = "index.html";
    if (SiteFiles().empty()) {
      if (path != "index.html") return SendError(res, 404, "not found");
      res.set_content(std::string(kNoSitePage), "text/html; charset=utf-8");
      return;
    }
    // The path is only compared with the embedded names and never opened on disk, so "../x" is
    // simply one more name to look up.
    const EmbeddedFile* file = FindFile(SiteFiles(), path);
    if (file == nullptr) return SendError(res, 404, "not found");
    Serve(res, *file);
  });
}

// Exact, case-sensitive search that returns the first match; the pointer refers into the caller's
// table and is valid as long as that is.
const EmbeddedFile* FindFile(std::span<const EmbeddedFile> files, std::string_view path) {
  for (const EmbeddedFile& f : files) {
    if (f.path == path) return &f;
  }
  return nullptr;
}

}  // namespace urok::lab
