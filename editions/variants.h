// The records that some informatics editions ask in place of a bank record.
// Each variant starts from its bank record and changes only what differs, so
// positions, indents and the rest of the texts stay those of the bank.
#pragma once

#include "editions/bank.h"

namespace urok::editions {

// infotest_d

// B16 with its heading on the first row of the question box, its text one row
// higher, and no blank after the comma.
inline constexpr QuestionRecord B16_d = [] {
  QuestionRecord r = B16;
  r.id = "B16-d";
  r.heading_row = 1;
  r.text_row = 2;
  r.text_lines[0] = "Запишеться вiрус на диск,якщо встановлена заборона запису на нього?"_cp;
  return r;
}();

// B18 without the closing question mark: 68 characters from column 5 end in
// the last column of the question box.
inline constexpr QuestionRecord B18_d = [] {
  QuestionRecord r = B18;
  r.id = "B18-d";
  r.text_lines[0] = "Якщо пiд час перевiрки вiрус виявився на Вашiй дискетi, необхiдно..."_cp;
  return r;
}();

// infotest_2002

// Option 3, still the correct one, is the mouse instead of the keyboard.
inline constexpr QuestionRecord B11_2002 = [] {
  QuestionRecord r = B11;
  r.id = "B11-2002";
  r.options[2].lines[0] = "            3.   Манiпулятор \"мишка\""_cp;
  return r;
}();

// "виявся" where B18 has "виявився"; 67 characters, so the text fits the box.
inline constexpr QuestionRecord B18_2002 = [] {
  QuestionRecord r = B18;
  r.id = "B18-2002";
  r.text_lines[0] = "Якщо пiд час перевiрки вiрус виявся на Вашiй дискетi, необхiдно...?"_cp;
  return r;
}();

// Option 4 names the operating systems by the Cyrillic abbreviation.
inline constexpr QuestionRecord B19_2002 = [] {
  QuestionRecord r = B19;
  r.id = "B19-2002";
  r.options[3].lines[0] = "      4.   Тiльки в  ОС"_cp;
  return r;
}();

// Options 1 and 2 hold the Cyrillic А (0x80) instead of the Latin A; the С of
// options 3 and 4 stays Cyrillic.
inline constexpr QuestionRecord B21_2002 = [] {
  QuestionRecord r = B21;
  r.id = "B21-2002";
  r.options[0].lines[0] = "        1.   А"_cp;
  r.options[1].lines[0] = "        2.   А:"_cp;
  return r;
}();

// As B21_2002, with the indent of B22.
inline constexpr QuestionRecord B22_2002 = [] {
  QuestionRecord r = B22;
  r.id = "B22-2002";
  r.options[0].lines[0] = "            1.   А"_cp;
  r.options[1].lines[0] = "            2.   А:"_cp;
  return r;
}();

// Option 1 is the Cyrillic А alone, without a colon; option 2 keeps the Latin F.
inline constexpr QuestionRecord B23_2002 = [] {
  QuestionRecord r = B23;
  r.id = "B23-2002";
  r.options[0].lines[0] = "          1.   А"_cp;
  return r;
}();

// The compact disc counts as the correct answer instead of the virtual disk.
inline constexpr QuestionRecord B24_2002 = [] {
  QuestionRecord r = B24;
  r.id = "B24-2002";
  r.correct = 3;
  return r;
}();

// Options 1 and 3 drop the maker's name.
inline constexpr QuestionRecord B26_2002 = [] {
  QuestionRecord r = B26;
  r.id = "B26-2002";
  r.options[0].lines[0] = "           1.   Paint"_cp;
  r.options[2].lines[0] = "           3.   Excel"_cp;
  return r;
}();

}  // namespace urok::editions
