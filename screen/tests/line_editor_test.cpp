/*
 * Feeds key codes to a LineEditor one at a time, then checks the line it holds and the Step that
 * Apply returns. Where a test needs a previous line, it keeps one editor over several Begin calls,
 * as the copy keys take their text from the line entered before.
 */
#include "screen/line_editor.h"

#include <gtest/gtest.h>

#include "screen/keys.h"

namespace urok {
namespace {

// Stops at the first key that finishes the line, so keys listed after an Enter would not be
// applied. A list without Enter leaves the line unfinished.
std::string Type(LineEditor& editor, const std::vector<int>& keys) {
  editor.Begin();
  for (const int k : keys) {
    if (editor.Apply(k).done) break;
  }
  return editor.line();
}

TEST(LineEditor, EditingKeys) {
  struct Case {
    std::vector<int> keys;
    std::string line;
  } cases[] = {
      {{'A', 'b', 'c', key::kBackspace, 'd'}, "Abd"},
      {{'A', 'b', key::kCtrlS, key::kCtrlS, key::kCtrlS, 'x'}, "x"},
      {{'A', 'b', key::kEsc, 'c'}, "c"},
      {{'A', 'b', key::kCtrlA, 'c'}, "c"},
      {{'a', key::kCtrlZ, key::kExtended, 0x02, 0x1F, 'b'}, "ab"},
  };
  for (const auto& c : cases) {
    LineEditor editor;
    EXPECT_EQ(Type(editor, c.keys), c.line);
  }
}

TEST(LineEditor, CopiesFromThePreviousLine) {
  LineEditor editor;
  Type(editor, {'h', 'e', 'l', 'l', 'o', key::kEnter});
  EXPECT_EQ(Type(editor, {key::kCtrlD, key::kCtrlD}), "he");
  Type(editor, {'h', 'e', 'l', 'l', 'o', key::kEnter});
  EXPECT_EQ(Type(editor, {'H', key::kCtrlF}), "Hello");
  // Six characters already reach past the five of the previous line, so neither copy key adds
  // anything.
  EXPECT_EQ(Type(editor, {'a', 'b', 'c', 'd', 'e', 'f', key::kCtrlF, key::kCtrlD}), "abcdef");
}

TEST(LineEditor, HoldsAtMost126Characters) {
  LineEditor editor;
  editor.Begin();
  for (int i = 0; i < 200; ++i) editor.Apply('x');
  EXPECT_EQ(editor.line().size(), 126u);
  EXPECT_TRUE(editor.Apply('y').insert.empty());
  editor.Apply(key::kBackspace);
  EXPECT_EQ(editor.Apply('z').insert, "z");
  EXPECT_EQ(editor.line().back(), 'z');
  editor.Apply(key::kEnter);
  editor.Begin();
  editor.Apply('q');
  // The previous line holds 126 characters and 'q' stands in for its first, which leaves 125 to
  // copy.
  EXPECT_EQ(editor.Apply(key::kCtrlF).insert.size(), 125u);
}

TEST(LineEditor, EraseReportsHowMuchToErase) {
  LineEditor editor;
  editor.Begin();
  EXPECT_EQ(editor.Apply(key::kBackspace).erase, 0u);
  editor.Apply('a');
  editor.Apply('b');
  EXPECT_EQ(editor.Apply(key::kEsc).erase, 2u);
}

}  // namespace
}  // namespace urok
