// Constant data of the pedagogy test: the 21 question records, the order in
// which the test asks them, and the texts of its title page and result screen.
//
// The records come in seven triples. A triple asks one question about
// didactics, about methodology and about technology, each time with the same
// three options; option 1 describes didactics, 2 methodology, 3 technology.
// The record numbers 1-21 name the records here only: the heading of a
// question shows its position in the ask-order instead.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "codepage/cp866.h"
#include "testrunner/records.h"

namespace urok::pedagogy {

using namespace urok::literals;

inline constexpr int kQuestionCount = 21;
inline constexpr int kNotionCount = 3;
inline constexpr int kQuestionsPerNotion = 7;

// The option that describes a notion, which is the correct answer to every
// question about it: 1 didactics, 2 methodology, 3 technology.
constexpr int NotionNumber(Notion notion) { return static_cast<int>(notion) + 1; }

// The records in the order the test asks them; the question at index i shows
// the number i + 1 in its heading. Every record occurs exactly once.
std::span<const CategoryQuestionRecord* const> AskOrder();

// Record number 1-21 of the bank. Throws std::out_of_range for other numbers.
const CategoryQuestionRecord& Record(int number);

// The number 1-21 of a record of the bank; 0 for a record that is not one of
// the bank's own (a copy, say).
int RecordNumber(const CategoryQuestionRecord& record);

// Heading texts, written in front of the question number. The first two
// records of the bank carry the short one ("-" and one blank), all others the
// long one ("-" and two blanks), so their number stands one column further
// right.
inline constexpr std::string_view kShortHeadingText = "П  и  т  а  н  н  я   - "_cp;
inline constexpr std::string_view kLongHeadingText = "П  и  т  а  н  н  я   -  "_cp;

// Title page: the one-line title block (yellow, from column 15 of row 12) and
// the explanatory line (white, row 22), with one trailing blank.
inline constexpr std::string_view kTitleBlockLine = "П о р i в н я л ь н и й   а н а л i з   п о н я т ь"_cp;
inline constexpr std::string_view kExplanatoryLine = "Дана програма призначення для визначення основних понять педагогiки "_cp;
inline constexpr std::array<std::string_view, 1> kTitleBlock = {kTitleBlockLine};
inline constexpr TitleTexts kTitle = {kTitleBlock, kExplanatoryLine};

// What the screens write for each notion: the spaced-out line of the title
// page and the label of the notion's result line. The labels are padded to
// one length so that their "-" stand in one column.
struct NotionTexts {
  Notion notion = Notion::kDidactics;
  std::string_view title_line;
  std::string_view result_label;
};

inline constexpr std::array<NotionTexts, kNotionCount> kNotions = {{
    {Notion::kDidactics, "Д и д а к т и к а"_cp, "Дидактика     - "_cp},
    {Notion::kMethodology, "М е т о д и к а"_cp, "Методика      - "_cp},
    {Notion::kTechnology, "Т е х н о л о г i я"_cp, "Технологiя    - "_cp},
}};

// Result screen. The question total is a fixed text: the test always asks 21
// questions, so the counter is not written there.
inline constexpr std::string_view kResultTitle = "Результат тестування"_cp;
inline constexpr std::string_view kQuestionTotalLine = "Всього запитань  - 21"_cp;
inline constexpr std::string_view kCorrectLabel = "Правильних вiдповiдей     -  "_cp;
inline constexpr std::string_view kTotalGap = "      ";   // between total count and percentage
inline constexpr std::string_view kNotionGap = "     ";   // between notion count and percentage
inline constexpr std::string_view kPercentSign = " %";

}  // namespace urok::pedagogy
