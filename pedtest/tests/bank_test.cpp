// Checks the pedagogy bank against the tables it was transcribed from: each
// record's fields, each option piece's length, leading blanks and line end,
// and, by hash, the lines each record shows: its question text and the rows its
// pieces produce when written into the 70-column options box.
#include "pedtest/bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace urok::pedagogy {
namespace {

// Code page 866 bytes as UTF-8, so that failures print readable text.
std::string Readable(std::string_view bytes) { return cp866::ToUtf8(bytes); }

int LeadingBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return static_cast<int>(first == std::string_view::npos ? text.size() : first);
}

int TripleOf(int record) { return (record + 2) / 3; }

// ---------------------------------------------------------------------------
// The tables as given for the bank.

struct ExpectedRecord {
  int number;
  Notion notion;
  bool short_heading;
  int leading_blanks;
  int correct;
};

constexpr ExpectedRecord kExpectedRecords[] = {
    {1, Notion::kDidactics, true, 0, 1},
    {2, Notion::kMethodology, true, 0, 2},
    {3, Notion::kTechnology, false, 0, 3},
    {4, Notion::kDidactics, false, 0, 1},
    {5, Notion::kMethodology, false, 0, 2},
    {6, Notion::kTechnology, false, 0, 3},
    {7, Notion::kDidactics, false, 0, 1},
    {8, Notion::kMethodology, false, 0, 2},
    {9, Notion::kTechnology, false, 0, 3},
    {10, Notion::kDidactics, false, 11, 1},
    {11, Notion::kMethodology, false, 11, 2},
    {12, Notion::kTechnology, false, 11, 3},
    {13, Notion::kDidactics, false, 11, 1},
    {14, Notion::kMethodology, false, 11, 2},
    {15, Notion::kTechnology, false, 11, 3},
    {16, Notion::kDidactics, false, 8, 1},
    {17, Notion::kMethodology, false, 8, 2},
    {18, Notion::kTechnology, false, 8, 3},
    {19, Notion::kDidactics, false, 10, 1},
    {20, Notion::kMethodology, false, 10, 2},
    {21, Notion::kTechnology, false, 10, 3},
};

// One option piece. record 0: the same in all three records of the triple;
// leading -1: a piece with no text, only a line end.
struct ExpectedItem {
  int triple;
  int item;
  int record;
  int leading;
  int length;
  bool line_end;
};

