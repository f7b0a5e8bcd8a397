// Event scripts driving bound programs without a display, one case a kind of action: each script
// runs event_script/form.kbs (a window with an edit field, two buttons, a scroll bar and a menu,
// which logs the events it gets in event mode) or event_script/keys.kbs (which logs the codes
// of the keys built-in 120 gets), and the case compares the events in the debug log, in order,
// and standard error with what a person doing the same would have caused, and the exit status.
// In the texts ${DIR} stands for the directory the program runs in.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "scripted_program.h"

namespace korvel::test {
namespace {

using Lines = std::vector<std::string>;

// One row of the table below. The rows fill it by position, so a new field belongs at the end with
// a default, as the last three have; put in the middle it would shift the values of every row.
struct ScriptCase {
  std::string name;
  std::string program;  // form or keys
  std::string script;
  // Compared whole and in order with the debug log, so a missing, extra or misplaced event fails
  // the case. Coordinates follow the window number: "SINGLE 1 10 60" is a click at 10 60 in window
  // 1.
  Lines debug;
  Lines errors;
  // The rows use 1 where the script or the settings are refused before the program logs anything,
  // and 65 where an action or a key fails once the program has been started. With 65 the debug
  // lines still hold what happened before the failing action.
  int exit = 0;
  ScriptedProgram::Settings settings = {};
  // Raw bytes, not script lines. A plain byte is a key of that code, \{F2} names a key, a doubled
  // backslash is one backslash, and a carriage return with its line feed counts as a single Enter.
  // So "\\x\r\n", as the program reads it, gives 92, 120 and 13. The euro sign is the single byte
  // 0x80 here, whereas a script spells it in UTF-8 as three bytes; both arrive as key 128.
  std::string input = {};  // standard input
};

const ScriptedProgram::Settings kStdinKeys{{"KORVEL_KEYS", "stdin"}};
// Standard error gets this when the program waits for a key and none is left. Scripts whose last
// key taken is Esc do not have it, because the program ends itself on key 27.
const std::string kNobodyAtTheKeys = "key wait \"Korvel BASIC Amber Edition\" -> quit";

// The window's menu bar takes the top of its client area, which the program is told of; clicking
// the empty corner then gives the client area the keyboard.
const Lines kFormStart{"SIZE 1 0 0"};
// Ends in a newline so that a script can follow it directly. Without this click first, keys meant
// for the client area would not reach the program as KEYPRESS events.
const std::string kFocusClient = "click 250 170 window 1\n";
// One click makes three events, the pointer's move coming first. A second click on the same spot
// has no move, as the double-click case shows.
const Lines kClientFocused{"MOUSE MOVE 1 250 170", "SINGLE 1 250 170", "MOUSE UP 1 250 170"};
// When the script has ended, the next wait for an event asks to quit, as the person closing the
// application does; the form allows it.
const Lines kFormQuits{"QUIT -1 0 0"};
// Belongs with kFormQuits: a case that expects the QUIT event expects this line too. Cases that
// fail part way, and the one that quits from the menu, expect neither.
const std::string kQuitLine = "event wait \"Form\" -> quit";

// Strings the parts together in the order given, so a case can put its own events between the
// shared opening and the shared end. The parts are copied, which leaves the shared constants as
// they were.
Lines joined(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The table uses the constants above, which are set up at run time in the order they are written,
// so it has to stay below them. Each name becomes part of a test name and must be unique and made
// of letters, digits and underscores. Some rows pin arithmetic: the drag from 5 150 to 45 170
// arrives as four moves of 10 across and 5 down, and scrolling to 500 is reported as 99.
const ScriptCase kCases[] = {
    {"named_keys_without_translation",
     "keys",
     "key a\nkey A\nkey Enter\nkey Tab\nkey shift+Tab\nkey F2\nkey shift+F2\nkey ctrl+F5\nkey Up\nkey PgDn\n"
     "key Home\nkey Insert\nkey Delete\nkey Backspace\nkey ctrl+c\n"
     "# F1 is the help key: it types nothing\nkey F1\nkey F12\nkey Esc\n",
     {"key 97", "key 65", "key 13", "key 9", "key 9", "key 332", "key 332", "key 335", "key 301", "key 306", "key 307",
      "key 312", "key 127", "key 8", "key 3", "key 342", "key 27"},
     {}},
    {"named_keys_with_pc_translation",
     "keys",
     "key p\nkey Tab\nkey shift+Tab\nkey F1\nkey shift+F1\nkey F10\nkey shift+F10\nkey F11\nkey shift+F12\n"
     "key PgUp\nkey Left\nkey Insert\nkey Delete\nkey a\nkey p\nkey F2\nkey Esc\n",
     {"key 112", "pc codes on", "key 9", "key 15", "key 59", "key 84", "key 68", "key 93", "key 133", "key 136",
      "key 73", "key 75", "key 82", "key 83", "key 97", "key 112", "pc codes off", "key 332", "key 27"},
     {}},
    {"type_with_the_euro_sign",
     "keys",
     "type \"B\xE2\x82\xAC z\"\nkey Esc\n",
     {"key 66", "key 128", "key 32", "key 122", "key 27"},
     {}},
    {"the_end_of_the_script_ends_a_key_wait", "keys", "key x\n", {"key 120"}, {kNobodyAtTheKeys}},
    {"actions_the_program_did_not_wait_for",
     "keys",
     "key Esc\nkey a\nkey b\n",
     {"key 27"},
     {"events.txt:2: key a: not done, the program ended first (2 actions left)"}},
    {"keys_in_event_mode_with_shift_and_control",
     "form",
     kFocusClient + "key shift+F2\nkey ctrl+a\nkey A\nkey Esc\n",
     joined({kFormStart,
             kClientFocused,
             {"KEYPRESS 1 332 1", "KEYPRESS 1 1 2", "KEYPRESS 1 65 1", "KEYPRESS 1 27 0"},
             kFormQuits}),
     {kQuitLine}},
    {"typed_into_an_edit_field",
     "form",
     "click control \"name\"\ntype \"Ann\xE2\x82\xAC\"\nkey Enter\n",
     joined({kFormStart, {"CONTROL SELECT 1 0 101", "CONTROL DESELECTED 1 13 101", "text: Ann\x80"}, kFormQuits}),
     {kQuitLine}},
    {"clicks_double_and_right",
     "form",
     "click 10 60 window 1\nclick 10 60 double window 1\nclick 12 62 right\n",
     joined({kFormStart,
             {"MOUSE MOVE 1 10 60", "SINGLE 1 10 60", "MOUSE UP 1 10 60", "SINGLE 1 10 60", "MOUSE UP 1 10 60",
              "DOUBLE 1 10 60", "MOUSE UP 1 10 60", "MOUSE MOVE 1 12 62", "SINGLE RIGHT 1 12 62",
              "MOUSE UP RIGHT 1 12 62"},
             kFormQuits}),
     {kQuitLine}},
    {"drag_and_move",
     "form",
     "move 30 40 window 1\ndrag 5 150 45 170\n",
     joined({kFormStart,
             {"MOUSE MOVE 1 30 40", "MOUSE MOVE 1 5 150", "SINGLE 1 5 150", "MOUSE MOVE 1 15 155",
              "MOUSE MOVE 1 25 160", "MOUSE MOVE 1 35 165", "MOUSE MOVE 1 45 170", "MOUSE UP 1 45 170"},
             kFormQuits}),
     {kQuitLine}},
    {"controls_by_name_and_by_label_with_dialog_answers",
     "form",
     "answer dialog \"Yes\"\nclick control ok\nanswer dialog 0\nclick control OK\nclick control Cancel\n"
     "# without an answer the default button\nclick control OK\n",
     joined({kFormStart,
             {"CONTROL SELECT 1 0 102", "dialog 1", "CONTROL DESELECTED 1 65535 102", "CONTROL SELECT 1 0 102",
              "dialog 0", "CONTROL DESELECTED 1 65535 102", "CONTROL SELECT 1 0 103", "CONTROL DESELECTED 1 65535 103",
              "CONTROL SELECT 1 0 102", "dialog 2", "CONTROL DESELECTED 1 65535 102"},
             kFormQuits}),
     {"dialog \"Sure?\": Really? -> Yes", "dialog \"Sure?\": Really? -> closed", "dialog \"Sure?\": Really? -> No",
      kQuitLine}},
    {"an_answer_the_dialog_cannot_take",
     "form",
     "answer dialog \"Maybe\"\nclick control ok\n",
     joined({kFormStart, {"CONTROL SELECT 1 0 102"}}),
     {"events.txt:1: the dialog \"Sure?\" has no button \"Maybe\""},
     65},
    {"menu_picks_and_a_file_chosen",
     "form",
     "pick menu \"File/Open\"\nchoose file \"${DIR}/events.txt\"\npick menu File/Open window 1\npick menu "
     "\"File/Quit\"\n",
     joined({kFormStart,
             {"MENU 1 0 10002", "file 0 ", "MENU 1 0 10002", "file 1 ${DIR}/events.txt", "MENU 1 0 10003", "quit"}}),
     {"open dialog \"Load\": *.* \"\" -> cancelled", "open dialog \"Load\": *.* \"\" -> \"${DIR}/events.txt\""}},
    {"a_menu_item_that_is_not_there",
     "form",
     "pick menu \"File/Print\"\n",
     kFormStart,
     {"events.txt:1: pick menu \"File/Print\": the menu has no item \"File/Print\""},
     65},
    // The thumb stops at the bar's end, as it does for a person.
    {"scroll_bar_dragged",
     "form",
     "scroll control bar 40\nscroll control \"bar\" 500\n",
     joined({kFormStart,
             {"VSCROLL 1 40 104", "END VSCROLL 1 40 104", "VSCROLL 1 99 104", "END VSCROLL 1 99 104"},
             kFormQuits}),
     {kQuitLine}},
    {"window_resized_and_closed",
     "form",
     "resize window 1 400 250\nwait idle\nclose window 1\n",
     joined({kFormStart, {"SIZE 1 0 0", "HIDE 1 0 0"}, kFormQuits}),
     {kQuitLine}},
    {"expected_text_found",
     "form",
     kFocusClient + "expect text \"Name:\" in window 1\nkey x\nexpect text \"key 120\" in window 1\nexpect text me\n",
     joined({kFormStart, kClientFocused, {"KEYPRESS 1 120 0"}, kFormQuits}),
     {kQuitLine}},
    {"expected_text_missing",
     "form",
     "expect text \"Hello\" in window 1\n",
     kFormStart,
     {"events.txt:1: expect text \"Hello\" in window 1: window 1 does not show the text; its text cells hold row 1 "
      "\"Name:\""},
     65},
    {"a_control_that_is_not_there",
     "form",
     "click control Help\n",
     kFormStart,
     {"events.txt:1: click control Help: no control is named or labelled \"Help\""},
     65},
    {"a_click_outside_the_window",
     "form",
     "click 320 10 window 1\n",
     kFormStart,
     {"events.txt:1: click 320 10 window 1: 320 10 is outside the window's client area of 320 by 181 pixels"},
     65},
    {"a_window_that_is_not_open",
     "form",
     "close window 7\n",
     kFormStart,
     {"events.txt:1: close window 7: window 7 is not open"},
     65},
    {"a_wait_with_a_time_out_still_runs_out", "keys", "key t\n", {"key 116", "timed out"}, {}},
    {"the_script_cannot_be_read",
     "keys",
     "",
     {},
     {"nothere.txt: cannot read the event script"},
     1,
     {{"KORVEL_EVENTS", "nothere.txt"}}},
    {"keys_from_standard_input",
     "keys",
     "",
     {"key 97", "key 98", "key 128", "key 332", "key 9", "key 92", "key 120", "key 13"},
     {kNobodyAtTheKeys},
     0,
     kStdinKeys,
     "ab\x80\\{F2}\\{shift+Tab}\\\\x\r\n"},
    {"standard_input_that_runs_out_under_a_time_out",
     "keys",
     "",
     {"key 116", "key 97", "timed out"},
     {},
     0,
     kStdinKeys,
     "ta"},
    {"a_key_standard_input_names_wrongly",
     "keys",
     "",
     {},
     {"standard input: no key is named \\{Nope}"},
     65,
     kStdinKeys,
     "a\\{Nope}"},
    {"standard_input_is_no_keyboard_unless_asked", "keys", "", {}, {kNobodyAtTheKeys}, 0, {}, "abc"},
    {"keys_from_standard_input_but_not_stdin",
     "keys",
     "",
     {},
     {"KORVEL_KEYS=keyboard: the one setting is KORVEL_KEYS=stdin"},
     1,
     {{"KORVEL_KEYS", "keyboard"}}},
    {"a_script_and_keys_from_standard_input",
     "keys",
     "key a\n",
     {},
     {"KORVEL_EVENTS and KORVEL_KEYS=stdin cannot be used together: a script types its keys itself"},
     1,
     kStdinKeys},
    {"bad_lines_run_nothing",
     "form",
     "# two mistakes\nclik 10 10\nkey F13\nkey Esc\n",
     {},
     {"events.txt:2: no action is called 'clik'",
      "events.txt:3: no key is named 'F13' (type \"F13\" types it as text)"},
     1},
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as
// ScriptCase. A failure then names the case instead of printing the bytes of the structure.
void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }

// The directory is known only once the run exists, which is why the table keeps the placeholder
// and the texts are filled in afterwards.
std::string withDirectory(const std::string& text, const ScriptedRun& run) {
  return ScriptedProgram::withDirectory(text, run.dir->path());
}

// Makes each program on first use and shares it among the tests after that, including a program
// that did not become ready. The lookup comes first because emplace may construct a whole program
// just to drop it when the name is taken already. References into a std::map survive later
// insertions, so the one returned stays valid while other programs are added.
const ScriptedProgram& program(const std::string& name) {
  static std::map<std::string, ScriptedProgram> built;
  auto found = built.find(name);
  if (found == built.end()) found = built.emplace(name, name).first;
  return found->second;
}

class EventScript : public testing::TestWithParam<ScriptCase> {};

TEST_P(EventScript, GivesTheProgramThePersonsEvents) {
  const ScriptCase& c = GetParam();
  const ScriptedProgram& bound = program(c.program);
  ASSERT_TRUE(bound.ready()) << "event_script/" << c.program << ".kbs did not assemble and bind";
  const ScriptedRun run = bound.run(c.script, c.settings, c.input);
  // Checked before the comparisons: the output of a program that had to be stopped is cut short,
  // and its differences would hide the real cause.
  ASSERT_FALSE(run.result.timedOut) << "the program did not end";
  EXPECT_EQ(run.result.status, c.exit);
  Lines debug, errors;
  // Filled in on both sides of the expectation, since the file chosen in the menu case shows up in
  // the debug log and on standard error alike.
  for (const std::string& line : c.debug) debug.push_back(withDirectory(line, run));
  for (const std::string& line : c.errors) errors.push_back(withDirectory(line, run));
  EXPECT_EQ(run.debug, debug);
  EXPECT_EQ(run.errors, errors);
}

INSTANTIATE_TEST_SUITE_P(Actions, EventScript, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ScriptCase>& info) { return info.param.name; });

// A snapshot taken in the middle shows the window as it was then: after the first key, before the
// second, which the end's snapshot shows.
TEST(EventScriptSnapshot, ShowsTheWindowAsItIsAtThatLine) {
  const ScriptedProgram& bound = program("form");
  ASSERT_TRUE(bound.ready());
  // The click sends both keys to the client area, where the form writes them. The three pictures
  // are named in different ways: "mid" is relative, "late" carries a full path, and window-1.png
  // is the one made at the end without being asked for. The .png ending is added to the names
  // given.
  const ScriptedRun run = bound.run(kFocusClient + "key x\nsnapshot mid window 1\nkey y\nsnapshot ${DIR}/late\n");
  ASSERT_FALSE(run.result.timedOut);
  EXPECT_EQ(run.result.status, 0) << (run.errors.empty() ? "" : run.errors.front());
  QImage mid, late, end;
  ASSERT_TRUE(mid.load(QString::fromStdString((run.snapshots() / "mid.png").string())))
      << "a relative name is taken in KORVEL_SNAPSHOT_DIR";
  ASSERT_TRUE(late.load(QString::fromStdString((run.dir->path() / "late.png").string())));
  ASSERT_TRUE(end.load(QString::fromStdString((run.snapshots() / "window-1.png").string())));
  // The client area below the menu bar, the same 320 by 181 that the case of the click outside the
  // window reports.
  EXPECT_EQ(mid.size(), QSize(320, 181));
  // QImage counts pictures of different formats as unequal even when they look the same. Without
  // one common format this check could pass for the wrong reason, and the next one could fail for
  // it.
  EXPECT_NE(mid.convertToFormat(QImage::Format_RGB32), end.convertToFormat(QImage::Format_RGB32))
      << "the second key changed row 3";
  EXPECT_EQ(late.convertToFormat(QImage::Format_RGB32), end.convertToFormat(QImage::Format_RGB32))
      << "nothing changed after the last line";
}

// A resize reaches the program before the next line: the snapshot after it has the new size.
TEST(EventScriptSnapshot, FollowsAResize) {
  const ScriptedProgram& bound = program("form");
  ASSERT_TRUE(bound.ready());
  const ScriptedRun run = bound.run("resize window 1 400 250\nwait idle\nsnapshot big window 1\n");
  ASSERT_FALSE(run.result.timedOut);
  QImage big;
  ASSERT_TRUE(big.load(QString::fromStdString((run.snapshots() / "big.png").string())));
  // The size in the script is that of the client area: 400 by 250 comes back whole, with nothing
  // taken off for the menu bar.
  EXPECT_EQ(big.size(), QSize(400, 250));
}

// A wait lets the program run on before the next line; at the end of the script it still does.
TEST(EventScriptWait, TakesItsTime) {
  const ScriptedProgram& bound = program("keys");
  ASSERT_TRUE(bound.ready());
  // A steady clock, because a change of the system time during the run would spoil the
  // measurement.
  const auto started = std::chrono::steady_clock::now();
  const ScriptedRun run = bound.run("key a\nwait 400\nkey b\nwait 300\n");
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(run.result.timedOut);
  EXPECT_EQ(run.debug, (Lines{"key 97", "key 98"}));
  // The two waits add up to 400 + 300 = 700 milliseconds. There is a lower bound only, as starting
  // and ending the program take time of their own that differs between machines.
  EXPECT_GE(took, std::chrono::milliseconds(700));
}

}  // namespace
}  // namespace korvel::test
