/*
 * Turns the finished report and the item analysis into UTF-8 strings: two text reports for the
 * terminal with Ukrainian wording, and two CSV forms with English column names and flags. Small
 * helpers first format single values, where a missing optional becomes empty text. The text
 * reports gather such cells into rows and hand them to one table function, which aligns the
 * columns, while the CSV forms join them field by field. Nothing here sorts, computes statistics,
 * writes to a stream or keeps state between calls, so row order and figures are those of the
 * structures passed in.
 */
#include "report/output.h"

#include <algorithm>
#include <cstdio>

#include "report/csv.h"
#include "report/questions.h"
#include "report/text.h"

namespace urok::report {

// A mark of 0 is spelled out as not attested, so it isn't taken for a missing value.
std::string MarkText(int mark) {
  return mark == 0 ? "0 (не атестовано)" : std::to_string(mark);
}

// Also used for means, deviations and coefficients, not just percentages: 66.666 gives "66.67".
// The text is cut to fit the buffer if a value is ever longer than 31 characters.
std::string PercentText(double percent) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", percent);
  return buf;
}

// The time must have at least 11 characters, since substr throws std::out_of_range when its start
// lies past the end.
std::string TimeText(const JournalRecord& r) {
  // 2026-12-16T19:42:35+02:00 -> 2026-12-16 19:42 (the pupil's local time)
  return r.time.substr(0, 10) + " " + r.time.substr(11, 5);
}

std::string SurnameText(const JournalRecord& r) {
  return r.surname.empty() ? "(без прізвища)" : r.surname;
}

// Needs a non-null row.shown. Parts are collected first and joined at the end, so the separator
// appears only between parts that exist: ticket 7 with a first notion of 80 gives "білет 7;
// дидактика 80.00 %".
std::string RowNote(const PupilRow& row) {
  const JournalRecord& r = *row.shown;
  std::vector<std::string> parts;
  if (r.ticket) parts.push_back("білет " + std::to_string(*r.ticket));
  if (r.notions[0] || r.notions[1] || r.notions[2]) {
    static constexpr const char* kNames[] = {"дидактика", "методика", "технологія"};
    std::string notions;
    for (std::size_t n = 0; n < 3; ++n) {
      if (!r.notions[n]) continue;
      if (!notions.empty()) notions += ", ";
      notions += std::string(kNames[n]) + " " + PercentText(*r.notions[n]) + " %";
    }
    parts.push_back(notions);
  }
  if (!row.completed()) parts.push_back("не завершено");
  // The count of interrupted attempts is added only beside a completed one; a row without a
  // completed attempt already carries the "not completed" note.
  if (row.interrupted > 0 && row.completed()) {
    parts.push_back("перервано спроб: " + std::to_string(row.interrupted));
  }
  std::string note;
  for (const auto& p : parts) note += (note.empty() ? "" : "; ") + p;
  return note;
}

std::string FlagsText(const ItemStats& item) {
  std::vector<std::string> parts;
  if (item.flags & kFlagEasy) parts.push_back("легке");
  if (item.flags & kFlagHard) parts.push_back("важке");
  if (item.flags & kFlagLowDiscrimination) parts.push_back("слабко розрізняє");
  // Names both options, so top_wrong 3 with key_option 2 reads "хибна 3 > правильна 2".
  if (item.flags & kFlagWrongBeatsKey) {
    parts.push_back("хибна " + std::to_string(item.top_wrong) + " > правильна " + std::to_string(item.key_option));
  }
  std::string text;
  for (const auto& p : parts) text += (text.empty() ? "" : "; ") + p;
  return text;
}

// Same flags as FlagsText, but as fixed English words parted by spaces, so that they stay in one
// CSV field and can be searched for. The number of the right option is not included.
std::string FlagsCsv(const ItemStats& item) {
  std::string text;
  const auto add = [&text](const std::string& flag) { text += (text.empty() ? "" : " ") + flag; };
  if (item.flags & kFlagEasy) add("easy");
  if (item.flags & kFlagHard) add("hard");
  if (item.flags & kFlagLowDiscrimination) add("low_discrimination");
  if (item.flags & kFlagWrongBeatsKey) add("wrong_option_" + std::to_string(item.top_wrong));
  return text;
}

