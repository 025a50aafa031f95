#include "testrunner/screen_meaning.h"

#include <cstddef>
#include <cstdint>

#include "codepage/cp866.h"

namespace urok {
namespace {

constexpr char32_t kCyrillicCapitalI = 0x0406;
constexpr char32_t kCyrillicSmallI = 0x0456;

bool IsCyrillic(char32_t c) { return c >= 0x0400 && c <= 0x04FF; }
bool IsLatin(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool IsLetter(char32_t c) { return IsCyrillic(c) || IsLatin(c); }
bool IsBlank(char32_t c) { return c == U' ' || c == 0x00A0 || c < 0x20; }
bool IsLower(char32_t c) { return (c >= 0x0430 && c <= 0x045F) || (c >= U'a' && c <= U'z'); }

std::u32string Decode(std::string_view cp866) {
  std::u32string out;
  out.reserve(cp866.size());
  for (const char byte : cp866) out.push_back(cp866::ToUnicode(static_cast<std::uint8_t>(byte)));
  return out;
}

std::string Encode(const std::u32string& text) {
  std::string out;
  for (const char32_t c : text) cp866::AppendCodePoint(out, c);
  return out;
}

// The screens write the Ukrainian і as the Latin i. Within a word of Cyrillic
// letters it can only be that; alone it is the word "і" when lowercase, and a
// Roman numeral when capital (I семестр, I-III).
void CyrillicI(std::u32string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!IsLetter(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    bool cyrillic = false;
    bool other_latin = false;
    while (end < text.size() && IsLetter(text[end])) {
      const char32_t c = text[end];
      if (IsCyrillic(c)) cyrillic = true;
      else if (c != U'i' && c != U'I') other_latin = true;
      ++end;
    }
    const bool lone_small_i = end - i == 1 && text[i] == U'i';
    if ((cyrillic && !other_latin) || lone_small_i) {
      for (std::size_t k = i; k < end; ++k) {
        if (text[k] == U'i') text[k] = kCyrillicSmallI;
        if (text[k] == U'I') text[k] = kCyrillicCapitalI;
      }
    }
    i = end;
  }
}

struct Token {
  std::u32string text;
  std::size_t gap = 0;  // blanks in front of it
};

// One letter, perhaps with marks around it (the "<E" of "<E  n  t  e  r>").
bool IsSingleLetter(const std::u32string& token) {
  int letters = 0;
  for (const char32_t c : token) {
    if (IsLetter(c)) ++letters;
    else if (c >= U'0' && c <= U'9') return false;
  }
  return letters == 1;
}

// Splits at blanks, closes up letter-spaced runs and joins the words with one
// blank.
std::u32string CloseUp(const std::u32string& text) {
  std::vector<Token> tokens;
  std::size_t gap = 0;
  for (const char32_t c : text) {
    if (IsBlank(c)) {
      ++gap;
      continue;
    }
    if (gap > 0 || tokens.empty()) tokens.push_back(Token{{}, gap});
    tokens.back().text.push_back(c);
    gap = 0;
  }
  std::u32string out;
  std::size_t i = 0;
  while (i < tokens.size()) {
    // A run of single letters that share one gap of one or two blanks.
    std::size_t end = i + 1;
    if (IsSingleLetter(tokens[i].text) && i + 1 < tokens.size()) {
      const std::size_t spacing = tokens[i + 1].gap;
      while (spacing <= 2 && end < tokens.size() && tokens[end].gap == spacing && IsSingleLetter(tokens[end].text)) {
        ++end;
      }
      if (end - i < 3) end = i + 1;
    }
    if (!out.empty()) out.push_back(U' ');
    for (std::size_t k = i; k < end; ++k) out += tokens[k].text;
    i = end;
  }
  return out;
}

std::u32string Readable(std::string_view cp866) {
  std::u32string text = Decode(cp866);
  CyrillicI(text);
  return CloseUp(text);
}

// A word broken at a line end is joined again: "при-" and "йоми" become
// "прийоми". A long word ending in "о" before the hyphen is the first half of
// a compound ("варіативно-орієнтовані"), which keeps its hyphen. The screens
// also carry such a break inside one line ("техніч- них").
void JoinBrokenWords(std::u32string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool broken = text[i] == U'-' && i > 0 && IsLetter(text[i - 1]) && i + 2 < text.size() &&
                        text[i + 1] == U' ' && IsLetter(text[i + 2]) && IsLower(text[i + 2]);
    if (!broken) {
      out.push_back(text[i]);
      continue;
    }
    std::size_t start = i;
    while (start > 0 && IsLetter(text[start - 1])) --start;
    const bool compound = i - start >= 6 && (text[i - 1] == U'о' || text[i - 1] == U'е');
    if (compound) out.push_back(U'-');
    ++i;  // the blank
  }
  text = std::move(out);
}

// Joins readable lines with a blank, and the words broken at their ends.
std::u32string Join(const std::vector<std::u32string>& lines) {
  std::u32string out;
  for (const std::u32string& line : lines) {
    if (line.empty()) continue;
    if (!out.empty()) out.push_back(U' ');
    out += line;
  }
  JoinBrokenWords(out);
  return out;
}

// "1.   0 або 1" as option 1, "0 або 1"; 0 when the text has no number.
OptionMeaning OptionOf(const std::u32string& text) {
  std::size_t digits = 0;
  int number = 0;
  while (digits < text.size() && digits < 3 && text[digits] >= U'0' && text[digits] <= U'9') {
    number = number * 10 + static_cast<int>(text[digits] - U'0');
    ++digits;
  }
  if (digits == 0 || digits >= text.size() || (text[digits] != U'.' && text[digits] != U')')) {
    return OptionMeaning{0, Encode(text)};
  }
  std::size_t rest = digits + 1;
  while (rest < text.size() && text[rest] == U' ') ++rest;
  return OptionMeaning{number, Encode(text.substr(rest))};
}

}  // namespace

std::string ReadableText(std::string_view cp866) { return Encode(Readable(cp866)); }

std::string ReadableLines(std::span<const std::string_view> lines) {
  std::vector<std::u32string> readable;
  for (const std::string_view line : lines) readable.push_back(Readable(line));
  return Encode(Join(readable));
}

QuestionMeaning MeaningOf(const QuestionRecord& record, int number, int count) {
  QuestionMeaning meaning{number, count, {}, {}};
  meaning.text = ReadableLines(std::span(record.text_lines).first(static_cast<std::size_t>(record.text_line_count)));
  for (const OptionEntry& entry : record.options) {
    std::vector<std::u32string> lines;
    for (int i = 0; i < entry.line_count; ++i) lines.push_back(Readable(entry.lines[static_cast<std::size_t>(i)]));
    meaning.options.push_back(OptionOf(Join(lines)));
  }
  return meaning;
}

QuestionMeaning MeaningOf(const CategoryQuestionRecord& record, int number, int count) {
  QuestionMeaning meaning{number, count, ReadableText(record.text), {}};
  std::vector<std::vector<std::u32string>> options;
  for (const OptionItem& item : record.items) {
    std::u32string piece = Readable(item.text);
    if (piece.empty()) continue;
    if (options.empty() || OptionOf(piece).number != 0) options.emplace_back();
    options.back().push_back(std::move(piece));
  }
  for (const auto& lines : options) meaning.options.push_back(OptionOf(Join(lines)));
  return meaning;
}

std::string TitleOf(const TitleTexts& title) { return ReadableLines(title.title_block); }

ResultMeaning ResultOf(const TestState& state, std::span<const GradeBand> grades) {
  ResultMeaning result{state.question_counter, state.correct_answers,
                       state.correct_answers / state.question_counter * 100, {}, {}};
  for (const GradeBand& band : grades) {
    if (band.lowest <= state.correct_answers && state.correct_answers <= band.highest) {
      result.mark = ReadableText(band.line);
    }
  }
  return result;
}

ResultMeaning ResultOf(const TestState& state, const CategoryEdition& edition) {
  ResultMeaning result{static_cast<int>(edition.question_total), state.total_correct,
                       state.total_correct / edition.question_total * 100.0, {}, {}};
  for (std::size_t i = 0; i < edition.notions.size(); ++i) {
    // "Дидактика     - " names the notion before its dash.
    std::string name = ReadableText(edition.notions[i].result_label);
    if (name.ends_with(" -")) name.resize(name.size() - 2);
    const double correct = state.notion_counters[i];
    result.notions.push_back(NotionResult{std::move(name), correct, correct / edition.questions_per_notion * 100.0});
  }
  return result;
}

}  // namespace urok
