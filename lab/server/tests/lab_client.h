// A small client of the lab's HTTP API for the tests: JSON in, status and
// JSON out, on 127.0.0.1.
#pragma once

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace urok::lab::testing {

struct Answered {
  int status = 0;
  nlohmann::json body;
};

class LabClient {
 public:
  explicit LabClient(int port) : client_("127.0.0.1", port) {
    client_.set_connection_timeout(std::chrono::seconds(5));
    client_.set_read_timeout(std::chrono::seconds(10));
  }

  Answered Post(const std::string& path, const std::string& body, const httplib::Headers& headers = {}) {
    return Take(client_.Post(path.c_str(), headers, body, "application/json"));
  }
  Answered Post(const std::string& path, const nlohmann::json& body, const httplib::Headers& headers = {}) {
    return Post(path, body.dump(), headers);
  }
  Answered Get(const std::string& path, const httplib::Headers& headers = {}) {
    return Take(client_.Get(path.c_str(), headers));
  }
  httplib::Result Raw(const std::string& path, const httplib::Headers& headers = {}) {
    return client_.Get(path.c_str(), headers);
  }

  // A fresh attempt's id and key.
  std::pair<std::string, std::string> Start(const std::string& program, const std::string& surname,
                                            const std::string& client = "") {
    const Answered r = Post("/api/attempts", nlohmann::json{{"program", program}, {"surname", surname}, {"client", client}});
    // A 202, a refusal or a failed connection gives two empty strings, so callers test the id
    // before they use the pair.
    if (r.status != 201) return {};
    return {r.body["attempt"], r.body["key"]};
  }
  Answered Answer(const std::pair<std::string, std::string>& attempt, int question, const std::string& word) {
    return Post("/api/answers", nlohmann::json{{"attempt", attempt.first},
                                                {"key", attempt.second},
                                                {"question", question},
                                                {"word", word}});
  }

 private:
  static Answered Take(const httplib::Result& result) {
    // Status 0 stands for no reply, and an empty result must not be dereferenced below.
    if (!result) return Answered{0, nullptr};
    // The last argument turns parse exceptions off: a page or a CSV gives a discarded value, and
    // its status can still be compared.
    return Answered{result->status, nlohmann::json::parse(result->body, nullptr, false)};
  }
  httplib::Client client_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits (at most 10 s) until the file holds `text`.
inline bool WaitForText(const std::string& path, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    // A file that does not exist yet reads as empty text, so waiting also covers its creation.
    if (ReadFile(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace urok::lab::testing
