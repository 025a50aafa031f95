// What the journal asks of the operating system beyond journal_file.h: the
// local time's offset, random bytes, and the calls on an open file that the
// spool's move makes. system_posix.cpp and system_win.cpp give them, and with
// them HostName() (record.h) and DefaultSpool() (journal.h).
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

namespace urok::journal::system {

// Reads up to `size` bytes at `offset` without moving the file's position;
// the count read, 0 at the end, -1 on an error (errno set).
long long ReadAt(int fd, char* buffer, std::size_t size, long long offset);

// Takes the spool's exclusive lock, retrying a short while: two programs of
// one machine rarely overlap, and never for long.
bool LockSpool(int fd);

// Empties the file and syncs it to the disk; false with errno set.
bool Empty(int fd);

// Closes a descriptor from journal_file.h.
void Close(int fd);

// A journal of the teacher's own made before (perhaps under a narrow umask)
// is opened up to everyone who may write to its folder.
void OpenUpShared(int fd, const std::string& folder);

// Fills `size` bytes from the system's random source; false when there is none.
bool RandomBytes(unsigned char* bytes, std::size_t size);

// The local time's offset from UTC at `when`, in seconds (east positive), and
// the broken-down local time.
bool LocalTime(std::time_t when, std::tm& local, long& offset_seconds);

}  // namespace urok::journal::system
