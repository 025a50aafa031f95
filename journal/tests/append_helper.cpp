// Test helper: one writer of the concurrency test. Waits until its start
// descriptor reaches end of file (the test releases all writers at once), then
// writes COUNT records to the journal, each naming the writer and its number.
//   append_helper JOURNAL SPOOL WRITER COUNT START_FD
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "journal/journal.h"

int main(int argc, char** argv) {
  if (argc != 6) return 64;
  const std::string writer = argv[3];
  const int count = std::atoi(argv[4]);
  const int start_fd = std::atoi(argv[5]);
  char byte;
  while (::read(start_fd, &byte, 1) > 0) {
  }
  // Each writer here writes back to back, so one of them may keep losing the
  // race for the lock for longer than a pupil's run would wait; this test is
  // about whole lines, so it waits as long as it takes.
  urok::journal::Journal journal(argv[1], argv[2], std::chrono::minutes(5));
  for (int i = 0; i < count; ++i) {
    urok::journal::Record r;
    r.time = urok::journal::LocalTimestamp(std::time(nullptr));
    r.host = "writer-" + writer;
    r.program = "infotest_a";
    r.school_year = "2004-2005";
    r.surname = "Петренко, \"" + writer + "\"";
    r.status = "completed";
    r.asked = std::to_string(i);
    // A long field, so that a line written in pieces would show.
    for (int q = 1; q <= 36; ++q) r.answers += (q > 1 ? ";B" : "B") + std::to_string(q + 10) + ":2:1";
    journal.Write(r);
  }
  const std::string report = journal.Report();
  return report.empty() ? 0 : 1;
}
