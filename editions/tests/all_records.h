// Every informatics question record with the facts the tests check it against.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "editions/bank.h"
#include "editions/variants.h"

namespace urok::editions::facts {

struct RecordFacts {
  std::string_view name;
  const QuestionRecord* record;
  int heading_row;
  int text_col;
  int text_row;
  int indent;   // blanks in front of every option number
  int correct;
  // FNV-1a of the record's text lines and option lines in display order, each
  // followed by '\n', taken over the code page 866 bytes of the published texts.
  std::uint32_t text_hash;
};

inline constexpr std::array<RecordFacts, 46> kAllRecords = {{
    {"B01", &B01, 2, 22, 4, 12, 2, 0xe90c27e2},
    {"B02", &B02, 2, 22, 4, 12, 3, 0x235cb788},
    {"B03", &B03, 2, 22, 4, 12, 1, 0x69d82750},
    {"B04", &B04, 2, 22, 4, 12, 2, 0x29edaa75},
    {"B05", &B05, 2, 15, 4, 12, 3, 0x3cc53d46},
    {"B06", &B06, 2, 15, 4, 12, 2, 0x989234aa},
    {"B07", &B07, 2, 5, 4, 12, 4, 0xd23d97b6},
    {"B08", &B08, 2, 10, 4, 12, 3, 0xe7bee0dc},
    {"B09", &B09, 2, 10, 4, 12, 4, 0xf963a47e},
    {"B10", &B10, 2, 5, 4, 12, 2, 0xf07387c6},
    {"B11", &B11, 2, 5, 4, 12, 3, 0x01a0d9fd},
    {"B12", &B12, 2, 5, 4, 14, 4, 0xa5a6fc12},
    {"B13", &B13, 2, 19, 4, 5, 2, 0xbda7fb0c},
    {"B14", &B14, 2, 5, 4, 6, 2, 0xf4226144},
    {"B15", &B15, 2, 5, 4, 6, 1, 0x9a136f98},
    {"B16", &B16, 2, 2, 3, 10, 3, 0xd6a1397a},
    {"B17", &B17, 2, 2, 3, 6, 2, 0xb7b12820},
    {"B18", &B18, 2, 5, 4, 6, 2, 0xca827a2c},
    {"B19", &B19, 2, 10, 4, 6, 2, 0x43665b9b},
    {"B20", &B20, 2, 15, 4, 6, 2, 0x268dbc23},
    {"B21", &B21, 2, 10, 4, 8, 2, 0xb7c88016},
    {"B22", &B22, 2, 10, 4, 12, 3, 0x095a5b71},
    {"B23", &B23, 2, 10, 4, 10, 2, 0x7f62137c},
    {"B24", &B24, 2, 5, 4, 6, 4, 0x8c7a8fbc},
    {"B25", &B25, 2, 2, 3, 6, 3, 0x4b19e24b},
    {"B26", &B26, 2, 10, 4, 11, 4, 0xf1702236},
    {"B27", &B27, 2, 5, 4, 13, 2, 0x9848a6e8},
    {"B28", &B28, 2, 13, 4, 10, 4, 0x75a75946},
    {"B29", &B29, 2, 10, 4, 13, 1, 0xfcd60b54},
    {"B30", &B30, 2, 13, 4, 16, 2, 0x714e9a98},
    {"B31", &B31, 2, 13, 4, 6, 2, 0x40a8f684},
    {"B32", &B32, 2, 10, 4, 8, 3, 0x3f2bfd80},
    {"B33", &B33, 2, 6, 4, 10, 4, 0x19438ea3},
    {"B34", &B34, 2, 10, 4, 6, 1, 0xf4ecae0f},
    {"B35", &B35, 2, 7, 4, 12, 1, 0x5a251064},
    {"B36", &B36, 2, 15, 4, 6, 3, 0x847d6161},
    {"B16-d", &B16_d, 1, 2, 2, 10, 3, 0x3d404eb8},
    {"B18-d", &B18_d, 2, 5, 4, 6, 2, 0x79ae9633},
    {"B11-2002", &B11_2002, 2, 5, 4, 12, 3, 0xff23e88c},
    {"B18-2002", &B18_2002, 2, 5, 4, 6, 2, 0xb469139a},
    {"B19-2002", &B19_2002, 2, 10, 4, 6, 2, 0x5026b5b2},
    {"B21-2002", &B21_2002, 2, 10, 4, 8, 2, 0xce67b2e0},
    {"B22-2002", &B22_2002, 2, 10, 4, 12, 3, 0x68b1888f},
    {"B23-2002", &B23_2002, 2, 10, 4, 10, 2, 0x27fc70b3},
    {"B24-2002", &B24_2002, 2, 5, 4, 6, 3, 0x8c7a8fbc},
    {"B26-2002", &B26_2002, 2, 10, 4, 11, 4, 0x4d3cba54},
}};

// The identifier of a record, or "?" for a record outside the table.
constexpr std::string_view NameOf(const QuestionRecord* record) {
  for (const RecordFacts& facts : kAllRecords) {
    if (facts.record == record) return facts.name;
  }
  return "?";
}

}  // namespace urok::editions::facts