constexpr ExpectedItem kExpectedItems[] = {
    {1, 1, 0, 0, 69, true},
    {1, 2, 0, 0, 68, true},
    {1, 3, 0, 0, 44, true},
    {1, 4, 0, -1, 0, true},
    {1, 5, 0, 0, 70, false},
    {1, 6, 0, 0, 70, false},
    {1, 7, 0, 0, 70, false},
    {1, 8, 0, 0, 21, true},
    {1, 9, 0, -1, 0, true},
    {1, 10, 0, 0, 70, false},
    {1, 11, 0, 0, 70, true},
    {2, 1, 0, 0, 60, true},
    {2, 2, 0, 3, 28, true},
    {2, 3, 0, -1, 0, true},
    {2, 4, 0, -1, 0, true},
    {2, 5, 0, 0, 63, false},
    {2, 6, 0, 10, 28, true},
    {2, 7, 0, -1, 0, true},
    {2, 8, 0, 0, 68, false},
    {2, 9, 4, 5, 69, true},
    {2, 9, 5, 6, 70, true},
    {2, 9, 6, 4, 68, true},
    {3, 1, 0, 0, 69, false},
    {3, 2, 0, 3, 69, true},
    {3, 3, 0, 2, 66, true},
    {3, 4, 0, 2, 25, true},
    {3, 5, 0, -1, 0, true},
    {3, 6, 0, 0, 62, true},
    {3, 7, 7, 5, 54, true},
    {3, 7, 8, 5, 54, true},
    {3, 7, 9, 4, 53, true},
    {3, 8, 0, -1, 0, true},
    {3, 9, 0, 0, 56, true},
    {3, 10, 0, 2, 68, true},
    {3, 11, 0, 2, 67, true},
    {3, 12, 0, 2, 32, true},
    {4, 1, 0, 0, 70, false},
    {4, 2, 0, 3, 66, true},
    {4, 3, 0, 3, 36, true},
    {4, 4, 0, -1, 0, true},
    {4, 5, 0, 0, 66, false},
    {4, 6, 0, 7, 55, true},
    {4, 7, 0, -1, 0, true},
    {4, 8, 0, 0, 63, true},
    {4, 9, 0, 3, 63, true},
    {4, 10, 0, 3, 26, true},
    {5, 1, 0, 0, 52, true},
    {5, 2, 0, 2, 64, true},
    {5, 3, 0, 2, 40, true},
    {5, 4, 0, 0, 69, false},
    {5, 5, 0, 3, 67, false},
    {5, 6, 0, 6, 69, false},
    {5, 7, 0, 7, 16, true},
    {5, 8, 0, 0, 70, false},
    {5, 9, 0, 2, 66, true},
    {5, 10, 0, 2, 66, true},
    {5, 11, 0, 2, 84, false},
    {6, 1, 0, 1, 70, false},
    {6, 2, 0, 4, 58, true},
    {6, 3, 0, -1, 0, true},
    {6, 4, 0, 1, 55, true},
    {6, 5, 0, 4, 25, true},
    {6, 6, 0, -1, 0, true},
    {6, 7, 0, 1, 65, true},
    {6, 8, 0, 4, 11, true},
    {7, 1, 0, 1, 25, true},
    {7, 2, 0, -1, 0, true},
    {7, 3, 0, 1, 48, true},
    {7, 4, 0, 4, 28, false},
    {7, 5, 0, 1, 66, true},
    {7, 6, 0, -1, 0, true},
    {7, 7, 0, 1, 43, true},
    {7, 8, 0, 4, 57, true},
    {7, 9, 0, 4, 67, true},
    {7, 10, 0, 4, 29, true},
};

// FNV-1a of the lines a record shows, each followed by a line end: its
// question text, then rows 3 to the lowest one written of the options box with
// trailing blanks dropped (a blank row is an empty line). Pins every byte of
// the texts, their blanks and the rows they fall on.
std::uint32_t Fnv1a(const std::vector<std::string>& lines) {
  std::uint32_t hash = 0x811c9dc5u;
  auto add = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 0x01000193u;
  };
  for (const std::string& line : lines) {
    for (const char c : line) add(static_cast<unsigned char>(c));
    add('\n');
  }
  return hash;
}

// The hash of the shown lines of records 1 to 21.
constexpr std::uint32_t kShownLinesHash[] = {
    0x259bebe2u, 0xecef1a31u, 0xd6b88f05u, 0x003744dau, 0xa6663a6du, 0xa239f6e8u,
    0x28f890ceu, 0x85b0715bu, 0x9a0ab3f2u, 0x293ee98fu, 0x799054c4u, 0xfcd0971eu,
    0xebc3f1beu, 0xf3cf84a1u, 0x0595a947u, 0x97548b29u, 0x30fa7a0au, 0x37c7e430u,
    0xed861bf1u, 0xd8049678u, 0x444c25a2u,
};

struct ExpectedPosition {
  int position;
  int record;
  Notion notion;
  bool short_heading;
};

