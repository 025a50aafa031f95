// Constant data of a test program: question records, ask-orders, title texts
// and grade tables. Editions are built from these types at compile time; the
// runner reads them and never branches on which edition it runs.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace urok {

// One option of an informatics question: one or two lines, each written exactly
// as stored (leading blanks, number, point, spacing and text).
struct OptionEntry {
  std::array<std::string_view, 2> lines{};
  int line_count = 1;
};

// A question record of the informatics tests.
struct QuestionRecord {
  std::string_view id;  // the bank identifier, never shown: B01, B16-d, B11-2002
  int heading_row = 2;  // row of the question box that holds the heading (1 or 2)
  int text_col = 1;     // where the first text line starts in the question box
  int text_row = 4;
  std::array<std::string_view, 2> text_lines{};
  int text_line_count = 1;
  std::array<OptionEntry, 4> options{};
  int correct = 1;  // the number the pupil must type
};

// A written piece of a free option area: its text exactly as stored, trailing
// blanks included, and whether a line end follows it.
struct OptionItem {
  std::string_view text;
  bool line_end = true;
};

// The notions of the pedagogy test. The number of a notion is also the option
// that describes it.
enum class Notion { kDidactics = 0, kMethodology = 1, kTechnology = 2 };

// A question record of the pedagogy test.
struct CategoryQuestionRecord {
  Notion notion = Notion::kDidactics;
  std::string_view heading_text;  // written in front of the question number
  int heading_row = 2;
  int text_col = 1;
  int text_row = 4;
  std::string_view text;
  std::span<const OptionItem> items;
  int correct = 1;
  std::string_view id;  // the bank identifier, never shown: P01..P21
};

// A band of the twelve-point scale, both limits included.
struct GradeBand {
  double lowest = 0;
  double highest = 0;
  std::string_view line;
};

// The edition-specific texts of the title page.
struct TitleTexts {
  std::span<const std::string_view> title_block;  // yellow, from column 15 of row 12
  std::string_view explanatory_line;              // white, column 4 of row 22
};

// Everything that makes one informatics test program.
struct Edition {
  std::span<const QuestionRecord* const> ask_order;
  TitleTexts title;
  std::span<const GradeBand> grades;
  std::string_view program;      // the program's name, for the results journal
  std::string_view school_year;  // as the title page shows it: 2004-2005
};

// What the category test writes for one notion: the spaced-out line of its
// title page and the label in front of the notion's count on the result screen.
struct NotionLabels {
  std::string_view title_line;
  std::string_view result_label;
};

// Everything that makes a category test program (the pedagogy test). The
// result screen writes its fixed question total and divides by the constants
// given here; it does not derive them from the questions asked.
struct CategoryEdition {
  std::span<const CategoryQuestionRecord* const> ask_order;
  TitleTexts title;
  std::array<NotionLabels, 3> notions{};  // in the order of Notion
  std::string_view question_total_line;   // the whole "... - 21" line
  double question_total = 0;              // divisor of the total percentage
  double questions_per_notion = 0;        // divisor of each notion's percentage
  std::string_view program;               // the program's name, for the results journal
};

}  // namespace urok
