// The question texts behind the record ids of the journal's answers field,
// taken from the edition data the test programs are built with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "testrunner/records.h"

namespace urok::report {

// The informatics record behind an id (B01..B36 and the variants); nullptr
// for other ids.
const QuestionRecord* InformaticsRecord(std::string_view record_id);

// The whole question text of a record id (B01..B36, the variants B16-d,
// B18-d and B11-2002 .. B26-2002, P01..P21), in UTF-8 with the runs of blanks
// the screen layout needs made single. Nothing for an unknown id.
std::optional<std::string> QuestionText(std::string_view record_id);

// The first words of the question, at most `max_chars` characters; the id
// itself for an unknown id.
std::string QuestionFirstWords(std::string_view record_id, std::size_t max_chars = 48);

}  // namespace urok::report
