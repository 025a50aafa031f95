// infotest_d: the bank with B16_d and B18_d in place of B16 and B18, each record
// once, in an order of its own.
#include "editions/editions.h"

#include <array>
#include <string_view>

#include "editions/common.h"
#include "editions/variants.h"

namespace urok::editions {
namespace {

constexpr std::array<const QuestionRecord*, 36> kAskOrder = {
    &B31, &B19, &B28, &B13, &B34, &B27,  // 1-6
    &B16_d, &B23, &B10, &B20, &B30, &B06,  // 7-12
    &B08, &B02, &B22, &B04, &B26, &B33,  // 13-18
    &B32, &B09, &B35, &B21, &B17, &B29,  // 19-24
    &B18_d, &B14, &B05, &B15, &B25, &B01,  // 25-30
    &B03, &B36, &B07, &B11, &B24, &B12,  // 31-36
};

}  // namespace

Edition InfotestD() { return {kAskOrder, kTitle2004, kGradeTable, "infotest_d", "2004-2005"}; }

}  // namespace urok::editions
