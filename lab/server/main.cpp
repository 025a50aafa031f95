// urok-lab: the teacher's server for a lab sitting. Pupils' browsers and the
// native programs send every answer to it; it logs each one before saying
// so, scores the attempts and writes the journal; the teacher follows the
// sitting on a page of its own.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lab/scoring.h"
#include "lab/server/qr.h"
#include "lab/server/server.h"
#include "lab/server/system.h"
#include "platform/command_line.h"
#include "platform/exit.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: urok-lab [--port N] [--bind ADDRESS] [--journal FILE] [--state DIR] [--programs NAME,...]\n"
    "\n"
    "Serves a lab sitting: pupils open the address shown (a browser on any device,\n"
    "or a native program with UROK_RESULTS=http://HOST:PORT/); every answer is\n"
    "logged before it is acknowledged, and each finished attempt is scored and\n"
    "written to the journal. The teacher's page is at the address with the token.\n"
    "\n"
    "  --port N            the port to listen on (default 8080; 0: any free port)\n"
    "  --bind ADDRESS      the address to listen on (default 0.0.0.0: every interface)\n"
    "  --journal FILE      the results journal (default DIR/journal.csv)\n"
    "  --state DIR         the sitting's log and token (default ./urok-lab-state);\n"
    "                      start again with the same DIR to go on after a crash\n"
    "  --programs LIST     the tests pupils may take, separated by commas\n"
    "                      (default: every test)\n"
    "  --rate N            requests per second from one address (default 200)\n"
    "  --help, --version\n"
    "\n"
    "Ctrl-C or SIGTERM ends the sitting: open attempts are written as interrupted.\n"
    "Exit status: 0 after a normal end, 64 for wrong arguments, 73 when the state\n"
    "folder or the port cannot be used.\n";

// A refused command line: one line that points to --help.
int Usage(const std::string& message) {
  std::fprintf(stderr, "urok-lab: %s (see --help)\n", message.c_str());
  return urok::kExitUsage;
}

// Takes plain decimal digits only, so a sign or a space is refused, while "007" gives 7. At most
// nine digits are read, which keeps the value at or below 999999999 and within a 32-bit long, so
// the sum cannot overflow before the range check. `out` changes only on success.
bool ParseNumber(const std::string& text, long low, long high, long& out) {
  if (text.empty() || text.size() > 9) return false;
  long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return false;
  out = value;
  return true;
}

// Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece. A
// stray comma thus reaches the caller's name check instead of vanishing.
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    out.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace urok::lab;
  ServerOptions options;
  options.sitting.state_dir = "urok-lab-state";
  // Every test is offered unless --programs replaces this list.
  for (const std::string_view name : TestPrograms()) options.sitting.programs.emplace_back(name);

  // The whole command line is checked before --help or --version is
  // answered, as in the suite's other programs.
  bool help = false;
  bool version = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      help = true;
      continue;
    }
    if (arg == "--version") {
      version = true;
      continue;
    }
    std::string value;
    const std::size_t equals = arg.find('=');
    bool has_value = false;
    // Split at the first '=' only, so "--state=a=b" gives the value "a=b". An argument without the
    // leading dashes stays whole and is refused just below.
    if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
      has_value = true;
    }
    // The name is checked before a value is fetched, so a misspelt last option is reported as
    // unknown and not as lacking a value.
    if (arg != "--port" && arg != "--bind" && arg != "--journal" && arg != "--state" && arg != "--programs" &&
        arg != "--rate") {
      return Usage("unknown argument '" + arg + "'");
    }
    // "--port=" already has a value, an empty one, and does not take the next argument. In the
    // other form ++i steps over the value, so that the loop does not read it as an option.
    if (!has_value) {
      if (i + 1 >= argc) return Usage(arg + " needs a value");
      value = argv[++i];
    }
    long number = 0;
    if (arg == "--port") {
      if (!ParseNumber(value, 0, 65535, number)) return Usage("--port needs a number from 0 to 65535");
      options.port = static_cast<int>(number);
    } else if (arg == "--rate") {
      if (!ParseNumber(value, 1, 1000000, number)) return Usage("--rate needs a number from 1 to 1000000");
      options.rate = static_cast<double>(number);
      // The burst follows the rate: --rate 50 allows a burst of 100.
      options.burst = 2.0 * static_cast<double>(number);
    } else if (arg == "--bind") {
      if (value.empty()) return Usage("--bind needs an address");
      options.bind = value;
    } else if (arg == "--journal") {
      if (value.empty()) return Usage("--journal needs a file name");
      options.sitting.journal_path = value;
    } else if (arg == "--state") {
      if (value.empty()) return Usage("--state needs a folder");
      options.sitting.state_dir = value;
    } else if (arg == "--programs") {
      // The names given replace the defaults, and when the option is repeated the last list
      // stands. Each name must have at least one question, which also refuses names that are no
      // test.
      options.sitting.programs.clear();
      for (const std::string& name : SplitCommas(value)) {
        if (QuestionCount(name) == 0) return Usage("no test program is called '" + name + "'");
        options.sitting.programs.push_back(name);
      }
    }
  }

  // With both options given, help wins. Either one returns before the server is created.
  if (help) return urok::PrintToStdout("urok-lab", kUsage);
  if (version) return urok::PrintVersion("urok-lab");

  // The threads the server starts inherit the held signals; the main
  // thread alone takes them.
  HoldStopSignals();
  // Each connection is an open file; the usual limit of 1024 would stop a
  // big lab well before the server's own limit of connections.
  const long files = RaiseOpenFileLimit();
  // The test for a positive limit comes first, since a negative one would turn into a huge
  // unsigned number. Connections are lowered only when the limit cannot hold them and 64 files
  // more: a limit of 1024 then leaves 960, and one of 128 or less gives 64.
  if (files > 0 && static_cast<std::size_t>(files) < options.max_connections + 64) {
    options.max_connections = static_cast<std::size_t>(files) > 128 ? static_cast<std::size_t>(files) - 64 : 64;
  }
  LabServer server(options);
  std::string error;
  if (!server.Start(error)) {
    std::fprintf(stderr, "urok-lab: %s\n", error.c_str());
    return urok::kExitCantCreate;
  }
  // Lines that could not be read are reported but do not stop the sitting.
  if (const std::size_t skipped = server.sitting().skipped_lines(); skipped > 0) {
    std::fprintf(stderr, "urok-lab: skipped %zu unreadable %s of %s/log.jsonl\n", skipped,
                 skipped == 1 ? "line" : "lines", options.sitting.state_dir.c_str());
  }
  // Asked of the server after Start, because with --port 0 the number is not known before the
  // system has picked one.
  const std::string port = std::to_string(server.port());
  std::vector<std::string> addresses;
  if (options.bind == "0.0.0.0") {
    addresses = LanAddresses();
    if (addresses.empty()) addresses.emplace_back("127.0.0.1");
  } else {
    addresses.push_back(options.bind);
  }
  const bool colour = OutputIsTerminal();
  std::printf("urok-lab: listening on %s:%s, state in %s, journal %s\n", options.bind.c_str(), port.c_str(),
              options.sitting.state_dir.c_str(), server.sitting().journal_path().c_str());
  std::printf("\nДля учнів / for pupils:\n");
  for (const std::string& address : addresses) {
    const std::string url = "http://" + address + ":" + port + "/";
    std::printf("\n  %s\n\n%s", url.c_str(), TerminalQr(url, colour).c_str());
  }
  // The teacher's link is opened on this machine, so loopback serves when every interface is
  // listened on. A server bound to one address may not answer on loopback, and then that address
  // is used.
  const std::string teacher_host = options.bind == "0.0.0.0" ? "127.0.0.1" : options.bind;
  const std::string teacher = "http://" + teacher_host + ":" + port + "/teacher?token=" + server.sitting().token();
  std::printf("\nДля вчителя / for the teacher:\n  %s\n\nCtrl-C завершує урок / ends the sitting.\n",
              teacher.c_str());
  // Output to a pipe or a file is buffered in full; without the flush the addresses could stay
  // unseen while the main thread waits below.
  std::fflush(stdout);
  OpenInBrowser(teacher);

  // The main thread sleeps here for the whole sitting while the server's threads do the work.
  const int signo = WaitForStopSignal();
  std::fprintf(stderr, "urok-lab: signal %d: ending the sitting\n", signo);
  // Stop comes before the closing message, which tells the teacher that the sitting is over and
  // where the journal is.
  server.Stop(true);
  std::printf("urok-lab: the sitting is ended; journal %s\n", server.sitting().journal_path().c_str());
  return 0;
}