constexpr ExpectedPosition kExpectedAskOrder[] = {
    {1, 2, Notion::kMethodology, true},
    {2, 17, Notion::kMethodology, false},
    {3, 12, Notion::kTechnology, false},
    {4, 1, Notion::kDidactics, true},
    {5, 14, Notion::kMethodology, false},
    {6, 20, Notion::kMethodology, false},
    {7, 15, Notion::kTechnology, false},
    {8, 6, Notion::kTechnology, false},
    {9, 19, Notion::kDidactics, false},
    {10, 9, Notion::kTechnology, false},
    {11, 3, Notion::kTechnology, false},
    {12, 7, Notion::kDidactics, false},
    {13, 10, Notion::kDidactics, false},
    {14, 21, Notion::kTechnology, false},
    {15, 4, Notion::kDidactics, false},
    {16, 16, Notion::kDidactics, false},
    {17, 5, Notion::kMethodology, false},
    {18, 8, Notion::kMethodology, false},
    {19, 13, Notion::kDidactics, false},
    {20, 18, Notion::kTechnology, false},
    {21, 11, Notion::kMethodology, false},
};

// ---------------------------------------------------------------------------
// The options box: 70 columns, written from column 1 of row 3, under the rule.
// A character in column 70 moves the cursor to column 1 of the next row at
// once; a line end does the same.

struct ShownRow {
  int row = 0;
  int leading = -1;
  std::string text;
};

class OptionsBox {
 public:
  static constexpr int kColumns = 70;

  void Write(const OptionItem& item) {
    for (const char c : item.text) {
      Cell(row_, column_) = c;
      lowest_written_ = std::max(lowest_written_, row_);
      if (++column_ > kColumns) NextRow();
    }
    if (item.line_end) NextRow();
  }

  // Rows 3 to the lowest one written to.
  std::vector<ShownRow> Shown() const {
    std::vector<ShownRow> shown;
    for (int r = 3; r <= lowest_written_; ++r) {
      const std::string& line = rows_[static_cast<std::size_t>(r)];
      const auto first = line.find_first_not_of(' ');
      if (first == std::string::npos) {
        shown.push_back({r, -1, ""});
      } else {
        const auto last = line.find_last_not_of(' ');
        shown.push_back({r, static_cast<int>(first), line.substr(first, last - first + 1)});
      }
    }
    return shown;
  }

  int lowest_written() const { return lowest_written_; }
  int cursor_row() const { return row_; }

 private:
  char& Cell(int row, int column) {
    if (rows_.size() <= static_cast<std::size_t>(row)) {
      rows_.resize(static_cast<std::size_t>(row) + 1, std::string(kColumns, ' '));
    }
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column - 1)];
  }
  void NextRow() {
    column_ = 1;
    ++row_;
  }

  std::vector<std::string> rows_;
  int row_ = 3;
  int column_ = 1;
  int lowest_written_ = 2;
};

OptionsBox Written(const CategoryQuestionRecord& record) {
  OptionsBox box;
  for (const OptionItem& item : record.items) box.Write(item);
  return box;
}

// The question box: 72 columns, 4 rows. A line end or a wrap on its last row
// scrolls it up one row.
class QuestionBox {
 public:
  static constexpr int kColumns = 72;
  static constexpr int kRows = 4;

  QuestionBox() { rows_.fill(std::string(kColumns, ' ')); }

  void GotoXY(int column, int row) {
    column_ = column;
    row_ = row;
  }
  void Write(std::string_view text) {
    for (const char c : text) {
      rows_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] = c;
      if (++column_ > kColumns) WriteLn();
    }
  }
  void WriteLn() {
    column_ = 1;
    if (row_ < kRows) {
      ++row_;
      return;
    }
    std::rotate(rows_.begin(), rows_.begin() + 1, rows_.end());
    rows_.back() = std::string(kColumns, ' ');
    ++scrolls_;
  }

  const std::string& row(int r) const { return rows_[static_cast<std::size_t>(r - 1)]; }
  int scrolls() const { return scrolls_; }

 private:
  std::array<std::string, kRows> rows_;
  int row_ = 1;
  int column_ = 1;
  int scrolls_ = 0;
};

