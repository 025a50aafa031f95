// The six informatics test programs: one row each of program name, ask-order
// (36 question records, first asked first), title texts and school year, all
// with the same grade table.
#include "editions/editions.h"

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "editions/bank.h"
#include "editions/common.h"
#include "editions/variants.h"

namespace urok::editions {
namespace {

// The title block of the 2002-2003 edition differs from the 2004-2005 one only
// in its year line.
constexpr std::array<std::string_view, 3> kTitleBlock2002 = {
    kTitleBlock2004[0],
    "                      I семестр 2002-2003 н/р"_cp,
    kTitleBlock2004[2],
};

constexpr TitleTexts kTitle2002 = {kTitleBlock2002, kExplanatoryLine};

// infotest_a: the whole bank, each record once, in an order of its own.
constexpr std::array<const QuestionRecord*, 36> kAskOrderA = {
    &B10, &B20, &B30, &B05, &B15, &B25,  // 1-6
    &B01, &B06, &B08, &B02, &B22, &B04,  // 7-12
    &B26, &B33, &B14, &B32, &B09, &B35,  // 13-18
    &B18, &B03, &B21, &B17, &B29, &B36,  // 19-24
    &B07, &B11, &B24, &B12, &B31, &B19,  // 25-30
    &B28, &B13, &B23, &B34, &B27, &B16,  // 31-36
};

// infotest_b: the whole bank, each record once, B35 down to B01 and then B36.
constexpr std::array<const QuestionRecord*, 36> kAskOrderB = {
    &B35, &B34, &B33, &B32, &B31, &B30,  // 1-6
    &B29, &B28, &B27, &B26, &B25, &B24,  // 7-12
    &B23, &B22, &B21, &B20, &B19, &B18,  // 13-18
    &B17, &B16, &B15, &B14, &B13, &B12,  // 19-24
    &B11, &B10, &B09, &B08, &B07, &B06,  // 25-30
    &B05, &B04, &B03, &B02, &B01, &B36,  // 31-36
};

// infotest_c: the whole bank, each record once, the even-numbered records in
// rising order and then the odd-numbered ones.
constexpr std::array<const QuestionRecord*, 36> kAskOrderC = {
    &B02, &B04, &B06, &B08, &B10, &B12,  // 1-6
    &B14, &B16, &B18, &B20, &B22, &B24,  // 7-12
    &B26, &B28, &B30, &B32, &B34, &B36,  // 13-18
    &B01, &B03, &B05, &B07, &B09, &B11,  // 19-24
    &B13, &B15, &B17, &B19, &B21, &B23,  // 25-30
    &B25, &B27, &B29, &B31, &B33, &B35,  // 31-36
};

// infotest_d: the bank with B16_d and B18_d in place of B16 and B18, each record
// once, in an order of its own.
constexpr std::array<const QuestionRecord*, 36> kAskOrderD = {
    &B31, &B19, &B28, &B13, &B34, &B27,  // 1-6
    &B16_d, &B23, &B10, &B20, &B30, &B06,  // 7-12
    &B08, &B02, &B22, &B04, &B26, &B33,  // 13-18
    &B32, &B09, &B35, &B21, &B17, &B29,  // 19-24
    &B18_d, &B14, &B05, &B15, &B25, &B01,  // 25-30
    &B03, &B36, &B07, &B11, &B24, &B12,  // 31-36
};

// infotest_e: the bank without B28, in bank order, with B36 asked twice as
// questions 35 and 36. Both showings count; the grades are out of 36.
constexpr std::array<const QuestionRecord*, 36> kAskOrderE = {
    &B01, &B02, &B03, &B04, &B05, &B06,  // 1-6
    &B07, &B08, &B09, &B10, &B11, &B12,  // 7-12
    &B13, &B14, &B15, &B16, &B17, &B18,  // 13-18
    &B19, &B20, &B21, &B22, &B23, &B24,  // 19-24
    &B25, &B26, &B27, &B29, &B30, &B31,  // 25-30
    &B32, &B33, &B34, &B35, &B36, &B36,  // 31-36
};

// infotest_2002: the 2002-2003 edition. B35 down to B01 and then B36, with the
// eight -2002 variants in the places of their bank records.
constexpr std::array<const QuestionRecord*, 36> kAskOrder2002 = {
    &B35, &B34, &B33, &B32, &B31, &B30,  // 1-6
    &B29, &B28, &B27, &B26_2002, &B25, &B24_2002,  // 7-12
    &B23_2002, &B22_2002, &B21_2002, &B20, &B19_2002, &B18_2002,  // 13-18
    &B17, &B16, &B15, &B14, &B13, &B12,  // 19-24
    &B11_2002, &B10, &B09, &B08, &B07, &B06,  // 25-30
    &B05, &B04, &B03, &B02, &B01, &B36,  // 31-36
};

constexpr std::array<Edition, 6> kEditions = {{
    {kAskOrderA, kTitle2004, kGradeTable, "infotest_a", "2004-2005"},
    {kAskOrderB, kTitle2004, kGradeTable, "infotest_b", "2004-2005"},
    {kAskOrderC, kTitle2004, kGradeTable, "infotest_c", "2004-2005"},
    {kAskOrderD, kTitle2004, kGradeTable, "infotest_d", "2004-2005"},
    {kAskOrderE, kTitle2004, kGradeTable, "infotest_e", "2004-2005"},
    {kAskOrder2002, kTitle2002, kGradeTable, "infotest_2002", "2002-2003"},
}};

}  // namespace

std::span<const Edition> AllEditions() { return kEditions; }

const Edition& EditionOf(std::string_view program) {
  for (const Edition& edition : kEditions) {
    if (edition.program == program) return edition;
  }
  throw std::invalid_argument("no informatics edition is named " + std::string(program));
}

}  // namespace urok::editions