// Empty text keeps a value that could not be computed apart from a real 0.00.
std::string OptionalNumber(const std::optional<double>& v) { return v ? PercentText(*v) : ""; }

namespace {

std::string Cell(const std::optional<int>& v) { return v ? std::to_string(*v) : ""; }
std::string Cell(const std::optional<double>& v) { return v ? PercentText(*v) : ""; }

std::string CorrectText(const JournalRecord& r) {
  // Both numbers are needed; half a fraction such as "12/" is never shown.
  if (!r.correct || !r.asked) return "";
  return std::to_string(*r.correct) + "/" + std::to_string(*r.asked);
}

// Each part brings its own leading space and closing semicolon, and the last semicolon is dropped:
// a program X since 2026-12-01 gives " програма X; від 2026-12-01". With no filter the result is
// empty, which callers use to leave out the whole line.
std::string FilterText(const Filter& f) {
  std::string s;
  if (!f.program.empty()) s += " програма " + f.program + ";";
  if (!f.since.empty()) s += " від " + f.since + ";";
  if (!f.surname.empty()) s += " прізвище «" + f.surname + "»;";
  if (!s.empty()) s.pop_back();
  return s;
}

// A text table: columns padded to their widest cell; `right` columns aligned
// to the right.
std::string Table(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& right) {
  // The first row sets the number of columns: surplus cells in later rows are dropped, shorter
  // rows are allowed. `right` must have an entry for each column, as it is indexed unchecked.
  std::vector<std::size_t> width(rows.empty() ? 0 : rows[0].size(), 0);
  for (const auto& row : rows) {
    // Width is used instead of size() because a Cyrillic letter takes two bytes in UTF-8, and
    // counting bytes would pad such cells too little.
    for (std::size_t c = 0; c < row.size() && c < width.size(); ++c) width[c] = std::max(width[c], Width(row[c]));
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size() && c < width.size(); ++c) {
      if (c > 0) line += "  ";
      line += right[c] ? PadLeft(row[c], width[c]) : PadRight(row[c], width[c]);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // The padding after the last filled cell has been trimmed by now, so lines carry no trailing
    // spaces.
    out += "  " + line + "\n";
  }
  return out;
}

// Surnames are cut to this many characters in the text table, so that one
// very long name does not push the other columns off the screen.
constexpr std::size_t kSurnameWidth = 40;

}  // namespace

std::string TextReport(const Report& report, const ReportSource& source) {
  std::string out = "Результати тестування\n";
  out += "Журнали:";
  for (const auto& j : source.journals) {
    out += ' ';
    // Journal names come from the command line and may hold arbitrary bytes, while the report has
    // to stay valid UTF-8.
    out += ValidUtf8(j);
  }
  out += "\nЗаписів: " + std::to_string(report.records);
  if (source.skipped_lines > 0) out += ", пропущено нечитабельних рядків: " + std::to_string(source.skipped_lines);
  const std::string filter = FilterText(source.filter);
  if (!filter.empty()) out += "\nВідбір:" + filter;
  out += "\n\n";

  out += "Учні: остання завершена спроба\n";
  if (report.pupils.empty()) {
    out += "  (немає записів)\n";
  } else {
    std::vector<std::vector<std::string>> rows = {
        {"Програма", "Прізвище", "Оцінка", "%", "Правильних", "Спроб", "Час", "Комп'ютер", "Примітка"}};
    for (const PupilRow& row : report.pupils) {
      const JournalRecord& r = *row.shown;
      // An interrupted attempt shows a dash even if its record holds a mark; PupilsCsv writes that
      // mark as recorded.
      rows.push_back({r.program, Shorten(SurnameText(r), kSurnameWidth), r.mark && row.completed() ? std::to_string(*r.mark) : "—",
                      Cell(r.percent), CorrectText(r), std::to_string(row.attempts), TimeText(r), r.host,
                      RowNote(row)});
    }
    out += Table(rows, {false, false, true, true, true, true, false, false, false});
  }

  out += "\nРозподіл оцінок (учнів з оцінкою: " + std::to_string(report.marked) + ")\n";
  // report.marks must not be empty, because the result of max_element is dereferenced at once.
  const int most = *std::max_element(report.marks.begin(), report.marks.end());
  for (int mark = kMarkCount - 1; mark >= 0; --mark) {
    // With most = 50, 25 pupils give 25 * 40 / 50 = 20 blocks, while 1 pupil gives 0 by integer
    // division and is raised to 1. When nobody has a mark, the test for most == 0 comes first and
    // avoids dividing by zero.
    const int n = report.marks[static_cast<std::size_t>(mark)];
    // Bars up to 40 characters; any pupil at all shows at least one block.
    const int len = most == 0 ? 0 : std::max(n > 0 ? 1 : 0, n * 40 / most);
    std::string bar;
    for (int i = 0; i < len; ++i) bar += "█";
    out += "  " + PadLeft(std::to_string(mark), 2) + " │" + bar + (len > 0 ? " " : "") + std::to_string(n);
    if (mark == 0) out += "  (не атестовано)";
    out += "\n";
  }

  out += "\nЗапитання: частка учнів, що відповіли правильно, найважчі спочатку\n";
  if (report.items.empty()) {
    out += "  (немає відповідей)\n";
  } else {
    std::vector<std::vector<std::string>> rows = {{"%", "Правильно", "Запис", "Запитання"}};
    for (const ItemRow& item : report.items) {
      // The key is what the reader sees, while the question's words are looked up by the id.
      rows.push_back({PercentText(item.share()), std::to_string(item.right) + "/" + std::to_string(item.asked),
                      item.key, QuestionFirstWords(item.id)});
    }
    out += Table(rows, {true, true, false, false});
  }
  return out;
}