std::string Padded(int column, std::string_view text, int width) {
  std::string line(static_cast<std::size_t>(column - 1), ' ');
  line += text;
  line.resize(static_cast<std::size_t>(width), ' ');
  return line;
}

// ---------------------------------------------------------------------------

TEST(PedagogyBank, RecordsCarryTheirNotionHeadingTextAndCorrectOption) {
  for (const ExpectedRecord& want : kExpectedRecords) {
    SCOPED_TRACE("record " + std::to_string(want.number));
    const CategoryQuestionRecord& record = Record(want.number);
    EXPECT_EQ(record.notion, want.notion);
    EXPECT_EQ(record.heading_text, want.short_heading ? kShortHeadingText : kLongHeadingText);
    EXPECT_EQ(LeadingBlanks(record.text), want.leading_blanks);
    EXPECT_EQ(record.correct, want.correct);
    EXPECT_EQ(record.correct, NotionNumber(record.notion));
  }
}

TEST(PedagogyBank, TriplesAskAboutDidacticsMethodologyAndTechnologyInTurn) {
  for (int n = 1; n <= kQuestionCount; ++n) {
    EXPECT_EQ(NotionNumber(Record(n).notion), (n - 1) % 3 + 1) << "record " << n;
  }
}

TEST(PedagogyBank, HeadingAndQuestionTextPlacement) {
  struct Case {
    int first, last, heading_row, text_col, text_row;
  };
  constexpr Case kCases[] = {{1, 6, 2, 22, 4}, {7, 21, 1, 11, 3}};
  for (const Case& c : kCases) {
    for (int n = c.first; n <= c.last; ++n) {
      const CategoryQuestionRecord& record = Record(n);
      EXPECT_EQ(record.heading_row, c.heading_row) << "record " << n;
      EXPECT_EQ(record.text_col, c.text_col) << "record " << n;
      EXPECT_EQ(record.text_row, c.text_row) << "record " << n;
    }
  }
}

// Heading on screen row 2 from screen column 23, its number in column 47
// (short text) or 48 (long text); question text on screen row 4; rows 3 and 5
// blank. Writes each record with the number it shows in the ask-order.
TEST(PedagogyBank, QuestionBoxEndsWithHeadingOnRowTwoAndTextOnRowFour) {
  const auto order = AskOrder();
  for (std::size_t i = 0; i < order.size(); ++i) {
    const CategoryQuestionRecord& record = *order[i];
    const std::string number = std::to_string(i + 1);
    SCOPED_TRACE("record " + std::to_string(RecordNumber(record)) + " asked as " + number);

    QuestionBox box;
    box.GotoXY(22, record.heading_row);
    box.Write(record.heading_text);
    box.Write(number);
    box.WriteLn();
    box.GotoXY(record.text_col, record.text_row);
    box.Write(record.text);
    box.WriteLn();

    EXPECT_EQ(box.scrolls(), record.heading_row == 2 ? 1 : 0);
    const std::string heading = std::string(record.heading_text) + number;
    EXPECT_EQ(Readable(box.row(1)), Readable(Padded(22, heading, QuestionBox::kColumns)));
    EXPECT_EQ(box.row(2), std::string(QuestionBox::kColumns, ' '));
    EXPECT_EQ(Readable(box.row(3)),
              Readable(Padded(record.text_col, record.text, QuestionBox::kColumns)));
    EXPECT_EQ(box.row(4), std::string(QuestionBox::kColumns, ' '));

    const int number_screen_column = 1 + 22 + static_cast<int>(record.heading_text.size());
    EXPECT_EQ(number_screen_column, record.heading_text == kShortHeadingText ? 47 : 48);
  }
}

