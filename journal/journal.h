// The results journal of a program run: records go into the teacher's file
// (UROK_RESULTS); when that cannot be written they wait in a spool file on
// this machine and move into the journal with the next record that reaches it.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "journal/journal_file.h"
#include "journal/record.h"

namespace urok::journal {

class Journal {
 public:
  // `path` is the teacher's journal, `spool_path` the local spool file. The
  // spool's folders are trusted only when every one of them from
  // `spool_root` down belongs to the user and nobody else may write to it
  // (empty: the spool's own folder alone is checked). Nothing is opened or
  // created until the first record is written.
  Journal(std::string path, std::string spool_path, std::chrono::milliseconds lock_wait = kLockWait,
          std::string spool_root = {});

  // Appends the record after whatever the spool holds, under the journal's
  // lock, in one pass; the spool is emptied only once its lines are safely in
  // the journal. When the journal cannot be written (folder unreachable,
  // permission denied, disk full, lock not granted in time, a link or a file
  // of an untrusted owner in its place) the record is added to the spool
  // instead. A record without an id is given one. Never throws and never
  // writes to the screen.
  void Write(const Record& record);

  // What went wrong, for standard error once the screen is restored; empty
  // when every record reached the journal.
  std::string Report() const;

  const std::string& path() const { return path_; }
  const std::string& spool_path() const { return spool_path_; }

 private:
  bool MoveSpoolAndAppend(const std::string& line, std::string& error);
  bool Spool(const std::string& line, std::string& error);

  std::string path_;
  std::string spool_path_;
  std::string spool_root_;
  std::chrono::milliseconds lock_wait_;
  // The first failure of each kind, and how many records it concerned.
  std::string journal_error_;
  std::string spool_error_;
  std::string spool_clear_error_;
  std::string spool_refused_;
  int spooled_ = 0;
  std::string lost_lines_;
};

// Where the spool goes: `path` is $XDG_STATE_HOME/urok/results-spool.csv, by
// default under ~/.local/state; `root` is the state folder or the home
// folder, from which every folder down to the spool must be the user's own.
// Both empty when there is no home folder to put it in.
struct SpoolPlace {
  std::string root;
  std::string path;
};
SpoolPlace DefaultSpool();
std::string DefaultSpoolPath();

// The journal UROK_RESULTS names, or nothing when it is unset or empty.
std::unique_ptr<Journal> OpenJournal(const std::string& results_path);

// Makes an empty journal (its BOM and header) that every account that may put
// files in its folder may append to, for a teacher who sets up the folder
// beforehand. A journal that is already there is left as it is and counts as
// done; any other file in its place is refused.
AppendResult InitJournal(const std::string& path);

}  // namespace urok::journal
