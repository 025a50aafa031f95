#include "report/csv.h"

#include <csv.h>

#include "journal/record.h"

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

std::string CsvField(std::string_view value) { return journal::SafeField(value); }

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
