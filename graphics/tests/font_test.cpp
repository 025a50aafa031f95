#include "graphics/font8x8.h"

#include <gtest/gtest.h>

#include <set>

namespace urok {
namespace {

const Glyph8x8& G(int byte) { return kFont8x8[static_cast<std::size_t>(byte)]; }

TEST(Font8x8, BlockCharactersSitOnTheirCodePage866Bytes) {
  struct Case {
    int byte;
    Glyph8x8 rows;
  };
  const Case cases[] = {
      {0xDB, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // full block
      {0xDC, {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},  // lower half
      {0xDD, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},  // left half
      {0xDE, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},  // right half
      {0xDF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},  // upper half
      {0x20, {}},                                                 // space
      {0xFF, {}},                                                 // no-break space
      {0x00, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(G(c.byte), c.rows) << std::hex << c.byte;
}

TEST(Font8x8, EveryVisibleCharacterHasDots) {
  for (int byte = 0x21; byte < 0x100; ++byte) {
    if (byte == 0x7F || byte == 0xFF) continue;
    const Glyph8x8& g = G(byte);
    bool any = false;
    for (const auto row : g) any = any || row != 0;
    EXPECT_TRUE(any) << std::hex << byte;
  }
}

TEST(Font8x8, CyrillicLettersAreDistinctFromEachOther) {
  // А..Я, а..п, р..я, Ё ё Є є Ї ї Ў ў: upper case all differ, lower case all differ.
  std::set<Glyph8x8> upper, lower;
  for (int b = 0x80; b <= 0x9F; ++b) upper.insert(G(b));
  for (int b = 0xA0; b <= 0xAF; ++b) lower.insert(G(b));
  for (int b = 0xE0; b <= 0xEF; ++b) lower.insert(G(b));
  for (int b = 0xF0; b <= 0xF7; b += 2) upper.insert(G(b));
  for (int b = 0xF1; b <= 0xF7; b += 2) lower.insert(G(b));
  EXPECT_EQ(upper.size(), 32u + 4u);
  EXPECT_EQ(lower.size(), 32u + 4u);
  EXPECT_NE(G(0x94), G(0x8E));  // Ф, О
  EXPECT_NE(G('i'), G('I'));
}

}  // namespace
}  // namespace urok
