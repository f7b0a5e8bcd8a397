// The program's text meets Qt in the programs' code page (Windows-1252: the tests run without
// KORVEL_CODEPAGE): titles, control texts, list items and menus show the code page's characters,
// and what the user types or edits comes back as the code page's bytes, "?" for a character the
// code page cannot hold.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>

#include "support/controls_testing.h"
#include "toolkit/list_controls.h"
#include "toolkit/menus.h"

namespace korvel {
namespace {

using test::createControl;
using test::eventsOf;
using test::RecordingWindow;
using test::widgetOf;

TEST(CodePageText, TitlesAndControlTextsShowTheCodePagesCharacters) {
  RecordingWindow window;
  // In Windows-1252 0xE9 is an e with an acute accent, 0x80 the euro sign and 0x96 the en dash.
  // The space after each escape also ends it, since a hex escape takes every hex digit that
  // follows.
  xp_vobj_set_title(window.object(), "Caf\xE9 \x80 \x96 list");
  EXPECT_EQ(window.object()->window->windowTitle(), u"Caf\u00E9 \u20AC \u2013 list");
  // Besides the quotation marks, the "~" before the shortcut letter has to arrive as "&", Qt's own
  // mark for it.
  ToolkitObject* button = createControl(window.object(), ObjectKind::pushButton, 1, "\x93~Go\x94");
  EXPECT_EQ(widgetOf<QPushButton>(button)->text(), u"\u201C&Go\u201D");
  ToolkitObject* label = createControl(window.object(), ObjectKind::staticText, 2, "\x84Zitat\x93");
  EXPECT_EQ(widgetOf<QLabel>(label)->text(), u"\u201EZitat\u201C");
  ToolkitObject* box = createControl(window.object(), ObjectKind::groupBox, 3, "\x8A\x9A");
  EXPECT_EQ(widgetOf<QGroupBox>(box)->title(), u"\u0160\u0161");
  ToolkitObject* edit = createControl(window.object(), ObjectKind::editField, 4, "\x80");
  EXPECT_EQ(widgetOf<QLineEdit>(edit)->text(), u"\u20AC");
  // For an edit field the title is its text. Windows-1252 gives 0x81 no character, so it is
  // expected as U+0081.
  xp_vobj_set_title(edit, "\x85\x81");
  EXPECT_EQ(widgetOf<QLineEdit>(edit)->text(), u"\u2026\u0081") << "an undefined byte shows as its own value";
}

TEST(CodePageText, EditedTextComesBackAsTheCodePagesBytes) {
  RecordingWindow window;
  const struct { ObjectKind kind; } kinds[] = {{ObjectKind::editField}, {ObjectKind::listEdit}};
  for (const auto& k : kinds) {
    ToolkitObject* edit = createControl(window.object(), k.kind, 1, "");
    // A list edit is a combo box with its line edit inside, so the widget to write to is reached
    // differently for the two kinds.
    QLineEdit* line =
        k.kind == ObjectKind::editField ? widgetOf<QLineEdit>(edit) : widgetOf<QComboBox>(edit)->lineEdit();
    // U+65E5 is not in the code page and comes back as "?", while U+0081 returns as the byte 0x81,
    // the reverse of how an undefined byte is shown.
    line->setText(QString::fromUtf16(u"\u201C\u20AC\u201D \u65E5\u00E9\u0081"));
    EXPECT_EQ(xp_vobj_get_title(edit, 100), "\x93\x80\x94 ?\xE9\x81") << static_cast<int>(k.kind);
    xp_vobj_destroy(edit);
  }
}

TEST(CodePageText, TypedCharactersReachTheProgramInTheCodePage) {
  RecordingWindow window;
  ToolkitObject* button = createControl(window.object(), ObjectKind::pushButton, 1, "b");
  // The key itself is unknown, so the character can only come from the event's text.
  test::pressKey(controlWidget(button), Qt::Key_unknown, QString::fromUtf16(u"\u20AC"));
  test::pressKey(controlWidget(button), Qt::Key_unknown, QString::fromUtf16(u"\u201D"));
  test::pressKey(controlWidget(button), Qt::Key_unknown, QString::fromUtf16(u"\u0416"));
  std::vector<int32_t> keys;
  // The keys are compared as numbers from 0 to 255: the euro sign must be 0x80, that is 128, and
  // not a negative char. The Cyrillic letter U+0416 has no place in the code page and becomes "?".
  for (const ToolkitEvent& e : eventsOf(ToolkitEventKind::character)) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<int32_t>{0x80, 0x94, '?'}));
}

TEST(CodePageText, ListItemsShowAndComeBackInTheCodePage) {
  RecordingWindow window;
  for (ObjectKind kind : {ObjectKind::listBox, ObjectKind::listButton, ObjectKind::listEdit}) {
    ToolkitObject* list = createControl(window.object(), kind, 1);
    // The list is empty, so the item added at -1 is item 0 below. Without the space, "\x805" would
    // be read as one escape.
    xp_list_add(list, -1, "\x80 5");
    const QString shown = kind == ObjectKind::listBox ? widgetOf<QListWidget>(list)->item(0)->text()
                                                      : widgetOf<QComboBox>(list)->itemText(0);
    EXPECT_EQ(shown, u"\u20AC 5") << static_cast<int>(kind);
    xp_list_set_sel(list, 0, true);
    // The caller owns the returned list and frees it below, after the first entry has been
    // compared. That comparison is an EXPECT, so a mismatch still reaches the free.
    ToolkitStringList* selected = xp_list_get_sel(list);
    ASSERT_NE(selected, nullptr);
    const char* first = xp_llist_first(selected);
    EXPECT_STREQ(first ? first : "(none)", "\x80 5") << static_cast<int>(kind);
    xp_llist_free(selected);
    // The next kind is created with the same number 1 in the same window, so this control goes
    // first.
    xp_vobj_destroy(list);
  }
}

TEST(CodePageText, MenuTitlesShowTheCodePagesCharacters) {
  // The title is split in two literals because "f" is a hex digit: "\xE9f" would be read as a
  // single escape. The second entry, without a title, ends the array, which is passed without a
  // count.
  const MenuItemDef items[] = {{1,
                                "Pr\xE9"
                                "f\x96rences",
                                0, kMenuEnabled, nullptr},
                               {0, nullptr, 0, 0, nullptr}};
  RecordingWindow window;
  xp_menu_set_tree(window.object(), items);
  QMenuBar* bar = window.object()->window->menuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 1);
  EXPECT_EQ(bar->actions()[0]->text(), u"Pr\u00E9f\u2013rences");
  // The item is found by its number, 1, and the new title has to show in the menu bar fetched
  // before the change.
  xp_menu_set_item_title(window.object(), 1, "\x80");
  EXPECT_EQ(bar->actions()[0]->text(), u"\u20AC");
}

}  // namespace
}  // namespace korvel
