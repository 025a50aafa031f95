// Journal lines for the tests, written as the test programs write them.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "journal/record.h"
#include "report/csv.h"
#include "report/journal.h"

namespace urok::report::testing_journal {

// The journal's own header: the report reads what the programs write.
inline const std::string kHeader(journal::kHeader);

// One record of an informatics test: `answers` like "B10:2:1;B20:3:0"; asked
// and correct follow from it unless given.
struct Attempt {
  std::string time = "2026-12-16T10:00:00+02:00";
  std::string host = "lab-01";
  std::string program = "infotest_a";
  std::string surname = "Шевченко";
  std::string status = "completed";
  std::string answers = "B10:2:1;B20:3:0";
  int asked = -1;
  int mark = -1;
};

inline std::string Line(const Attempt& r) {
  int count = 0, right = 0;
  if (!r.answers.empty()) {
    std::stringstream ss(r.answers);
    std::string item;
    while (std::getline(ss, item, ';')) {
      ++count;
      if (item.ends_with(":1")) ++right;
    }
  }
  const int asked = r.asked >= 0 ? r.asked : count;
  char percent[16] = "";
  if (asked > 0) std::snprintf(percent, sizeof percent, "%.2f", 100.0 * right / asked);
  const std::string mark = r.mark >= 0 ? std::to_string(r.mark) : (asked > 0 && r.program != "pedtest" ? "5" : "");
  journal::Record record;
  record.time = r.time;
  record.host = r.host;
  record.program = r.program;
  record.school_year = "2004-2005";
  record.surname = r.surname;
  record.status = r.status;
  record.asked = std::to_string(asked);
  record.correct = std::to_string(right);
  record.percent = percent;
  record.mark = mark;
  record.answers = r.answers;
  return journal::FormatLine(record);
}

inline std::string Journal(const std::vector<Attempt>& runs) {
  std::string text = std::string(kUtf8Bom) + kHeader + "\r\n";
  for (const Attempt& r : runs) text += Line(r);
  return text;
}

inline std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(UROK_REPORT_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The records of a journal made of `runs`, numbered in file order.
inline std::vector<JournalRecord> Records(const std::vector<Attempt>& runs) {
  auto records = ReadJournal(Journal(runs), "j").records;
  EXPECT_EQ(records.size(), runs.size());
  for (std::size_t i = 0; i < records.size(); ++i) records[i].order = i;
  return records;
}

}  // namespace urok::report::testing_journal