TEST(PedagogyBank, OptionPiecesHaveTheirLengthLeadingBlanksAndLineEnd) {
  for (int n = 1; n <= kQuestionCount; ++n) {
    std::vector<ExpectedItem> want;
    for (const ExpectedItem& item : kExpectedItems) {
      if (item.triple == TripleOf(n) && (item.record == 0 || item.record == n)) {
        want.push_back(item);
      }
    }
    const auto items = Record(n).items;
    ASSERT_EQ(items.size(), want.size()) << "record " << n;
    for (std::size_t i = 0; i < items.size(); ++i) {
      SCOPED_TRACE("record " + std::to_string(n) + ", piece " + std::to_string(want[i].item));
      const std::string_view text = items[i].text;
      EXPECT_EQ(static_cast<int>(text.size()), want[i].length);
      if (want[i].leading < 0) {
        EXPECT_TRUE(text.empty());
      } else {
        EXPECT_EQ(LeadingBlanks(text), want[i].leading);
      }
      EXPECT_EQ(items[i].line_end, want[i].line_end);
    }
  }
}

TEST(PedagogyBank, ShownLinesMatchTheirHashes) {
  static_assert(std::size(kShownLinesHash) == kQuestionCount);
  for (int n = 1; n <= kQuestionCount; ++n) {
    const CategoryQuestionRecord& record = Record(n);
    std::vector<std::string> lines{std::string(record.text)};
    for (const ShownRow& row : Written(record).Shown()) {
      lines.push_back(row.leading < 0 ? "" : std::string(static_cast<std::size_t>(row.leading), ' ') + row.text);
    }
    EXPECT_EQ(Fnv1a(lines), kShownLinesHash[n - 1]) << "record " << n;
  }
}

// Rows 15 and 16 of the options box lie partly under the answer box; the
// option area must end above them, and nothing may scroll the box.
TEST(PedagogyBank, OptionAreasEndAboveTheAnswerBox) {
  for (int n = 1; n <= kQuestionCount; ++n) {
    const OptionsBox box = Written(Record(n));
    EXPECT_LE(box.lowest_written(), 14) << "record " << n;
    EXPECT_LE(box.cursor_row(), 17) << "record " << n;
  }
}

// Within a triple the three records share their option area, except the
// pieces whose indentation differs.
TEST(PedagogyBank, RecordsOfATripleDifferOnlyInTheirOwnPieces) {
  struct Difference {
    int triple, piece;
  };
  constexpr Difference kDifferences[] = {{2, 9}, {3, 7}};
  for (int triple = 1; triple <= 7; ++triple) {
    const auto first = Record(3 * triple - 2).items;
    for (int n = 3 * triple - 1; n <= 3 * triple; ++n) {
      const auto other = Record(n).items;
      ASSERT_EQ(other.size(), first.size()) << "record " << n;
      for (std::size_t i = 0; i < first.size(); ++i) {
        const int piece = static_cast<int>(i) + 1;
        const bool may_differ = std::ranges::any_of(kDifferences, [&](const Difference& d) {
          return d.triple == triple && d.piece == piece;
        });
        if (may_differ) continue;
        EXPECT_EQ(other[i].text, first[i].text) << "record " << n << ", piece " << piece;
        EXPECT_EQ(other[i].line_end, first[i].line_end) << "record " << n << ", piece " << piece;
      }
    }
  }
  EXPECT_EQ(Record(7).items[6].text, Record(8).items[6].text);
  EXPECT_NE(Record(8).items[6].text, Record(9).items[6].text);
}

TEST(PedagogyBank, AskOrder) {
  const auto order = AskOrder();
  ASSERT_EQ(order.size(), std::size(kExpectedAskOrder));
  std::array<int, kQuestionCount + 1> times_asked{};
  std::array<int, kNotionCount> per_notion{};
  for (const ExpectedPosition& want : kExpectedAskOrder) {
    const CategoryQuestionRecord& record = *order[static_cast<std::size_t>(want.position - 1)];
    SCOPED_TRACE("position " + std::to_string(want.position));
    EXPECT_EQ(RecordNumber(record), want.record);
    EXPECT_EQ(record.notion, want.notion);
    EXPECT_EQ(record.heading_text, want.short_heading ? kShortHeadingText : kLongHeadingText);
    ++times_asked[static_cast<std::size_t>(RecordNumber(record))];
    ++per_notion[static_cast<std::size_t>(record.notion)];
  }
  for (int n = 1; n <= kQuestionCount; ++n) {
    EXPECT_EQ(times_asked[static_cast<std::size_t>(n)], 1) << "record " << n;
  }
  for (const int count : per_notion) EXPECT_EQ(count, kQuestionsPerNotion);
}

