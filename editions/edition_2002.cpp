// infotest_2002: the 2002-2003 edition. B35 down to B01 and then B36, with the
// eight -2002 variants in the places of their bank records.
#include "editions/editions.h"

#include <array>
#include <string_view>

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

constexpr std::array<const QuestionRecord*, 36> kAskOrder = {
    &B35, &B34, &B33, &B32, &B31, &B30,  // 1-6
    &B29, &B28, &B27, &B26_2002, &B25, &B24_2002,  // 7-12
    &B23_2002, &B22_2002, &B21_2002, &B20, &B19_2002, &B18_2002,  // 13-18
    &B17, &B16, &B15, &B14, &B13, &B12,  // 19-24
    &B11_2002, &B10, &B09, &B08, &B07, &B06,  // 25-30
    &B05, &B04, &B03, &B02, &B01, &B36,  // 31-36
};

}  // namespace

Edition Infotest2002() { return {kAskOrder, kTitle2002, kGradeTable, "infotest_2002", "2002-2003"}; }

}  // namespace urok::editions
