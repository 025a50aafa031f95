// --help of pedtest: what the test is and its keys.
#pragma once

#include "platform/command_line.h"
#include "screen/editing_keys.h"

namespace urok::pedagogy {

// Each row gives the key, then its Ukrainian and its English description; swapping the last two
// would mix the languages.
inline constexpr HelpRow kPedtestKeys[] = {
    {"Enter", "далі з титульної сторінки; завершити після результату",
     "go on from the title page; end after the result"},
    {"1 2 3, Enter", "відповідь: номер варіанта", "an answer: the number of an option"},
};

// The 21 questions and three notions are written out in both texts, so a change to the bank's
// counts must be repeated here by hand, in each language.
inline constexpr ProgramHelp kPedtestHelp{
    .about_uk = "Тест із 21 запитання про три поняття педагогіки: дидактику, методику і\n"
                "технологію навчання. Показує загальний результат і частку правильних\n"
                "відповідей для кожного поняття; оцінки не ставить і прізвища не питає.\n",
    .about_en = "A test of 21 questions on three notions of pedagogy: didactics,\n"
                "methodology and technology of teaching. It shows the total and the share\n"
                "of right answers for each notion; it gives no mark and asks no surname.\n",
    .keys = kPedtestKeys,
    .editing_keys = kEditingKeysHelp,
};

}  // namespace urok::pedagogy