// The results journal names each question by its identifier, P01 to P21.
TEST(PedagogyBank, RecordIdsFollowTheRecordNumbers) {
  for (int n = 1; n <= kQuestionCount; ++n) {
    EXPECT_EQ(Record(n).id, (n < 10 ? "P0" : "P") + std::to_string(n));
  }
}

TEST(PedagogyBank, RecordNumbersNameTheBanksOwnRecordsOnly) {
  for (int n = 1; n <= kQuestionCount; ++n) EXPECT_EQ(RecordNumber(Record(n)), n);
  const CategoryQuestionRecord copy = Record(1);
  EXPECT_EQ(RecordNumber(copy), 0);
  EXPECT_THROW(Record(0), std::out_of_range);
  EXPECT_THROW(Record(kQuestionCount + 1), std::out_of_range);
}

// Letters with `letter_gap` blanks between them and `word_gap` between words,
// as the title page and the question headings space their words out.
std::string SpacedOut(std::string_view words, int letter_gap, int word_gap) {
  std::string out;
  bool word_start = true;
  for (const char c : words) {
    if (c == ' ') {
      out.append(static_cast<std::size_t>(word_gap), ' ');
      word_start = true;
      continue;
    }
    if (!word_start) out.append(static_cast<std::size_t>(letter_gap), ' ');
    out += c;
    word_start = false;
  }
  return out;
}

// The spaced-out texts spell what the other screens write plainly: a notion's
// title line is its result label's word, the headings are the word "Питання".
TEST(PedagogyTexts, SpacedOutTextsSpellTheirWords) {
  for (const NotionTexts& texts : kNotions) {
    const std::string_view word = texts.result_label.substr(0, texts.result_label.find(' '));
    EXPECT_EQ(Readable(texts.title_line), Readable(SpacedOut(word, 1, 3))) << Readable(word);
  }
  EXPECT_EQ(Readable(kTitleBlockLine), Readable(SpacedOut("Порiвняльний аналiз понять"_cp, 1, 3)));
  const std::string heading = SpacedOut("Питання"_cp, 2, 3) + "   -";
  EXPECT_EQ(Readable(kShortHeadingText), Readable(heading + " "));
  EXPECT_EQ(Readable(kLongHeadingText), Readable(heading + "  "));
  // The explanatory line goes on with more text: it ends in a blank.
  EXPECT_EQ(kExplanatoryLine.back(), ' ');
}

// The result screen's fixed question total is the number of questions asked.
TEST(PedagogyTexts, TheQuestionTotalIsTheNumberAsked) {
  const std::string count = std::to_string(AskOrder().size());
  ASSERT_EQ(AskOrder().size(), static_cast<std::size_t>(kQuestionCount));
  ASSERT_GE(kQuestionTotalLine.size(), count.size() + 2);
  EXPECT_EQ(kQuestionTotalLine.substr(kQuestionTotalLine.size() - count.size() - 2), "- " + count);
}

TEST(PedagogyTexts, NotionsInOrderWithTheirDashesInOneColumn) {
  for (std::size_t i = 0; i < kNotions.size(); ++i) {
    EXPECT_EQ(NotionNumber(kNotions[i].notion), static_cast<int>(i) + 1);
    EXPECT_EQ(kNotions[i].result_label.find('-'), kNotions[0].result_label.find('-'));
  }
}

}  // namespace
}  // namespace urok::pedagogy
