// The pseudo-random generator of the ticket draw: Randomize seeds it from the
// time of day, Next(n) draws a whole number from 0 to n - 1.
//
// The generator is xoshiro256** with its state filled from the 32-bit seed by
// splitmix64; Next(n) maps its output to 0 .. n - 1 by multiply-and-reject, so
// every value is exactly equally likely. The same seed always gives the same
// sequence, on every machine.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace urok {

class Random {
 public:
  // seed: a fixed seed (UROK_SEED), or nothing for seeding from the clock.
  // With a fixed seed the generator starts from it and Randomize leaves it
  // alone, so a whole run is reproducible and successive draws still differ.
  // Without one it starts from seed 0 until the first Randomize.
  explicit Random(std::optional<std::uint32_t> seed);

  // Seeds from the local time of day in hundredths of a second, unless a
  // fixed seed was given.
  void Randomize();
  // The same with a time of day in hundredths of a second from the caller's
  // own clock (a virtual clock in tests).
  void Randomize(std::uint32_t centiseconds_of_day);

  // Starts the sequence of the given seed, fixed seed or not.
  void Seed(std::uint32_t seed);

  // A whole number from 0 to n - 1, each equally likely; 0 when n is 0.
  std::uint32_t Next(std::uint32_t n);

  // Hundredths of a second since local midnight, 0 to 8639999.
  static std::uint32_t TimeOfDayCentiseconds();

 private:
  std::uint64_t NextBits();

  std::optional<std::uint32_t> fixed_seed_;
  std::array<std::uint64_t, 4> state_{};
};

}  // namespace urok
