// infotest_e: the bank without B28, in bank order, with B36 asked twice as
// questions 35 and 36. Both showings count; the grades are out of 36.
#include "editions/editions.h"

#include <array>
#include <string_view>

#include "editions/bank.h"
#include "editions/common.h"

namespace urok::editions {
namespace {

constexpr std::array<const QuestionRecord*, 36> kAskOrder = {
    &B01, &B02, &B03, &B04, &B05, &B06,  // 1-6
    &B07, &B08, &B09, &B10, &B11, &B12,  // 7-12
    &B13, &B14, &B15, &B16, &B17, &B18,  // 13-18
    &B19, &B20, &B21, &B22, &B23, &B24,  // 19-24
    &B25, &B26, &B27, &B29, &B30, &B31,  // 25-30
    &B32, &B33, &B34, &B35, &B36, &B36,  // 31-36
};

}  // namespace

Edition InfotestE() { return {kAskOrder, kTitle2004, kGradeTable, "infotest_e", "2004-2005"}; }

}  // namespace urok::editions
