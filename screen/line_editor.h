// The line editor behind every keyboard read: it collects one typed line from
// key codes and says what the screen must echo. Pure logic, no screen.
#pragma once

#include <string>

namespace urok {

class LineEditor {
 public:
  static constexpr std::size_t kMaxLength = 126;

  struct Step {
    std::string insert;  // characters to echo at the cursor
    std::size_t erase = 0;  // characters to erase before the cursor
    bool done = false;   // Enter: the line is complete
  };

  // Starts a new, empty line. The line entered last stays as the previous line.
  void Begin() { line_.clear(); }
  // Applies one key code and returns the echo it needs.
  Step Apply(int key);
  const std::string& line() const { return line_; }
  // The line holds all the characters it can: a printable key (0x20..0xFF)
  // now changes neither the line nor the echo.
  bool full() const { return line_.size() >= kMaxLength; }
  const std::string& previous() const { return previous_; }

 private:
  std::string Take(std::size_t count);  // copies from the previous line

  std::string line_;
  std::string previous_;
};

}  // namespace urok
