// Bytes as readable text for test failures: printable ASCII as it is, every
// other byte as \xNN.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace urok::testing {

inline std::string Visible(std::string_view s) {
  std::string out;
  for (const unsigned char c : s) {
    if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace urok::testing
