// Data shared by the informatics editions: the grade table of all six and the
// title texts of the 2004-2005 edition.
#pragma once

#include <array>
#include <string_view>

#include "codepage/cp866.h"
#include "testrunner/records.h"

namespace urok::editions {

using namespace urok::literals;

// The twelve-point scale for 36 questions. Each whole count from 0 to 36 falls
// in exactly one band; the leading blanks place the line on its row.
inline constexpr std::array<GradeBand, 13> kGradeTable = {{
    {0, 0, "Оцiнка - Не атестовано"_cp},
    {1, 3, "              Оцiнка -   1 бал"_cp},
    {4, 6, "             Оцiнка -   2 бали"_cp},
    {7, 9, "             Оцiнка -   3 бали"_cp},
    {10, 12, "           Оцiнка -   4 бали"_cp},
    {13, 15, "           Оцiнка -   5 балiв"_cp},
    {16, 18, "           Оцiнка -   6 балiв"_cp},
    {19, 22, "           Оцiнка -   7 балiв"_cp},
    {23, 25, "           Оцiнка -   8 балiв"_cp},
    {26, 29, "           Оцiнка -   9 балiв"_cp},
    {30, 32, "           Оцiнка -   10 балiв"_cp},
    {33, 35, "           Оцiнка -   11 балiв"_cp},
    {36, 36, "                          Оцiнка -   12 балiв"_cp},
}};

// The title block of the 2004-2005 edition, written from column 15 of row 12:
// title, semester and school year, subject.
inline constexpr std::array<std::string_view, 3> kTitleBlock2004 = {
    "    К о н т р о л ь н и й   т е с т"_cp,
    "                      I семестр 2004-2005 н/р"_cp,
    "                             IНФОРМАТИКА"_cp,
};

// The first instruction line of the title page; it ends in a blank.
inline constexpr std::string_view kExplanatoryLine =
    "Дана програма призначення для визначення основних понять iнформатики "_cp;

inline constexpr TitleTexts kTitle2004 = {kTitleBlock2004, kExplanatoryLine};

}  // namespace urok::editions