namespace {

constexpr const char* kNotionNames[] = {"дидактика", "методика", "технологія"};

std::string TestLine(const TestStats& t) {
  std::string line = "спроб " + std::to_string(t.attempts) + "; середній бал " + PercentText(t.mean) + " з " +
                     std::to_string(t.items) + "; SD " + PercentText(t.sd) + "; ";
  if (t.kr20) {
    // sem is read without a check of its own, so whoever fills TestStats must set it whenever kr20
    // is set.
    line += "KR-20 " + PercentText(*t.kr20) + "; SEM " + PercentText(*t.sem);
  } else {
    line += "KR-20 немає (" + t.no_kr20 + ")";
  }
  return line;
}

}  // namespace

std::string FewAttemptsNote(int attempts) {
  return "Спроб менше " + std::to_string(kMeaningfulAttempts) + " (" + std::to_string(attempts) +
         "): показники ще не показові.";
}

std::string ItemsText(std::span<const ProgramItems> analysis, const ReportSource& source) {
  std::string out = "Аналіз запитань\n";
  out += "Журнали:";
  for (const auto& j : source.journals) {
    out += ' ';
    out += ValidUtf8(j);
  }
  const std::string filter = FilterText(source.filter);
  if (!filter.empty()) out += "\nВідбір:" + filter;
  out += "\nЗавершені спроби, кожна спроба кожного учня. Легкість: % правильних; розрізнення: кореляція\n"
         "запитання з рештою тесту; 1-4, інше: % вибору; хибна: найчастіший хибний варіант.\n";
  if (analysis.empty()) out += "\n  (немає завершених спроб з відповідями)\n";
  for (const ProgramItems& p : analysis) {
    out += "\n" + p.program + "\n";
    if (p.test.attempts < kMeaningfulAttempts) out += "  " + FewAttemptsNote(p.test.attempts) + "\n";
    std::vector<std::vector<std::string>> rows = {{"Запис", "Задано", "Легкість", "Розрізн.", "1", "2", "3", "4",
                                                   "інше", "Хибна", "Позначки", "Запитання"}};
    for (const ItemStats& item : p.items) {
      std::vector<std::string> row = {item.key, std::to_string(item.asked), PercentText(item.facility),
                                      OptionalNumber(item.discrimination)};
      // The header has five columns for these slots, 1 to 4 and "інше". If kOptionSlots changes,
      // the header and the alignment list must change with it, or later cells shift and Table
      // drops the surplus.
      for (std::size_t slot = 0; slot < kOptionSlots; ++slot) row.push_back(PercentText(item.share(slot)));
      // A top_wrong of 0 means there is no wrong option to name, so the cell stays blank.
      row.push_back(item.top_wrong ? std::to_string(item.top_wrong) : "");
      row.push_back(FlagsText(item));
      row.push_back(QuestionFirstWords(item.id, 40));
      rows.push_back(std::move(row));
    }
    out += Table(rows, {false, true, true, true, true, true, true, true, true, true, false, false});
    out += "  Тест: " + TestLine(p.test) + "\n";
    // Names are taken by position, so the notions must come in the order of kNotionNames; the
    // limit of 3 keeps the index inside that array.
    for (std::size_t n = 0; n < p.notions.size() && n < 3; ++n) {
      out += "  " + std::string(kNotionNames[n]) + ": " + TestLine(p.notions[n].test) + "\n";
    }
  }
  return out;
}

