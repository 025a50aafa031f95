#include "platform/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace urok {
namespace {

std::vector<std::uint32_t> Draw(Random& random, std::uint32_t n, int count) {
  std::vector<std::uint32_t> out;
  for (int i = 0; i < count; ++i) out.push_back(random.Next(n));
  return out;
}

TEST(RandomTest, SequenceOfASeedIsPinned) {
  // The generator is part of the behaviour a recorded test run depends on:
  // a change of algorithm must show up here, not as a different ticket.
  Random random(1);
  EXPECT_EQ(Draw(random, 21, 12),
            (std::vector<std::uint32_t>{14, 10, 12, 8, 14, 3, 1, 8, 18, 11, 19, 20}));
}

TEST(RandomTest, RandomizeKeepsTheStreamOfAFixedSeed) {
  Random randomized(7);
  Random plain(7);
  auto first = Draw(randomized, 21, 25);
  randomized.Randomize();
  randomized.Randomize(123456);
  auto second = Draw(randomized, 21, 25);
  EXPECT_EQ(first, Draw(plain, 21, 25));
  EXPECT_EQ(second, Draw(plain, 21, 25));
  EXPECT_NE(first, second);
}

TEST(RandomTest, SameHundredthOfASecondGivesTheSameDraw) {
  Random random(std::nullopt);
  random.Randomize(4321000);
  const auto first = Draw(random, 21, 25);
  random.Randomize(4321000);
  EXPECT_EQ(Draw(random, 21, 25), first);
  random.Randomize(4321001);
  EXPECT_NE(Draw(random, 21, 25), first);
}

TEST(RandomTest, WithoutRandomizeStartsFromSeedZero) {
  Random unseeded(std::nullopt);
  Random zero(0);
  EXPECT_EQ(Draw(unseeded, 21, 25), Draw(zero, 21, 25));
}

TEST(RandomTest, RandomizeFromTheClockChangesTheSequence) {
  Random random(std::nullopt);
  const auto before = Draw(random, 1000, 8);
  const std::uint32_t now = Random::TimeOfDayCentiseconds();
  random.Randomize();
  // Only a clock standing exactly at midnight could give seed 0 again.
  if (now != 0) {
    EXPECT_NE(Draw(random, 1000, 8), before);
  }
}

TEST(RandomTest, TimeOfDayIsWithinADay) {
  EXPECT_LT(Random::TimeOfDayCentiseconds(), 24u * 60 * 60 * 100);
}

TEST(RandomTest, ZeroAndOneGiveZero) {
  Random random(99);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(random.Next(0), 0u);
    ASSERT_EQ(random.Next(1), 0u);
  }
}

TEST(RandomTest, StaysBelowTheLimit) {
  Random random(5);
  for (std::uint32_t n : {2u, 3u, 21u, 1000u, 0x80000001u, 0xFFFFFFFFu}) {
    for (int i = 0; i < 2000; ++i) ASSERT_LT(random.Next(n), n) << "n=" << n;
  }
}

TEST(RandomTest, TicketNumbersAreUniform) {
  // Pearson's chi-square over 21 cells (20 degrees of freedom). The 0.1%
  // critical value is 45.3; a biased or badly mixed generator lands far above.
  constexpr int kCells = 21;
  constexpr int kDraws = 21 * 10000;
  Random random(20062007);
  std::array<int, kCells> counts{};
  for (int i = 0; i < kDraws; ++i) ++counts[random.Next(kCells)];
  const double expected = static_cast<double>(kDraws) / kCells;
  double chi_square = 0;
  for (int c : counts) chi_square += (c - expected) * (c - expected) / expected;
  EXPECT_LT(chi_square, 45.3);
  EXPECT_GT(counts[0], 0);
  EXPECT_GT(counts[20], 0);
}

TEST(RandomTest, NoModuloBiasForALargeLimit) {
  // With n = 3 * 2^30, taking a 32-bit draw modulo n would make the values
  // below 2^30 twice as likely as the rest (1/2 of all draws instead of 1/3).
  constexpr std::uint32_t kLimit = 3u << 30;
  constexpr int kDraws = 60000;
  Random random(31);
  int low = 0;
  for (int i = 0; i < kDraws; ++i) low += random.Next(kLimit) < (1u << 30) ? 1 : 0;
  EXPECT_NEAR(static_cast<double>(low) / kDraws, 1.0 / 3.0, 0.01);
}

}  // namespace
}  // namespace urok
