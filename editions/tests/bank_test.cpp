// The question records: positions, indents, correct options, the form of every
// line, the bytes of look-alike letters, and the variants against their bank
// records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "editions/bank.h"
#include "editions/tests/all_records.h"
#include "editions/variants.h"

namespace urok::editions {
namespace {

using facts::kAllRecords;
using facts::NameOf;
using facts::RecordFacts;

// An empty line gives 0 and a line of blanks alone gives its full length: find_first_not_of
// returns npos for both, and the minimum brings that back to the size.
int LeadingBlanks(std::string_view s) {
  return static_cast<int>(std::min(s.find_first_not_of(' '), s.size()));
}

bool EndsInBlank(std::string_view s) { return !s.empty() && s.back() == ' '; }

// Text lines, then the lines of every option, in the order they are shown.
std::vector<std::string_view> ShownLines(const QuestionRecord& r) {
  // Only the counted lines are taken, so a slot past text_line_count or line_count reaches neither
  // the hash nor the alphabet test.
  std::vector<std::string_view> lines(r.text_lines.begin(), r.text_lines.begin() + r.text_line_count);
  for (const OptionEntry& option : r.options) {
    lines.insert(lines.end(), option.lines.begin(), option.lines.begin() + option.line_count);
  }
  return lines;
}

// Each byte is XORed in before the multiplication, and the product wraps modulo 2^32. The order of
// the two steps and both constants must stay as they are, or the text_hash values in kAllRecords
// stop matching.
std::uint32_t Fnv1a(const std::vector<std::string_view>& lines) {
  std::uint32_t hash = 0x811c9dc5u;
  auto add = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 0x01000193u;
  };
  for (std::string_view line : lines) {
    for (char c : line) add(static_cast<unsigned char>(c));
    // Ending each line with its own byte makes the line breaks count: "ab", "c" feeds other bytes
    // than "a", "bc".
    add('\n');
  }
  return hash;
}

// Letters of the Latin alphabet other than i and I, which stand for the
// Ukrainian letter in Cyrillic words.
bool IsForeignLatin(char c) {
  return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && c != 'i' && c != 'I';
}

// Cyrillic letters of code page 866: А..п, р..я, Ё..ў.
bool IsCyrillic(char c) {
  // Where char is signed, bytes from 0x80 up are negative and would fail the comparisons below
  // without this cast.
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x80 && (b <= 0xAF || (b >= 0xE0 && b <= 0xF7));
}

// Digits, blanks and punctuation fall outside, so they end a word in the alphabet test.
bool IsLetter(char c) { return IsForeignLatin(c) || c == 'i' || c == 'I' || IsCyrillic(c); }

TEST(Records, PositionsIndentsAndCorrectOptions) {
  for (const RecordFacts& f : kAllRecords) {
    SCOPED_TRACE(f.name);
    const QuestionRecord& r = *f.record;
    EXPECT_EQ(r.heading_row, f.heading_row);
    EXPECT_EQ(r.text_col, f.text_col);
    EXPECT_EQ(r.text_row, f.text_row);
    EXPECT_EQ(r.correct, f.correct);
    // Only the first line of an option carries the record's indent; a second line is checked in
    // EveryOptionLineHasTheFixedForm.
    for (const OptionEntry& option : r.options) EXPECT_EQ(LeadingBlanks(option.lines[0]), f.indent);
  }
}

// The hash covers the shown texts and nothing else: positions and the correct option have their
// own test above. A failure names the record but not the line, so a deliberate change of text
// needs a new text_hash in the facts.
TEST(Records, TextsMatchThePublishedBytes) {
  for (const RecordFacts& f : kAllRecords) {
    EXPECT_EQ(Fnv1a(ShownLines(*f.record)), f.text_hash) << f.name;
  }
}

TEST(Records, EveryOptionLineHasTheFixedForm) {
  for (const RecordFacts& f : kAllRecords) {
    SCOPED_TRACE(f.name);
    const QuestionRecord& r = *f.record;
    for (int k = 0; k < 4; ++k) {
      const OptionEntry& option = r.options[k];
      const std::string_view first = option.lines[0];
      // indent, digit, point, three blanks, then the option text
      const std::string head = std::string(f.indent, ' ') + char('1' + k) + ".   ";
      // The strict comparison leaves at least one byte after the head, which the index two lines
      // down needs. With an indent of 8 the head is 8 + 1 + 1 + 3 = 13 bytes, so the line must
      // have 14 or more.
      ASSERT_GT(first.size(), head.size()) << "option " << k + 1;
      EXPECT_EQ(first.substr(0, head.size()), head) << "option " << k + 1;
      // A fourth blank would shift the option text and make OptionText, which skips exactly three,
      // return it with a leading blank.
      EXPECT_NE(first[head.size()], ' ') << "option " << k + 1;
      // Only option 2 of B04 has a second line, set under the option text.
      const bool two_lines = f.record == &B04 && k == 1;
      ASSERT_EQ(option.line_count, two_lines ? 2 : 1) << "option " << k + 1;
      if (two_lines) {
        EXPECT_EQ(LeadingBlanks(option.lines[1]), 17);
      } else {
        // The unused slot has to be empty because Differences and the sibling test compare both
        // slots of the array, whatever line_count says.
        EXPECT_TRUE(option.lines[1].empty()) << "option " << k + 1;
      }
    }
  }
}

TEST(Records, LinesFitTheirBoxesAndEndInNoBlank) {
  for (const RecordFacts& f : kAllRecords) {
    SCOPED_TRACE(f.name);
    const QuestionRecord& r = *f.record;
    for (const OptionEntry& option : r.options) {
      for (int i = 0; i < option.line_count; ++i) {
        // The code page has one byte per character, so the size in bytes is also the width in
        // columns.
        EXPECT_LE(option.lines[i].size(), 67u) << option.lines[i];
        EXPECT_FALSE(EndsInBlank(option.lines[i])) << option.lines[i];
      }
    }
    // Only B17 has two text lines, indented by 4 and 5 blanks.
    ASSERT_EQ(r.text_line_count, f.record == &B17 ? 2 : 1);
    if (r.text_line_count == 1) {
      EXPECT_EQ(LeadingBlanks(r.text_lines[0]), 0);
      EXPECT_TRUE(r.text_lines[1].empty());
    } else {
      EXPECT_EQ(LeadingBlanks(r.text_lines[0]), 4);
      EXPECT_EQ(LeadingBlanks(r.text_lines[1]), 5);
    }
    for (int i = 0; i < r.text_line_count; ++i) {
      // LeadingBlanks gives 0 for an empty line too, so the indent check above would let an empty
      // single line pass.
      EXPECT_FALSE(r.text_lines[i].empty());
      // Question texts may be far longer than the 67 allowed to an option line; B25 has 91
      // characters.
      EXPECT_LE(r.text_lines[i].size(), 255u);
      EXPECT_FALSE(EndsInBlank(r.text_lines[i]));
    }
  }
}

TEST(Records, TextPositionsAreTheKnownOnes) {
  // Pairs of text column and text row, written out here and not taken from kAllRecords, so
  // changing a record together with its facts row still fails unless the new position is listed.
  const std::set<std::pair<int, int>> bank_positions = {{22, 4}, {15, 4}, {10, 4}, {5, 4}, {13, 4},
                                                        {19, 4}, {6, 4},  {7, 4},  {2, 3}};
  for (const RecordFacts& f : kAllRecords) {
    const QuestionRecord& r = *f.record;
    // B16-d is the one record whose heading stands on row 1. It keeps column 2 from B16, whose own
    // position is the {2, 3} of the set.
    if (f.record == &B16_d) {
      EXPECT_EQ(r.heading_row, 1);
      EXPECT_EQ(std::make_pair(r.text_col, r.text_row), std::make_pair(2, 2));
    } else {
      EXPECT_EQ(r.heading_row, 2) << f.name;
      EXPECT_TRUE(bank_positions.contains({r.text_col, r.text_row})) << f.name;
    }
  }
}

TEST(Records, StatedTextLengths) {
  const struct {
    const QuestionRecord* record;
    std::size_t length;
  } cases[] = {{&B18, 69}, {&B18_d, 68}, {&B18_2002, 67}, {&B25, 91}};
  // B18-d is one shorter than B18 by its question mark, and B18-2002 two shorter by the two
  // letters its verb lacks.
  for (const auto& c : cases) EXPECT_EQ(c.record->text_lines[0].size(), c.length) << NameOf(c.record);
}

TEST(Records, OnlyB18B18dAndB25ReachTheRightEdgeOfTheQuestionBox) {
  std::set<std::string_view> reaching;
  for (const RecordFacts& f : kAllRecords) {
    const QuestionRecord& r = *f.record;
    // The column of the last character, hence the minus one. From column 5, B18 ends at 5 + 69 - 1
    // = 73, B18-d at 72 and B18-2002 at 71, so the last of them stays out of the set.
    const auto last_col = r.text_col + static_cast<int>(r.text_lines[0].size()) - 1;
    if (last_col >= 72) reaching.insert(f.name);
  }
  EXPECT_EQ(reaching, (std::set<std::string_view>{"B18", "B18-d", "B25"}));
}

// The option texts after the indent, the number and its three blanks.
std::string_view OptionText(const QuestionRecord& r, int option) {
  const std::string_view line = r.options[option - 1].lines[0];
  // The 5 is the digit, the point and three blanks. For eight blanks followed by "1.   A" the text
  // starts at 8 + 5 = 13. A line too short for that makes substr throw std::out_of_range.
  return line.substr(static_cast<std::size_t>(LeadingBlanks(line)) + 5);
}

// The expected texts are hex escapes because the two alphabets look the same on screen. The colon
// is no hex digit, so it ends the escape before it.
TEST(Records, LookAlikeLettersHaveTheirOwnBytes) {
  // 0x41 Latin A, 0x46 Latin F, 0x80 Cyrillic А, 0x91 Cyrillic С.
  const struct {
    const QuestionRecord* record;
    std::string_view texts[4];
  } cases[] = {
      {&B21, {"\x41", "\x41:", "\x91:", "\x91"}},
      {&B22, {"\x41", "\x41:", "\x91:", "\x91"}},
      {&B23, {"\x41:", "\x46:", "\x91:", "\x91"}},
      {&B21_2002, {"\x80", "\x80:", "\x91:", "\x91"}},
      {&B22_2002, {"\x80", "\x80:", "\x91:", "\x91"}},
      {&B23_2002, {"\x80", "\x46:", "\x91:", "\x91"}},
  };
  for (const auto& c : cases) {
    for (int k = 1; k <= 4; ++k) {
      EXPECT_EQ(OptionText(*c.record, k), c.texts[k - 1]) << NameOf(c.record) << " option " << k;
    }
  }
}

TEST(Records, LatinLettersOnlyInLatinNames) {
  // Apart from the i and I of Ukrainian words, Latin letters belong to drive,
  // program and extension names; a Latin look-alike anywhere else is a typo.
  const std::set<std::string_view> with_latin = {"B21", "B22", "B23", "B26", "B27", "B29",
                                                 "B30", "B35", "B36", "B23-2002", "B26-2002"};
  for (const RecordFacts& f : kAllRecords) {
    bool has_latin = false;
    for (std::string_view line : ShownLines(*f.record)) {
      has_latin = has_latin || std::ranges::any_of(line, IsForeignLatin);
      // No word mixes the two alphabets.
      std::size_t start = 0;
      // Each pass takes the run of letters from start and then steps over the character that ended
      // it. Two separators in a row give an empty word, which passes, and start grows by at least
      // one, so the loop ends.
      while (start < line.size()) {
        std::size_t end = start;
        while (end < line.size() && IsLetter(line[end])) ++end;
        const std::string_view word = line.substr(start, end - start);
        EXPECT_FALSE(std::ranges::any_of(word, IsForeignLatin) && std::ranges::any_of(word, IsCyrillic))
            << f.name << ": " << word;
        start = end + 1;
      }
    }
    // Equality works both ways: a listed record that loses its Latin letters fails just as an
    // unlisted one that gains some.
    EXPECT_EQ(has_latin, with_latin.contains(f.name)) << f.name;
  }
}

TEST(Records, SiblingRecordsShareTheirLines) {
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(B01.options[k].lines, B02.options[k].lines);
    EXPECT_EQ(B01.options[k].lines, B03.options[k].lines);
    EXPECT_EQ(B14.options[k].lines, B15.options[k].lines);
    // B21 and B22 have different indents, so their texts are compared without the line heads; the
    // pairs above must agree in indent as well.
    EXPECT_EQ(OptionText(B21, k + 1), OptionText(B22, k + 1));
  }
  EXPECT_EQ(B08.text_lines, B09.text_lines);
  EXPECT_EQ(B10.text_lines, B11.text_lines);
}

