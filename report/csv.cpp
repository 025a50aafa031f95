#include "report/csv.h"

#include <csv.h>

#include <cstddef>
#include <new>

namespace urok::report {
namespace {

// What the libcsv callbacks fill in while one record is read.
struct Collector {
  std::vector<std::string> fields;
  bool done = false;
  int terminator = -1;  // the byte that ended the record, -1 for the text's end
};

void OnField(void* data, std::size_t len, void* user) {
  auto* c = static_cast<Collector*>(user);
  c->fields.emplace_back(data ? static_cast<const char*>(data) : "", data ? len : 0);
}

void OnRecord(int terminator, void* user) {
  auto* c = static_cast<Collector*>(user);
  c->done = true;
  c->terminator = terminator;
}

// Blanks and tabs belong to the field (libcsv trims them by default).
int NoSpace(unsigned char) { return 0; }

bool IsLineEnd(char ch) { return ch == '\n' || ch == '\r'; }

// A libcsv parser for one record, freed on every path out.
class Parser {
 public:
  Parser() {
    if (csv_init(&p_, 0) != 0) throw std::bad_alloc();
    csv_set_space_func(&p_, NoSpace);
  }
  ~Parser() { csv_free(&p_); }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  csv_parser* get() { return &p_; }

 private:
  csv_parser p_{};
};

}  // namespace

std::optional<CsvRecord> ReadCsvRecord(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsLineEnd(text[pos])) ++pos;
  if (pos >= text.size()) return std::nullopt;

  Parser parser;
  Collector c;
  CsvRecord record;
  record.begin = pos;
  // A line at a time: a record can only end at a line end, so parsing stops
  // exactly at the record's end and the next record can be read from there
  // (or from a later line).
  std::size_t i = pos;
  while (i < text.size() && !c.done) {
    const std::size_t next = NextLineStart(text, i);
    if (csv_parse(parser.get(), text.data() + i, next - i, OnField, OnRecord, &c) != next - i) {
      throw std::bad_alloc();  // libcsv fails only when it runs out of memory
    }
    i = next;
  }
  if (!c.done) {
    csv_fini(parser.get(), OnField, OnRecord, &c);
    record.end = text.size();
    record.terminated = false;
  } else {
    record.end = i;  // past the line end, CRLF included
    record.terminated = true;
  }
  record.fields = std::move(c.fields);
  return record;
}

std::size_t NextLineStart(std::string_view text, std::size_t pos) {
  while (pos < text.size() && !IsLineEnd(text[pos])) ++pos;
  if (pos < text.size() && text[pos] == '\r') ++pos;
  if (pos < text.size() && text[pos] == '\n') ++pos;
  return pos;
}

namespace {

bool StartsFormula(char c) { return c == '=' || c == '+' || c == '-' || c == '@'; }

}  // namespace

std::string CsvField(std::string_view value) {
  // Each ';'-separated piece is guarded on its own: a spreadsheet that splits
  // the field at ';' must not find a formula at the start of any piece. A
  // piece that starts with a tab or carriage return (dropped below) is marked
  // too, and so is one that starts with an apostrophe before a formula sign
  // or another apostrophe, so that the reader, which takes one apostrophe off
  // such a piece, gets back what was given.
  std::string clean;
  clean.reserve(value.size() + 2);
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t end = value.find(';', start);
    if (end == std::string_view::npos) end = value.size();
    const std::string_view piece = value.substr(start, end - start);
    const std::size_t piece_begin = clean.size();
    for (const char ch : piece) {
      const auto byte = static_cast<unsigned char>(ch);
      if (byte < 0x20 || byte == 0x7F) continue;
      clean += ch;
    }
    const std::string_view kept = std::string_view(clean).substr(piece_begin);
    const bool guard = (!piece.empty() && (piece.front() == '\t' || piece.front() == '\r')) ||
                       (!kept.empty() && StartsFormula(kept.front())) ||
                       (kept.size() >= 2 && kept[0] == '\'' && (StartsFormula(kept[1]) || kept[1] == '\''));
    if (guard) clean.insert(clean.begin() + static_cast<std::ptrdiff_t>(piece_begin), '\'');
    if (end == value.size()) break;
    clean += ';';
    start = end + 1;
  }
  if (clean.find_first_of(",\";\r\n") == std::string::npos) return clean;
  std::string quoted = "\"";
  for (const char ch : clean) {
    if (ch == '"') quoted += '"';
    quoted += ch;
  }
  quoted += '"';
  return quoted;
}

std::string_view WithoutFormulaGuard(std::string_view piece) {
  if (piece.size() >= 2 && piece[0] == '\'' &&
      (StartsFormula(piece[1]) || piece[1] == '\'' || piece[1] == '\t' || piece[1] == '\r')) {
    piece.remove_prefix(1);
  }
  return piece;
}

std::string WithoutFormulaGuards(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  std::size_t start = 0;
  while (true) {
    std::size_t end = field.find(';', start);
    if (end == std::string_view::npos) end = field.size();
    out += WithoutFormulaGuard(field.substr(start, end - start));
    if (end == field.size()) break;
    out += ';';
    start = end + 1;
  }
  return out;
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += CsvField(fields[i]);
  }
  line += "\r\n";
  return line;
}

}  // namespace urok::report
