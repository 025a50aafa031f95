// Load on urok-lab over loopback: N pupils, each answering a test question
// every INTERVAL ms for SECONDS, each pupil on a connection of its own per
// request, as a browser polling the lab would be. Prints answers per second,
// the acknowledgement latency (p50, p99), the server's CPU time and peak
// memory from /proc, and the answers lost: acknowledged but not in the log.
// With --idle, N pupils only poll their status every 8 s, as the page does, and the server's
// CPU ticks over the time are printed.
//
// With --teacher, the teacher's event stream is followed during the load
// and the events it brought are counted.
//
//   lab_load --port P --pid PID --state DIR --pupils N --seconds S [--interval-ms MS] [--idle] [--teacher]
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

struct ProcessFigures {
  long long ticks = 0;  // user + system, in clock ticks
  long peak_kb = 0;
};

ProcessFigures ReadProcess(int pid) {
  ProcessFigures f;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close != std::string::npos) {
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14 || i == 15) f.ticks += std::stoll(field);
    }
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) f.peak_kb = std::stol(line.substr(6));
  }
  return f;
}

struct Pupil {
  std::string attempt, key;
  int question = 0;  // answered so far
  int number = 0;
  int round = 0;
};

constexpr int kQuestions = 36;  // infotest_a

bool Begin(httplib::Client& client, Pupil& p) {
  const json body{{"program", "infotest_a"},
                  {"surname", "pupil" + std::to_string(p.number) + "-" + std::to_string(p.round++)},
                  {"client", "load"}};
  const auto r = client.Post("/api/attempts", body.dump(), "application/json");
  if (!r || r->status != 201) return false;
  const json got = json::parse(r->body, nullptr, false);
  p.attempt = got.value("attempt", "");
  p.key = got.value("key", "");
  p.question = 0;
  return true;
}

double Percentile(std::vector<double>& v, double q) {
  if (v.empty()) return 0;
  const auto at = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
  return v[at];
}

