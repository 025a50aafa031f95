// --help of the informatics tests: what a test run is and its keys.
#pragma once

#include "platform/command_line.h"
#include "screen/editing_keys.h"

namespace urok {

// A key label with a '|' holds the Ukrainian and then the English wording; one without it, such as
// "Enter", is the same in both. The Ukrainian and English explanations follow.
inline constexpr HelpRow kInformaticsTestKeys[] = {
    {"прізвище, Enter|surname, Enter", "прізвище учня на початку", "the pupil's surname at the start"},
    {"Enter", "далі з титульної сторінки; завершити після результату",
     "go on from the title page; end after the result"},
    {"1 2 3 4, Enter", "відповідь: номер варіанта (кілька чисел у рядку відповідають на кілька запитань)",
     "an answer: the number of an option (several numbers on a line answer several questions)"},
};

// The 36 questions and the 12-point scale are written out in both texts, not taken from an
// edition, so a change to either number must be made here twice. Lines are broken by hand.
inline constexpr ProgramHelp kInformaticsTestHelp{
    .about_uk = "Контрольний тест із 36 запитань: учень вводить прізвище, читає титульну\n"
                "сторінку, відповідає на кожне запитання номером варіанта і бачить\n"
                "кількість правильних відповідей, відсоток і оцінку за 12-бальною шкалою.\n",
    .about_en = "A control test of 36 questions: the pupil types a surname, reads the title\n"
                "page, answers each question with the number of an option and sees the\n"
                "number of correct answers, the percentage and a mark on the 12-point scale.\n",
    .keys = kInformaticsTestKeys,
    .editing_keys = kEditingKeysHelp,
};

}  // namespace urok
