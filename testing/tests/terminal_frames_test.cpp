// A whole test run through the terminal display's encoder into a model
// terminal: every screen the runner presents, keys typed one at a time as a
// pupil types them. After each frame the model must look like the screen, and
// the change from one question to the next must stay small.
#include <gtest/gtest.h>

#include <cstddef>
#include <iostream>
#include <string>
#include <vector>

#include "editions/editions.h"
#include "devices/terminal/terminal_charset.h"
#include "devices/terminal/terminal_output.h"
#include "testing/vt_model.h"
#include "testing/recorded_run.h"

namespace urok::testing {
namespace {

const Charset& Utf8Charset() {
  static const Charset charset("UTF-8");
  return charset;
}

// The first cell, if any, where the model does not look like the image: the
// characters everywhere; foreground and blink where a character shows them;
// the background everywhere (none without colour). Terminals may draw the
// cursor in its cell's foreground: a blank under the cursor has the image's
// foreground or, erased, the terminal's own, never one of an earlier screen.
std::string FirstVisibleDifference(const VtModel& terminal, const ScreenImage& image, bool color) {
  for (int y = 0; y < ScreenImage::kRows; ++y) {
    for (int x = 0; x < ScreenImage::kColumns; ++x) {
      const Cell cell = image.at(x, y);
      const VtModel::Cell want{cp866::ScreenCodePoint(cell.ch), color ? AnsiForeground(cell.attr & 0x0F) : -1,
                               color ? AnsiBackground(cell.attr >> 4) : -1, (cell.attr & 0x80) != 0};
      VtModel::Cell got = terminal.at(x, y);
      const bool cursor = x == image.cursor_x && y == image.cursor_y;
      if (want.ch == U' ' && (!cursor || got.fg == -1)) got.fg = want.fg, got.blink = want.blink;
      if (got == want) continue;
      return "cell " + std::to_string(x + 1) + "," + std::to_string(y + 1) + ": char " +
             std::to_string(got.ch) + " fg " + std::to_string(got.fg) + " bg " + std::to_string(got.bg) +
             " blink " + std::to_string(got.blink) + ", wanted char " + std::to_string(want.ch) + " fg " +
             std::to_string(want.fg) + " bg " + std::to_string(want.bg) + " blink " +
             std::to_string(want.blink);
    }
  }
  if (terminal.cursor_x() != image.cursor_x || terminal.cursor_y() != image.cursor_y) return "cursor";
  if (terminal.pending_wrap()) return "pending wrap";
  return "";
}

TEST(TerminalFrames, QuestionChangesAreSmallAndLookExactlyLikeTheScreen) {
  const auto run = RecordRun(editions::EditionOf("infotest_a"));
  ASSERT_EQ(run->exit_code, 0);
  const auto& frames = run->frames();
  const OutputOptions variants[] = {
      {.color = true, .repeat = false}, {.color = true, .repeat = true}, {.color = false, .repeat = false}};
  for (const OutputOptions& options : variants) {
    const std::string name = std::string(options.color ? "colour" : "NO_COLOR") + (options.repeat ? ", REP" : "");
    ScreenEncoder encoder(Utf8Charset(), options);
    VtModel terminal(80, 25);
    // bytes[k]: the bytes sent for frames[k].
    std::vector<std::size_t> bytes;
    std::string first_difference;
    for (std::size_t k = 0; k < frames.size(); ++k) {
      const std::string out = encoder.Frame(frames[k]);
      bytes.push_back(out.size());
      terminal.Feed(out);
      ASSERT_EQ(terminal.error(), "") << name << ", frame " << k;
      const std::string difference = FirstVisibleDifference(terminal, frames[k], options.color);
      if (first_difference.empty() && !difference.empty()) {
        first_difference = "frame " + std::to_string(k) + ", " + difference;
      }
    }
    EXPECT_EQ(first_difference, "") << name;
    // What goes out from the screen of question n (its answer typed) to the
    // screen of question n + 1.
    const auto change = [&](int n) {
      const auto [first, end] = run->QuestionChange(n);
      std::size_t sum = 0;
      for (std::size_t k = first; k < end; ++k) sum += bytes[k];
      return sum;
    };
    // The first change also turns the title page's text colour, which every
    // blank of the frame was cleared in, into the question screen's: nothing
    // of that shows, so it costs no more than any later change.
    EXPECT_LE(change(1), 500u) << name;
    std::cout << name << ": question 1 to 2: " << change(1) << " bytes, 2 to 3: " << change(2) << " bytes\n";
  }
}

}  // namespace
}  // namespace urok::testing
