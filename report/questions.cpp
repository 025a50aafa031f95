/*
 * Turns the record ids found in a journal into readable question text. Informatics ids are matched
 * by a linear scan of one constant table, while a P with two digits is parsed as a number into the
 * pedagogy bank. QuestionText decodes and tidies the screen lines, and QuestionFirstWords builds a
 * short label on top of it. Nothing is cached, so each call builds its string afresh.
 */
#include "report/questions.h"

#include <array>
#include <utility>

#include "editions/bank.h"
#include "editions/variants.h"
#include "pedtest/bank.h"
#include "report/text.h"
#include "codepage/cp866.h"

namespace urok::report {
namespace {

// Both members only refer to data kept elsewhere. The array size below must equal its rows (36 + 2
// + 8 = 46): a larger size would leave a zeroed entry, an empty id with a null record.
struct Entry {
  std::string_view id;
  const QuestionRecord* record;
};

// Every informatics record a program can ask, by the id the journal uses.
constexpr std::array<Entry, 46> kInformatics = {{
    {"B01", &editions::B01}, {"B02", &editions::B02}, {"B03", &editions::B03},
    {"B04", &editions::B04}, {"B05", &editions::B05}, {"B06", &editions::B06},
    {"B07", &editions::B07}, {"B08", &editions::B08}, {"B09", &editions::B09},
    {"B10", &editions::B10}, {"B11", &editions::B11}, {"B12", &editions::B12},
    {"B13", &editions::B13}, {"B14", &editions::B14}, {"B15", &editions::B15},
    {"B16", &editions::B16}, {"B17", &editions::B17}, {"B18", &editions::B18},
    {"B19", &editions::B19}, {"B20", &editions::B20}, {"B21", &editions::B21},
    {"B22", &editions::B22}, {"B23", &editions::B23}, {"B24", &editions::B24},
    {"B25", &editions::B25}, {"B26", &editions::B26}, {"B27", &editions::B27},
    {"B28", &editions::B28}, {"B29", &editions::B29}, {"B30", &editions::B30},
    {"B31", &editions::B31}, {"B32", &editions::B32}, {"B33", &editions::B33},
    {"B34", &editions::B34}, {"B35", &editions::B35}, {"B36", &editions::B36},
    {"B16-d", &editions::B16_d}, {"B18-d", &editions::B18_d},
    {"B11-2002", &editions::B11_2002}, {"B18-2002", &editions::B18_2002},
    {"B19-2002", &editions::B19_2002}, {"B21-2002", &editions::B21_2002},
    {"B22-2002", &editions::B22_2002}, {"B23-2002", &editions::B23_2002},
    {"B24-2002", &editions::B24_2002}, {"B26-2002", &editions::B26_2002},
}};

// Code page 866 screen text as UTF-8, runs of blanks made one.
std::string Readable(std::string_view cp866_text) {
  std::string out;
  for (const char c : cp866::ToUtf8(cp866_text)) {
    // The empty test drops leading blanks, the last-byte test repeated ones: "  a   b " becomes "a
    // b " here and loses its last blank below. Going by bytes is fine, as no multi-byte UTF-8
    // character contains a blank's byte.
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

const QuestionRecord* InformaticsRecord(std::string_view id) {
  for (const Entry& e : kInformatics) {
    if (e.id == id) return e.record;
  }
  return nullptr;
}

std::optional<std::string> QuestionText(std::string_view id) {
  for (const Entry& e : kInformatics) {
    if (e.id != id) continue;
    std::string text;
    for (int i = 0; i < e.record->text_line_count; ++i) {
      if (i > 0) text += ' ';
      text += Readable(e.record->text_lines[static_cast<std::size_t>(i)]);
    }
    return text;
  }
  if (id.size() == 3 && id[0] == 'P' && id[1] >= '0' && id[1] <= '9' && id[2] >= '0' && id[2] <= '9') {
    // "P07" gives 0 * 10 + 7 = 7; "P00" and numbers above the bank's count fall through to
    // nullopt.
    const int number = (id[1] - '0') * 10 + (id[2] - '0');
    if (number >= 1 && number <= pedagogy::kQuestionCount) {
      return Readable(pedagogy::Record(number).text);
    }
  }
  return std::nullopt;
}

std::string QuestionFirstWords(std::string_view id, std::size_t max_chars) {
  const auto text = QuestionText(id);
  if (!text) return std::string(id);
  if (Width(*text) <= max_chars) return *text;
  // Cut at a word boundary where one lies in the second half of the room.
  std::string cut = Shorten(*text, max_chars);
  // Searching from the ellipsis backwards keeps the search within the question's own words.
  const std::size_t ellipsis = cut.size() - std::string_view("…").size();
  const std::size_t space = cut.rfind(' ', ellipsis);
  // For 48 characters the part before the blank must be wider than 24; otherwise a long last word
  // would cost too much of the label, and the cut inside it stays.
  if (space != std::string::npos && Width(std::string_view(cut).substr(0, space)) > max_chars / 2) {
    cut = cut.substr(0, space);
    while (!cut.empty() && (cut.back() == ',' || cut.back() == ' ')) cut.pop_back();
    cut += "…";
  }
  return cut;
}

}  // namespace urok::report
