// The screens of a test run. Each procedure sets its own windows and colours,
// draws in a fixed order, and leaves its last window and colours in force for
// the next screen to replace.
//
// The informatics and the category (pedagogy) tests share these procedures;
// where they differ, the difference is data handed in (texts, colours, the
// counter to score into), never a branch on the program.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "screen/colors.h"
#include "screen/text_screen.h"
#include "testrunner/records.h"
#include "testrunner/test_state.h"

namespace urok {

// Surname prompt: reads the whole typed line into the surname.
void ShowSurnamePrompt(TextScreen& screen, TestState& state);

// What the title page writes besides its common texts.
struct TitlePage {
  TitleTexts texts;
  // Steady light magenta lines at column 27 of rows 15, 17, 19, ... (the
  // notions of the category test); empty for the informatics tests.
  std::span<const std::string_view> notion_lines;
};

// Title page: draws the page, clears its upper part if a key is already
// waiting after 100 ms, and waits for Enter.
void ShowTitlePage(TextScreen& screen, const TitlePage& page);

// One question as the question screen draws it.
struct QuestionView {
  std::string_view heading_text;  // written in front of the question number
  int heading_row = 2;            // row of the question box
  int text_col = 1;               // where the first text line starts in the box
  int text_row = 4;
  std::span<const std::string_view> text_lines;  // each followed by a line end
  std::span<const OptionItem> option_items;      // the whole options area, from its row 3
  int correct = 1;
};

// The colours that tell the two kinds of question screen apart.
struct QuestionColours {
  int title_and_rule = 14;  // options title and rule of asterisks
  int options = 1;          // the option texts
};
inline constexpr QuestionColours kInformaticsColours{color::kYellow, color::kBlue};
inline constexpr QuestionColours kCategoryColours{color::kBlue, color::kYellow};

// Question screen: raises the question counter, draws the question, reads one
// answer and adds 1.0 to `score` when it equals the correct option.
void ShowQuestionScreen(TextScreen& screen, TestState& state, const QuestionView& question,
                        const QuestionColours& colours, double& score);

// The informatics question screen of one record: each option entry becomes an
// empty row followed by its lines.
void ShowQuestionScreen(TextScreen& screen, TestState& state, const QuestionRecord& record);

// The category question screen of one record, scored for the record's notion.
void ShowCategoryQuestionScreen(TextScreen& screen, TestState& state,
                                const CategoryQuestionRecord& record);

// The option items that show an informatics record's option entries: an empty
// item with a line end before each entry, then each of its lines.
struct OptionItems {
  std::array<OptionItem, 4 * 3> items{};
  std::size_t count = 0;
  std::span<const OptionItem> view() const { return {items.data(), count}; }
};
OptionItems ItemsOf(const std::array<OptionEntry, 4>& options);

// Informatics result screen: counts, percentage, grade line and surname, then
// a ReadLn that takes the rest of the last answer's line.
void ShowResultScreen(TextScreen& screen, const TestState& state, std::span<const GradeBand> grades);

// Category result screen: the total out of the edition's fixed question total,
// then one line per notion; sets the total correct. Ends with a ReadLn.
void ShowCategoryResultScreen(TextScreen& screen, TestState& state, const CategoryEdition& edition);

}  // namespace urok
