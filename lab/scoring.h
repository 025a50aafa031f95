// How a lab sitting scores an attempt: from the words a pupil typed, one per
// question in the program's ask order, the journal record the program itself
// would write, with the same tables and grade bands. The server trusts no
// score that a page or a client claims; this is the only count it keeps.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "journal/record.h"

namespace urok::lab {

// The test programs a sitting can give, in the suite's order.
std::vector<std::string_view> TestPrograms();

// How many questions the test `program` asks; 0 when it is no test program.
int QuestionCount(std::string_view program);

// The record of an attempt at `program` that took `words` (UTF-8, the first
// for the first question; at most QuestionCount of them), completed or
// interrupted. Fills program, school year, status, asked, correct, percent,
// mark, the notions' percentages and answers; time, host, surname and
// record id are the caller's. Nothing for a program that is no test or for
// more words than it has questions.
std::optional<journal::Record> ScoreAttempt(std::string_view program, std::span<const std::string> words,
                                            bool completed);

}  // namespace urok::lab
