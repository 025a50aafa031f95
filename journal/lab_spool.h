// The answers a program could not send to a lab sitting, kept on this machine
// until the next run of a program with the same UROK_RESULTS URL sends them:
// one JSON line per attempt in a file of the user's own, beside the journal's
// spool (opened the same way: no link followed, the user's own folders only).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "journal/journal.h"

namespace urok::journal {

struct SpooledAnswer {
  int question = 0;  // 1 for the first asked
  std::string word;  // UTF-8, as the question screen read it

  bool operator==(const SpooledAnswer&) const = default;
};

// An attempt with its answers not yet acknowledged. The attempt and its key,
// or the teacher's pending request and its key, are kept when the sitting gave
// them, so that the resend goes to the same attempt.
struct SpooledAttempt {
  std::string url;  // the sitting (UROK_RESULTS)
  std::string program;
  std::string school_year;
  std::string surname;
  std::string host;
  std::string attempt;
  std::string key;
  std::string request;
  std::string request_key;
  std::vector<SpooledAnswer> answers;

  bool operator==(const SpooledAttempt&) const = default;
};

// One line of the spool, and back (false for a line that is not one).
std::string SpoolLine(const SpooledAttempt& attempt);
bool ParseSpoolLine(const std::string& line, SpooledAttempt& attempt);

// lab-spool.jsonl in the journal spool's folder; empty without a home folder.
std::string LabSpoolPath(const SpoolPlace& place);

class LabSpool {
 public:
  // `root`: from it down to the file every folder must be the user's own
  // (see MakePrivateFolders).
  LabSpool(std::string path, std::string root);

  // Takes the attempts kept for `url` out of the spool, leaving the others
  // there. A missing spool is an empty one; a spool that is not the user's own
  // is left alone, with `error` saying why.
  std::vector<SpooledAttempt> Take(const std::string& url, std::string& error);

  // Adds `attempts` to the spool, creating it (0600) and its folders (0700).
  bool Keep(std::span<const SpooledAttempt> attempts, std::string& error);

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string root_;
};

}  // namespace urok::journal
