// infotest_b: the whole bank, each record once, B35 down to B01 and then B36.
#include "editions/editions.h"

#include <array>
#include <string_view>

#include "editions/bank.h"
#include "editions/common.h"

namespace urok::editions {
namespace {

constexpr std::array<const QuestionRecord*, 36> kAskOrder = {
    &B35, &B34, &B33, &B32, &B31, &B30,  // 1-6
    &B29, &B28, &B27, &B26, &B25, &B24,  // 7-12
    &B23, &B22, &B21, &B20, &B19, &B18,  // 13-18
    &B17, &B16, &B15, &B14, &B13, &B12,  // 19-24
    &B11, &B10, &B09, &B08, &B07, &B06,  // 25-30
    &B05, &B04, &B03, &B02, &B01, &B36,  // 31-36
};

}  // namespace

Edition InfotestB() { return {kAskOrder, kTitle2004, kGradeTable, "infotest_b", "2004-2005"}; }

}  // namespace urok::editions
