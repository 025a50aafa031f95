// urok-results: reads the teacher's results journals and prints who passed,
// the marks and the hardest questions; writes an HTML page or CSV on request.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/exit.h"
#include "report/aggregate.h"
#include "report/items.h"
#include "report/help.h"
#include "report/journal.h"
#include "report/output.h"

namespace {

using namespace urok::report;

// Its exit codes, as its --help lists them: kExitUsage for wrong arguments,
// kExitNoInput for a journal that cannot be opened, kExitCantCreate for an
// HTML file that cannot be written, kExitSoftware for a fault of its own.
using urok::kExitCantCreate;
using urok::kExitNoInput;
using urok::kExitSoftware;
using urok::kExitUsage;

int Usage(const std::string& message) {
  std::fprintf(stderr, "urok-results: %s (see --help)\n", message.c_str());
  return kExitUsage;
}

bool IsDate(const std::string& s) {
  return s.size() == 10 && ParseJournalTime(s + "T00:00:00Z").has_value();
}

bool ReadFile(const std::string& path, std::string& text) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    errno = EISDIR;
    return false;
  }
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  text = std::move(buffer).str();
  return true;
}

std::string SkippedMessage(const std::string& journal, const std::vector<SkippedLine>& skipped) {
  std::string m = "urok-results: " + journal + ": skipped " + std::to_string(skipped.size()) +
                  (skipped.size() == 1 ? " unreadable line" : " unreadable lines") + " (";
  constexpr std::size_t kShown = 5;
  for (std::size_t i = 0; i < skipped.size() && i < kShown; ++i) {
    if (i > 0) m += "; ";
    m += "line " + std::to_string(skipped[i].line) + ": " + skipped[i].reason;
  }
  if (skipped.size() > kShown) m += "; ...";
  return m + ")\n";
}

int Run(int argc, char** argv) {
  Filter filter;
  std::string html_path;
  bool csv = false;
  bool items = false;
  std::vector<std::string> journals;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (!options || arg.empty() || arg[0] != '-' || arg == "-") {
      journals.push_back(arg);
      continue;
    }
    if (arg == "--") { options = false; continue; }
    if (arg == "--help" || arg == "-h") return urok::PrintHelp(*urok::FindProgram("urok-results"), kHelp);
    if (arg == "--version") return urok::PrintVersion("urok-results");
    if (arg == "--csv") { csv = true; continue; }
    if (arg == "--items") { items = true; continue; }
    std::string name = arg;
    std::string value;
    bool has_value = false;
    if (const auto eq = arg.find('='); eq != std::string::npos && arg.starts_with("--")) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      has_value = true;
    }
    if (name != "--program" && name != "--since" && name != "--surname" && name != "--html") {
      return Usage("unknown option " + name);
    }
    if (!has_value) {
      if (i + 1 >= argc) return Usage(name + " needs a value");
      value = argv[++i];
    }
    if (name == "--program") filter.program = value;
    if (name == "--since") {
      if (!IsDate(value)) return Usage("--since needs a date as YYYY-MM-DD, not '" + value + "'");
      filter.since = value;
    }
    if (name == "--surname") filter.surname = value;
    if (name == "--html") {
      if (value.empty()) return Usage("--html needs a file name");
      html_path = value;
    }
  }
  if (journals.empty()) return Usage("no journal given");

  std::vector<JournalRecord> records;
  ReportSource source;
  source.filter = filter;
  source.journals = journals;
  for (const std::string& path : journals) {
    std::string text;
    if (!ReadFile(path, text)) {
      std::fprintf(stderr, "urok-results: cannot open %s: %s\n", path.c_str(),
                   errno ? std::strerror(errno) : "read error");
      return kExitNoInput;
    }
    JournalContents contents = ReadJournal(text, path);
    if (!contents.skipped.empty()) {
      std::fputs(SkippedMessage(path, contents.skipped).c_str(), stderr);
      source.skipped_lines += contents.skipped.size();
    }
    for (auto& r : contents.records) records.push_back(std::move(r));
  }
  for (std::size_t i = 0; i < records.size(); ++i) records[i].order = i;

  const Report report = BuildReport(records, filter);
  const std::vector<ProgramItems> analysis = AnalyseItems(records, filter);
  if (!html_path.empty()) {
    std::ofstream out(html_path, std::ios::binary | std::ios::trunc);
    const std::string page = HtmlReport(report, source, analysis);
    out.write(page.data(), static_cast<std::streamsize>(page.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "urok-results: cannot write %s: %s\n", html_path.c_str(), std::strerror(errno));
      return kExitCantCreate;
    }
  }
  const std::string text = items ? (csv ? ItemsCsv(analysis) : ItemsText(analysis, source))
                                 : (csv ? PupilsCsv(report) : TextReport(report, source));
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "urok-results: %s\n", e.what());
    return kExitSoftware;
  }
}
