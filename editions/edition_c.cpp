// infotest_c: the whole bank, each record once, the even-numbered records in
// rising order and then the odd-numbered ones.
#include "editions/editions.h"

#include <array>
#include <string_view>

#include "editions/bank.h"
#include "editions/common.h"

namespace urok::editions {
namespace {

constexpr std::array<const QuestionRecord*, 36> kAskOrder = {
    &B02, &B04, &B06, &B08, &B10, &B12,  // 1-6
    &B14, &B16, &B18, &B20, &B22, &B24,  // 7-12
    &B26, &B28, &B30, &B32, &B34, &B36,  // 13-18
    &B01, &B03, &B05, &B07, &B09, &B11,  // 19-24
    &B13, &B15, &B17, &B19, &B21, &B23,  // 25-30
    &B25, &B27, &B29, &B31, &B33, &B35,  // 31-36
};

}  // namespace

Edition InfotestC() { return {kAskOrder, kTitle2004, kGradeTable, "infotest_c", "2004-2005"}; }

}  // namespace urok::editions
