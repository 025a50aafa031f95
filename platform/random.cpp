#include "platform/random.h"

#include <algorithm>
#include <ctime>

namespace urok {
namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

constexpr std::uint64_t RotateLeft(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

Random::Random(std::optional<std::uint32_t> seed) : fixed_seed_(seed) { Seed(seed.value_or(0)); }

void Random::Randomize() {
  if (!fixed_seed_) Seed(TimeOfDayCentiseconds());
}

void Random::Randomize(std::uint32_t centiseconds_of_day) {
  if (!fixed_seed_) Seed(centiseconds_of_day);
}

void Random::Seed(std::uint32_t seed) {
  // splitmix64 never yields four zero words in a row, so the state is valid.
  std::uint64_t x = seed;
  for (auto& word : state_) word = SplitMix64(x);
}

std::uint64_t Random::NextBits() {
  // xoshiro256**
  const std::uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = RotateLeft(state_[3], 45);
  return result;
}

std::uint32_t Random::Next(std::uint32_t n) {
  if (n == 0) return 0;
  // Multiply a 32-bit draw by n: the high word is the result. The low word
  // tells whether the draw fell into the 2^32 mod n values that would make
  // some results more likely than others; such draws are thrown away.
  const std::uint32_t threshold = static_cast<std::uint32_t>(-n) % n;
  for (;;) {
    const auto bits = static_cast<std::uint32_t>(NextBits() >> 32);
    const std::uint64_t product = static_cast<std::uint64_t>(bits) * n;
    if (static_cast<std::uint32_t>(product) >= threshold) {
      return static_cast<std::uint32_t>(product >> 32);
    }
  }
}

std::uint32_t Random::TimeOfDayCentiseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  const long seconds = local.tm_hour * 3600L + local.tm_min * 60L + std::min(local.tm_sec, 59);
  return static_cast<std::uint32_t>(seconds * 100 + now.tv_nsec / 10'000'000);
}

}  // namespace urok