TEST(Records, BankOrderIsB01ToB36) {
  for (std::size_t i = 0; i < kBank.size(); ++i) {
    // Addresses are compared, not contents. The first rows of kAllRecords must therefore follow
    // the bank's order; the variants may only come after them.
    EXPECT_EQ(kBank[i], kAllRecords[i].record) << i;
  }
}

// The names of the fields in which two records differ.
std::vector<std::string> Differences(const QuestionRecord& a, const QuestionRecord& b) {
  // Names are added in a fixed order, which the expected lists must follow because whole vectors
  // are compared. The id is left out, since a variant differs from its base there by design.
  std::vector<std::string> out;
  if (a.heading_row != b.heading_row) out.push_back("heading row");
  if (a.text_col != b.text_col) out.push_back("text column");
  if (a.text_row != b.text_row) out.push_back("text row");
  if (a.text_line_count != b.text_line_count) out.push_back("text line count");
  for (int i = 0; i < 2; ++i) {
    if (a.text_lines[i] != b.text_lines[i]) out.push_back("text line " + std::to_string(i + 1));
  }
  for (int k = 0; k < 4; ++k) {
    const OptionEntry& x = a.options[k];
    const OptionEntry& y = b.options[k];
    // A changed line count and changed lines of the same option give one entry, not two.
    if (x.line_count != y.line_count || x.lines != y.lines) out.push_back("option " + std::to_string(k + 1));
  }
  if (a.correct != b.correct) out.push_back("correct option");
  return out;
}