std::size_t LoggedAnswers(const std::string& state) {
  std::ifstream log(state + "/log.jsonl");
  std::string line;
  std::size_t n = 0;
  while (std::getline(log, line)) {
    if (line.find("\"e\":\"answer\"") != std::string::npos) ++n;
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  int pid = 0;
  int pupils = 30;
  int seconds = 10;
  int interval_ms = 2000;
  bool idle = false;
  bool teacher = false;
  std::string state;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--port") port = std::atoi(next().c_str());
    else if (arg == "--pid") pid = std::atoi(next().c_str());
    else if (arg == "--pupils") pupils = std::atoi(next().c_str());
    else if (arg == "--seconds") seconds = std::atoi(next().c_str());
    else if (arg == "--interval-ms") interval_ms = std::atoi(next().c_str());
    else if (arg == "--state") state = next();
    else if (arg == "--idle") idle = true;
    else if (arg == "--teacher") teacher = true;
    else {
      std::fprintf(stderr, "lab_load: unknown argument %s\n", arg.c_str());
      return 64;
    }
  }
  if (port <= 0 || pid <= 0 || pupils <= 0 || seconds <= 0 || interval_ms <= 0 || state.empty()) {
    std::fprintf(stderr, "usage: lab_load --port P --pid PID --state DIR --pupils N --seconds S "
                         "[--interval-ms MS] [--idle]\n");
    return 64;
  }
  if (idle) interval_ms = 8000;

  const std::size_t logged_before = LoggedAnswers(state);
  const int threads = std::min(pupils, 128);
  std::atomic<long> acked{0}, failed{0}, unanswered{0}, refused{0};
  std::mutex merge;
  std::vector<double> latencies;
  // Every pupil begins an attempt first; the timed run starts when all
  // have, at the same moment in every thread.
  ProcessFigures before;
  Clock::time_point start, stop;
  std::barrier ready(threads, [&]() noexcept {
    before = ReadProcess(pid);
    start = Clock::now();
    stop = start + std::chrono::seconds(seconds);
  });
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      httplib::Client client("127.0.0.1", port);
      client.set_connection_timeout(std::chrono::seconds(5));
      client.set_read_timeout(std::chrono::seconds(10));
      std::vector<Pupil> mine;
      std::vector<Clock::time_point> due;
      std::mt19937 random(static_cast<unsigned>(t));
      for (int n = t; n < pupils; n += threads) {
        Pupil p;
        p.number = n;
        if (!Begin(client, p)) {
          ++failed;
          continue;
        }
        mine.push_back(p);
      }
      ready.arrive_and_wait();
      // Spread over the interval so that the load is even.
      for (std::size_t i = 0; i < mine.size(); ++i) {
        due.push_back(start + std::chrono::milliseconds(random() % static_cast<unsigned>(interval_ms)));
      }
      std::vector<double> mine_latency;
      while (true) {
        const auto next = std::min_element(due.begin(), due.end());
        if (next == due.end() || *next >= stop) break;
        std::this_thread::sleep_until(*next);
        Pupil& p = mine[static_cast<std::size_t>(next - due.begin())];
        *next += std::chrono::milliseconds(interval_ms);
        const auto sent = Clock::now();
        if (idle) {
          const auto r = client.Get(("/api/status?attempt=" + p.attempt + "&key=" + p.key).c_str());
          if (!r || r->status != 200) ++failed;
          continue;
        }
        if (p.question == kQuestions && !Begin(client, p)) {
          ++failed;
          continue;
        }
        const json body{{"attempt", p.attempt}, {"key", p.key}, {"question", p.question + 1},
                        {"word", std::to_string(1 + p.question % 4)}};
        const auto r = client.Post("/api/answers", body.dump(), "application/json");
        if (!r) {
          ++unanswered;
        } else if (r->status != 200) {
          ++refused;
        }
        if (r && r->status == 200) {
          ++p.question;
          ++acked;
          mine_latency.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        } else {
          ++failed;
        }
      }
      std::lock_guard lock(merge);
      latencies.insert(latencies.end(), mine_latency.begin(), mine_latency.end());
    });
  }
  // The teacher's page: one stream, counted until the load is over.
  std::atomic<bool> load_over{false};
  std::atomic<long> rows{0}, snapshots{0};
  std::thread stream;
  if (teacher) {
    std::ifstream token_file(state + "/token");
    std::string token;
    token_file >> token;
    stream = std::thread([&, token] {
      httplib::Client client("127.0.0.1", port);
      client.set_read_timeout(std::chrono::seconds(30));
      std::string pending;
      client.Get(("/api/teacher/events?token=" + token).c_str(), [&](const char* data, std::size_t size) {
        pending.append(data, size);
        std::size_t end;
        while ((end = pending.find("\n\n")) != std::string::npos) {
          if (pending.rfind("event: row", 0) == 0) ++rows;
          if (pending.rfind("event: snapshot", 0) == 0) ++snapshots;
          pending.erase(0, end + 2);
        }
        return !load_over.load();
      });
    });
  }
  for (std::thread& w : workers) w.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const ProcessFigures after = ReadProcess(pid);
  // The stream ends with the next event or keep-alive line after this.
  load_over = true;
  if (stream.joinable()) stream.join();
  const long tick = sysconf(_SC_CLK_TCK);
  const double cpu = static_cast<double>(after.ticks - before.ticks) / static_cast<double>(tick);
  if (idle) {
    std::printf("idle: %d pupils polling every 8 s for %.0f s: server CPU %lld ticks (%.2f s, %.2f%% of a core), "
                "failed %ld\n",
                pupils, elapsed, after.ticks - before.ticks, cpu, 100 * cpu / elapsed, failed.load());
    return 0;
  }
  // The log is written before each acknowledgement; give the journal's
  // "journaled" lines no weight here, only answers.
  const std::size_t logged = LoggedAnswers(state) - logged_before;
  const long lost = acked.load() - static_cast<long>(logged);
  std::printf("load: %d pupils, one answer each %d ms, %.0f s: %.0f answers/s, ack p50 %.2f ms p99 %.2f ms, "
              "server CPU %.2f s (%.0f%% of a core), peak RSS %ld KiB, acked %ld, logged %zu, lost %ld, failed %ld (no answer %ld, refused %ld)\n",
              pupils, interval_ms, elapsed, static_cast<double>(acked.load()) / elapsed,
              Percentile(latencies, 0.5), Percentile(latencies, 0.99), cpu, 100 * cpu / elapsed, after.peak_kb,
              acked.load(), logged, lost > 0 ? lost : 0, failed.load(), unanswered.load(), refused.load());
  if (teacher) std::printf("teacher's stream: %ld row events, %ld snapshots\n", rows.load(), snapshots.load());
  return lost > 0 ? 1 : 0;
}
