// The fixed texts of the test runner's screens, the same in every test program.
// Code page 866 bytes; every leading and trailing blank places the text.
#pragma once

#include <string_view>

#include "codepage/cp866.h"

namespace urok::runner_texts {

using namespace urok::literals;

// Surname prompt, column 15 of row 15; one trailing blank.
inline constexpr std::string_view kSurnamePrompt = "ВАШЕ ПРIЗВИЩЕ "_cp;

// Title page, yellow, column 15 of row 3.
inline constexpr std::string_view kInstitutionLine = "Загальноосвiтня школа I-III ступеня N57"_cp;

// Title page, written twice, blinking: row 8 from column 29, row 7 from column 30.
inline constexpr std::string_view kTestWord = "Т  Е  С  Т"_cp;

// Title page, white, column 4 of row 23.
inline constexpr std::string_view kSecondInstruction = "Виберiть правильну вiдповiдь i наберiть номер правильної вiдповiдi"_cp;

// Title page, blinking light red, column 16 of row 25.
inline constexpr std::string_view kEnterLine = "Для продовження натиснiть   <E  n  t  e  r>"_cp;

// Question box, in front of the question number.
inline constexpr std::string_view kHeadingText = "П  и  т  а  н  н  я   - "_cp;

// Options box, column 15 of row 1; one leading blank.
inline constexpr std::string_view kOptionsTitle = " В а р i а н т и   в i д п о в i д е й"_cp;

// Options box, column 14 of row 2.
inline constexpr std::string_view kRule = "****************************************"_cp;

// Answer box, first row; two trailing blanks.
inline constexpr std::string_view kAnswerPrompt = "Введiть номер вiдповiдi:  "_cp;

// Result screen, column 25 of row 4.
inline constexpr std::string_view kResultTitle = "Результат тестування"_cp;

// Result screen, column 24 of row 7, followed by the number of questions.
inline constexpr std::string_view kQuestionTotalLabel = "Всього запитань  - "_cp;

// Result screen, column 20 of row 9, followed by the count of correct answers.
inline constexpr std::string_view kCorrectLabel = "Правильних вiдповiдей     -  "_cp;

// Between a count and its percentage: six blanks on the total line, five on
// a notion line of the category result screen.
inline constexpr std::string_view kTotalGap = "      ";
inline constexpr std::string_view kNotionGap = "     ";
inline constexpr std::string_view kPercentSign = " %";

}  // namespace urok::runner_texts
