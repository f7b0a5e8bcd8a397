// Keys by name: a recorded key press written as a script names it reads back as the same press,
// texts type their characters with line ends as Enter and \{NAME} as named keys, and the names a
// script cannot write are left out of a recording rather than written wrongly.
#include "toolkit/key_names.h"

#include <gtest/gtest.h>

#include <Qt>
#include <optional>
#include <string>
#include <vector>

namespace korvel {
namespace {

// What a script line `key ARGUMENT` reads as: a bare name, or a quoted text's one character.
std::optional<KeyStroke> readBack(const std::string& argument) {
  if (argument.front() != '"') return keyStrokeNamed(argument);
  std::string text = argument.substr(1, argument.size() - 2);
  if (text.size() == 2 && text[0] == '\\') text = text.substr(1);
  std::vector<KeyStroke> strokes = keyStrokesOfText(text, false).strokes;
  return strokes.size() == 1 ? std::optional<KeyStroke>(strokes.front()) : std::nullopt;
}

TEST(ScriptKeyNames, RecordedPressesReadBackAsTheSamePress) {
  const KeyStroke presses[] = {
      {Qt::Key_Return, "\r", false, false},    {Qt::Key_Escape, "\x1b", false, false},
      {Qt::Key_F1, "", true, false},           {Qt::Key_F10, "", false, true},
      {Qt::Key_F12, "", true, true},           {Qt::Key_Backtab, "\t", true, false},
      {Qt::Key_Delete, "", false, false},      {Qt::Key_Home, "", false, true},
      {Qt::Key_A, "a", false, false},          {Qt::Key_A, "A", true, false},
      {Qt::Key_Q, "\x11", false, true},        {Qt::Key_QuoteDbl, "\"", true, false},
      {Qt::Key_Backslash, "\\", false, false}, {0x20AC, "€", false, false},
      {Qt::Key_5, "5", false, true},
  };
  for (const KeyStroke& press : presses) {
    const std::optional<std::string> name = scriptNameOfKey(press.key, press.shift, press.control, press.text);
    ASSERT_TRUE(name) << press.key;
    EXPECT_EQ(readBack(*name), press) << *name;
  }
}

TEST(ScriptKeyNames, PressesAScriptCannotNameAreNotRecorded) {
  EXPECT_FALSE(scriptNameOfKey(Qt::Key_Shift, true, false, ""));
  EXPECT_FALSE(scriptNameOfKey(Qt::Key_unknown, false, false, ""));
  EXPECT_FALSE(scriptNameOfKey(Qt::Key_NumberSign, true, true, "#")) << "ctrl+# would start a comment";
  EXPECT_EQ(scriptNameOfKey(Qt::Key_Space, false, false, " "), "Space");
}

TEST(ScriptKeyNames, TextsTypeOneKeyACharacter) {
  const KeyText typed = keyStrokesOfText("a\r\nb\rc\nd\te", false);
  std::vector<int> keys;
  for (const KeyStroke& s : typed.strokes) keys.push_back(s.key);
  EXPECT_EQ(keys, (std::vector<int>{Qt::Key_A, Qt::Key_Return, Qt::Key_B, Qt::Key_Return, Qt::Key_C, Qt::Key_Return,
                                    Qt::Key_D, Qt::Key_Tab, Qt::Key_E}));
  EXPECT_EQ(keyStrokesOfText("\\{F1}", false).strokes.size(), 5u) << "without escapes a backslash is a key";
  const KeyText escaped = keyStrokesOfText("\\{shift+F3}\\\\\\x", true);
  ASSERT_EQ(escaped.error, "");
  ASSERT_EQ(escaped.strokes.size(), 4u);
  EXPECT_EQ(escaped.strokes[0], (KeyStroke{Qt::Key_F3, "", true, false}));
  EXPECT_EQ(escaped.strokes[1].text, "\\");
  EXPECT_EQ(escaped.strokes[2].text, "\\");
  EXPECT_EQ(escaped.strokes[3].text, "x");
  EXPECT_EQ(keyStrokesOfText("ab\\{F13}", true).error, "no key is named \\{F13}");
  EXPECT_EQ(keyStrokesOfText("\\{F1", true).error, "no key is named \\{F1");
}

}  // namespace
}  // namespace korvel