TEST(Variants, DifferFromTheirBankRecordOnlyWhereIntended) {
  using V = std::vector<std::string>;
  const struct {
    const QuestionRecord* variant;
    const QuestionRecord* base;
    // The list is exact: an unplanned difference fails, and so does a planned one that is missing.
    V differences;
  } cases[] = {
      {&B16_d, &B16, V{"heading row", "text row", "text line 1"}},
      {&B18_d, &B18, V{"text line 1"}},
      {&B11_2002, &B11, V{"option 3"}},
      {&B18_2002, &B18, V{"text line 1"}},
      {&B19_2002, &B19, V{"option 4"}},
      {&B21_2002, &B21, V{"option 1", "option 2"}},
      {&B22_2002, &B22, V{"option 1", "option 2"}},
      {&B23_2002, &B23, V{"option 1"}},
      {&B24_2002, &B24, V{"correct option"}},
      {&B26_2002, &B26, V{"option 1", "option 3"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Differences(*c.variant, *c.base), c.differences) << NameOf(c.variant);
  }
}

// The bank is usable while compiling: programs and tests may rely on it.
static_assert(B04.options[1].line_count == 2);
static_assert(B16_d.heading_row == 1 && B24_2002.correct == 3);
// Addresses of objects with static storage can be compared in a constant expression, so a
// reordered end of the bank stops the build.
static_assert(kBank.front() == &B01 && kBank.back() == &B36);

}  // namespace
}  // namespace urok::editions
