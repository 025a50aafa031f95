#include "screen/input_decoder.h"

#include <gtest/gtest.h>

#include "screen/keys.h"

namespace urok {
namespace {

std::vector<int> Decode(std::string_view bytes, bool flush = true) {
  InputDecoder decoder;
  std::vector<int> keys;
  decoder.Feed(bytes, keys);
  if (flush) decoder.Flush(keys);
  return keys;
}

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::vector<int> keys;
};

class DecodeTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, Decodes) { EXPECT_EQ(Decode(GetParam().bytes), GetParam().keys) << GetParam().name; }

constexpr int kX = key::kExtended;

INSTANTIATE_TEST_SUITE_P(
    Keys, DecodeTable,
    ::testing::Values(
        DecodeCase{"ascii", "a1 ", {'a', '1', ' '}},
        DecodeCase{"cyrillic", "Яя", {0x9F, 0xEF}},
        DecodeCase{"ukrainian letters", "ЄєЇїЁёЎў", {0xF2, 0xF3, 0xF4, 0xF5, 0xF0, 0xF1, 0xF6, 0xF7}},
        DecodeCase{"ukrainian i becomes latin", "іІ", {'i', 'I'}},
        DecodeCase{"missing from code page", "€a😀", {'a'}},
        DecodeCase{"invalid utf-8", "\xC3(\xFF\x80\xE2\x82z", {'(', 'z'}},
        DecodeCase{"overlong", "\xC0\xAFq", {'q'}},
        DecodeCase{"enter forms", "\r\n\n\r", {13, 13, 13}},
        DecodeCase{"backspace forms", "\x7f\x08", {8, 8}},
        DecodeCase{"ctrl-c is break", "\x03", {key::kBreak}},
        DecodeCase{"controls pass", "\x01\x04\x06\x13\x1a", {1, 4, 6, 0x13, 0x1A}},
        DecodeCase{"arrows", "\x1b[A\x1bOB", {kX, kX}},
        DecodeCase{"csi with parameters", "\x1b[1;5C\x1b[15~x", {kX, kX, 'x'}},
        DecodeCase{"linux console f-keys", "\x1b[[A\x1b[[E", {kX, kX}},
        DecodeCase{"lone esc at flush", "\x1b", {key::kEsc}},
        DecodeCase{"esc esc", "\x1b\x1b", {key::kEsc, key::kEsc}},
        DecodeCase{"alt+key", "\x1bq", {key::kEsc, 'q'}}),
    [](const ::testing::TestParamInfo<DecodeCase>& param_info) {
      std::string name = param_info.param.name;
      for (char& c : name) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(InputDecoder, HoldsAnEscUntilMoreComesOrFlush) {
  InputDecoder decoder;
  std::vector<int> keys;
  decoder.Feed("\x1b", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.esc_pending());
  decoder.Feed("[B", keys);  // the sequence arrived in two reads
  EXPECT_EQ(keys, std::vector<int>{kX});
  EXPECT_FALSE(decoder.pending());
}

TEST(InputDecoder, Utf8SplitAcrossReads) {
  InputDecoder decoder;
  std::vector<int> keys;
  decoder.Feed("\xD0", keys);
  decoder.Feed("\xAF", keys);
  EXPECT_EQ(keys, std::vector<int>{0x9F});
}

}  // namespace
}  // namespace urok
