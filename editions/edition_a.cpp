// infotest_a: the whole bank, each record once, in an order of its own.
#include "editions/editions.h"

#include <array>
#include <string_view>

#include "editions/bank.h"
#include "editions/common.h"

namespace urok::editions {
namespace {

constexpr std::array<const QuestionRecord*, 36> kAskOrder = {
    &B10, &B20, &B30, &B05, &B15, &B25,  // 1-6
    &B01, &B06, &B08, &B02, &B22, &B04,  // 7-12
    &B26, &B33, &B14, &B32, &B09, &B35,  // 13-18
    &B18, &B03, &B21, &B17, &B29, &B36,  // 19-24
    &B07, &B11, &B24, &B12, &B31, &B19,  // 25-30
    &B28, &B13, &B23, &B34, &B27, &B16,  // 31-36
};

}  // namespace

Edition InfotestA() { return {kAskOrder, kTitle2004, kGradeTable, "infotest_a", "2004-2005"}; }

}  // namespace urok::editions
