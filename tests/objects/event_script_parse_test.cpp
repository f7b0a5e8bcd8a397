// Reading event scripts: each kind of line becomes the action it names, with its options in any
// order and its texts with their escapes undone; comments and blank lines are skipped; every bad
// line is reported with its number, and a script with one has no actions to run.
#include "objects/event_script_parse.h"

#include <gtest/gtest.h>

#include <Qt>
#include <string>
#include <vector>

namespace korvel {
namespace {

// Reads a single line as a whole script and expects one action and no error. EXPECT is used
// because ASSERT can't stand in a function that returns a value. When nothing was read, a default
// action comes back instead of front() of an empty vector, so the caller's own checks go on and
// fail in turn.
ScriptAction onlyAction(const std::string& line) {
  ParsedScript parsed = parseEventScript(line, "s");
  EXPECT_EQ(parsed.errors, std::vector<std::string>{}) << line;
  EXPECT_EQ(parsed.actions.size(), 1u) << line;
  return parsed.actions.empty() ? ScriptAction{} : parsed.actions.front();
}

// Shift comes before control in the argument list, so a control stroke without shift has to be
// written out as false, true.
KeyStroke stroke(int key, const std::string& text, bool shift = false, bool control = false) {
  return KeyStroke{key, text, shift, control};
}

TEST(EventScriptParse, KeysByNameByCharacterAndAsText) {
  struct Case {
    std::string line;
    // The strokes expected, in order: one text in quotes gives a stroke for each character.
    std::vector<KeyStroke> keys;
  };
  // A character carries the shift it needs even when the line doesn't name it: A, + and { expect
  // shift, a doesn't. With ctrl the text becomes the control character, so ctrl+a gives \x01.
  // Shift+Tab changes the key to Backtab but keeps the tab as its text. Quotes turn a key's name
  // into plain text: "Tab" is T, a, b. In the type line, x\{F5}\\{ is read as x, the F5 key, one
  // backslash and a brace.
  const Case cases[] = {
      {"key Enter", {stroke(Qt::Key_Return, "\r")}},
      {"KEY esc", {stroke(Qt::Key_Escape, "\x1b")}},
      {"key shift+F2", {stroke(Qt::Key_F2, "", true)}},
      {"key ctrl+shift+F12", {stroke(Qt::Key_F12, "", true, true)}},
      {"key shift+Tab", {stroke(Qt::Key_Backtab, "\t", true)}},
      {"key PgDn", {stroke(Qt::Key_PageDown, "")}},
      {"key a", {stroke(Qt::Key_A, "a")}},
      {"key A", {stroke(Qt::Key_A, "A", true)}},
      {"key ctrl+a", {stroke(Qt::Key_A, "\x01", false, true)}},
      {"key shift+b", {stroke(Qt::Key_B, "B", true)}},
      {"key +", {stroke(Qt::Key_Plus, "+", true)}},
      {"key €", {stroke(0x20AC, "€")}},
      {"key \"#\"", {stroke(Qt::Key_NumberSign, "#", true)}},
      {"key \"Tab\"", {stroke(Qt::Key_T, "T", true), stroke(Qt::Key_A, "a"), stroke(Qt::Key_B, "b")}},
      {"type \"a1\"", {stroke(Qt::Key_A, "a"), stroke(Qt::Key_1, "1")}},
      {"type \"x\\{F5}\\\\{\"",
       {stroke(Qt::Key_X, "x"), stroke(Qt::Key_F5, ""), stroke(Qt::Key_Backslash, "\\"),
        stroke(Qt::Key_BraceLeft, "{", true)}},
      {"type \"say \\\"hi\\\"\"",
       {stroke(Qt::Key_S, "s"), stroke(Qt::Key_A, "a"), stroke(Qt::Key_Y, "y"), stroke(Qt::Key_Space, " "),
        stroke(Qt::Key_QuoteDbl, "\"", true), stroke(Qt::Key_H, "h"), stroke(Qt::Key_I, "i"),
        stroke(Qt::Key_QuoteDbl, "\"", true)}},
  };
  for (const Case& c : cases) {
    const ScriptAction action = onlyAction(c.line);
    // Both key and type lines end up as the kind key, so whatever runs the actions sees only a
    // list of strokes.
    EXPECT_EQ(action.kind, ScriptActionKind::key) << c.line;
    EXPECT_EQ(action.keys, c.keys) << c.line;
  }
}

TEST(EventScriptParse, MouseActionsTakeTheirOptionsInAnyOrder) {
  // The two coordinates come first and in fixed order; after them double, the button and the
  // window may stand in any order.
  ScriptAction a = onlyAction("click 10 -2 double right window 3");
  EXPECT_EQ(a.kind, ScriptActionKind::click);
  EXPECT_EQ(a.x, 10);
  EXPECT_EQ(a.y, -2);
  EXPECT_TRUE(a.twice);
  EXPECT_EQ(a.button, MouseButton::right);
  EXPECT_EQ(a.window, 3);
  a = onlyAction("click 1 2");
  EXPECT_FALSE(a.twice);
  EXPECT_EQ(a.button, MouseButton::left);
  // Without a window option the action holds kCurrentWindow, not a number from the script.
  EXPECT_EQ(a.window, kCurrentWindow);
  a = onlyAction("drag 1 2 3 4 window 0");
  EXPECT_EQ(a.kind, ScriptActionKind::drag);
  // The five numbers are compared as one list, so a start and an end that were swapped would show.
  EXPECT_EQ(std::vector<int32_t>({a.x, a.y, a.x2, a.y2, a.window}), std::vector<int32_t>({1, 2, 3, 4, 0}));
  a = onlyAction("move 7 8");
  EXPECT_EQ(a.kind, ScriptActionKind::move);
  EXPECT_EQ(a.x + a.y, 15);
}

TEST(EventScriptParse, ControlsMenusDialogsAndWindows) {
  // A control's name needs quotes only when it holds a space; ok below is read without them.
  ScriptAction a = onlyAction("click control \"Save as\"");
  EXPECT_EQ(a.kind, ScriptActionKind::clickControl);
  EXPECT_EQ(a.text, "Save as");
  a = onlyAction("click control ok");
  EXPECT_EQ(a.text, "ok");
  a = onlyAction("pick menu \"File/Save as\" window 2");
  EXPECT_EQ(a.kind, ScriptActionKind::pickMenu);
  // The path is split at the slash alone, so the space within "Save as" stays in its title.
  EXPECT_EQ(a.path, (std::vector<std::string>{"File", "Save as"}));
  EXPECT_EQ(a.window, 2);
  a = onlyAction("scroll control bar -5");
  EXPECT_EQ(a.kind, ScriptActionKind::scrollControl);
  EXPECT_EQ(a.text, "bar");
  EXPECT_EQ(a.number, -5);
  // Quotes decide how an answer is read: a bare 2 is the button's number and goes into number,
  // while "2" is a text and goes into text. hasText tells the two apart.
  a = onlyAction("answer dialog 2");
  EXPECT_EQ(a.kind, ScriptActionKind::answerDialog);
  EXPECT_FALSE(a.hasText);
  EXPECT_EQ(a.number, 2);
  a = onlyAction("answer dialog \"2\"");
  EXPECT_TRUE(a.hasText);
  EXPECT_EQ(a.text, "2");
  a = onlyAction("choose file \"/tmp/a b.txt\"");
  EXPECT_EQ(a.kind, ScriptActionKind::chooseFile);
  EXPECT_EQ(a.text, "/tmp/a b.txt");
  a = onlyAction("close window 1");
  EXPECT_EQ(a.kind, ScriptActionKind::closeWindow);
  EXPECT_EQ(a.window, 1);
  // The new width and height travel in x and y, so 300 and 200 here are a size and not a position.
  a = onlyAction("resize window 4 300 200");
  EXPECT_EQ(a.kind, ScriptActionKind::resizeWindow);
  EXPECT_EQ(std::vector<int32_t>({a.window, a.x, a.y}), std::vector<int32_t>({4, 300, 200}));
}

TEST(EventScriptParse, WaitsSnapshotsAndExpectations) {
  ScriptAction a = onlyAction("wait 250");
  EXPECT_EQ(a.kind, ScriptActionKind::wait);
  EXPECT_EQ(a.number, 250);
  // IDLE gives a kind of its own instead of a special number, and the word is accepted in
  // capitals.
  EXPECT_EQ(onlyAction("wait IDLE").kind, ScriptActionKind::waitIdle);
  // A name without an extension gets .png. One that already ends in it, in capitals or not, stays
  // as written, with its folder.
  a = onlyAction("snapshot after-ok window 1");
  EXPECT_EQ(a.kind, ScriptActionKind::snapshot);
  EXPECT_EQ(a.text, "after-ok.png");
  EXPECT_EQ(a.window, 1);
  EXPECT_EQ(onlyAction("snapshot shots/x.PNG").text, "shots/x.PNG");
  a = onlyAction("expect text \"Total: 3\" in window 0");
  EXPECT_EQ(a.kind, ScriptActionKind::expectText);
  EXPECT_EQ(a.text, "Total: 3");
  EXPECT_EQ(a.window, 0);
  EXPECT_EQ(onlyAction("expect text done").window, kCurrentWindow);
}

TEST(EventScriptParse, CommentsAndBlankLinesAreSkippedAndLinesKeepTheirNumbers) {
  const ParsedScript parsed = parseEventScript("# a form\n\n  key a   # the first key\r\nkey \"#\"\n", "s");
  ASSERT_EQ(parsed.errors, std::vector<std::string>{});
  // Fatal, because the checks below index both actions.
  ASSERT_EQ(parsed.actions.size(), 2u);
  EXPECT_EQ(parsed.actions[0].line, 3);
  EXPECT_EQ(parsed.actions[0].written, "key a");
  EXPECT_EQ(parsed.actions[1].line, 4);
  // A # within quotes is part of the text and starts no comment.
  EXPECT_EQ(parsed.actions[1].written, "key \"#\"");
}

TEST(EventScriptParse, EveryBadLineIsToldWithItsNumber) {
  // Seventeen bad lines, each wrong in its own way, and a good one last. The place of a line here
  // is the number in its message, so a new case belongs before the last line or shifts the numbers
  // after it.
  const std::string script =
      "clik 1 2\n"
      "key Foo\n"
      "key\n"
      "click 1\n"
      "click 1 two\n"
      "type \"abc\\{Nope}\"\n"
      "type \"open\n"
      "key a b\n"
      "answer dialog -1\n"
      "answer box 1\n"
      "close window 100\n"
      "resize window 1 0 10\n"
      "wait -5\n"
      "pick menu \"File//Open\"\n"
      "snapshot \"\"\n"
      "expect \"x\"\n"
      "choose file \"\"\n"
      "key Enter\n";
  // The second argument is the name put in front of each message, as in form.txt:1.
  const ParsedScript parsed = parseEventScript(script, "form.txt");
  // Comparing the whole list also catches a second message for the same line, or messages out of
  // order.
  EXPECT_EQ(parsed.errors, (std::vector<std::string>{
                               "form.txt:1: no action is called 'clik'",
                               "form.txt:2: no key is named 'Foo' (type \"Foo\" types it as text)",
                               "form.txt:3: missing the key",
                               "form.txt:4: missing Y",
                               "form.txt:5: Y must be a number, not 'two'",
                               "form.txt:6: no key is named \\{Nope}",
                               "form.txt:7: a text in quotes has no closing quote",
                               "form.txt:8: unexpected 'b' at the end",
                               "form.txt:9: button numbers count from 1 (0: closed without a button)",
                               "form.txt:10: expected 'dialog', not 'box'",
                               "form.txt:11: window numbers are 0 to 99, not 100",
                               "form.txt:12: the width must be at least 1",
                               "form.txt:13: the milliseconds must be at least 0",
                               "form.txt:14: the menu path \"File//Open\" has an empty title",
                               "form.txt:15: the snapshot's name is empty",
                               "form.txt:16: expected 'text', not 'x'",
                               "form.txt:17: the file's path is empty",
                           }));
  // Reading goes on after an error, so a list of actions that isn't empty doesn't mean the script
  // was free of errors; the errors have to be looked at first.
  EXPECT_EQ(parsed.actions.size(), 1u) << "the good line is read all the same";
}

}  // namespace
}  // namespace korvel