std::string ItemsCsv(std::span<const ProgramItems> analysis) {
  // Numbers are written as they are: a negative discrimination is a number
  // for the spreadsheet, not a formula, so it gets no apostrophe.
  const auto line = [](const std::string& program, const std::string& item, const std::vector<std::string>& numbers,
                       const std::string& flags) {
    std::string l = CsvField(program) + "," + CsvField(item);
    // Numbers go in unquoted and so must hold no comma: under a locale with a decimal comma, 0.35
    // would split into two columns.
    for (const auto& n : numbers) l += "," + n;
    return l + "," + CsvField(flags) + "\r\n";
  };
  // The byte order mark must come first in the output; spreadsheets use it to recognise UTF-8.
  std::string out(kUtf8Bom);
  out += CsvLine({"program", "item", "asked", "facility", "discrimination", "option1", "option2", "option3", "option4",
                  "other", "flags"});
  for (const ProgramItems& p : analysis) {
    for (const ItemStats& item : p.items) {
      std::vector<std::string> numbers = {std::to_string(item.asked), PercentText(item.facility),
                                          OptionalNumber(item.discrimination)};
      for (std::size_t slot = 0; slot < kOptionSlots; ++slot) numbers.push_back(PercentText(item.share(slot)));
      out += line(p.program, item.key, numbers, FlagsCsv(item));
    }
    const auto test_row = [&](const std::string& item, const TestStats& t) {
      std::string flags = t.attempts < kMeaningfulAttempts ? "few_attempts" : "";
      if (!t.kr20) flags += flags.empty() ? "no_kr20" : " no_kr20";
      // A test row reuses the item header with other meanings: asked holds the attempts, facility
      // the mean, discrimination the SD, option1 the KR-20 and option2 the SEM. Three empty fields
      // fill option3, option4 and other, so that flags stay in the eleventh column.
      return line(p.program, item,
                  {std::to_string(t.attempts), PercentText(t.mean), PercentText(t.sd), OptionalNumber(t.kr20),
                   OptionalNumber(t.sem), "", "", ""},
                  flags);
    };
    out += test_row("TEST", p.test);
    // Unlike ItemsText, this takes each notion's own name and sets no limit on how many there are.
    for (const NotionStats& n : p.notions) out += test_row("TEST:" + n.name, n.test);
  }
  return out;
}

std::string PupilsCsv(const Report& report) {
  std::string out(kUtf8Bom);
  // These sixteen names must stay in step with the values listed for each row below; nothing
  // checks that they match.
  out += CsvLine({"program", "surname", "status", "time", "host", "school_year", "asked", "correct", "percent",
                  "mark", "didactics", "methodology", "technology", "ticket", "attempts", "interrupted"});
  for (const PupilRow& row : report.pupils) {
    const JournalRecord& r = *row.shown;
    // Values stay as recorded for further processing: an empty surname gets no placeholder, and
    // the time keeps its seconds and offset.
    out += CsvLine({r.program, r.surname, row.completed() ? "completed" : "interrupted", r.time, r.host,
                    r.school_year, Cell(r.asked), Cell(r.correct), Cell(r.percent), Cell(r.mark),
                    Cell(r.notions[0]), Cell(r.notions[1]), Cell(r.notions[2]), Cell(r.ticket),
                    std::to_string(row.attempts), std::to_string(row.interrupted)});
  }
  return out;
}

}  // namespace urok::report
