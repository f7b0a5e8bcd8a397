// The file dialogs: the filter list an extension makes, what the dialog is set up with, how the
// file-name string is rewritten after single and multiple choices with and without names only,
// the program's own buttons, and the dialog without a display. Dialogs are driven by a runner
// that stands in for the user.
#include "graphics/file_dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "builtins/scratch_dir.h"
#include "platform/host_paths.h"
#include "support/scoped_environment.h"
#include "support/value_testing.h"

namespace korvel {
namespace {

namespace fs = std::filesystem;
using korvel::testing::ScratchDir;
using korvel::testing::Var;

// Drives the file dialogs without a person: the fixture installs runByUser as the dialog runner,
// and it hands the dialog to whatever function the test has stored in user(). That function
// inspects the real Qt dialog, types names, presses buttons, and accepts or rejects it. The test
// then checks the number runFileDialog returns, the string behind request.fileName and, where it
// matters, the current directory. The runner, the stored function and the current directory are
// shared by the whole process, so the fixture resets them after each test. Stored functions
// capture a test's locals by reference and must not be called once it has ended.
std::function<void(QFileDialog&)>& user() {
  static std::function<void(QFileDialog&)> acts;
  return acts;
}

// Calling an empty std::function throws, so a test must store its function before it runs a
// dialog.
void runByUser(QFileDialog& dialog) { user()(dialog); }

// The user opens `dir` and types `names` into the file-name field.
void typeNames(QFileDialog& dialog, const std::string& dir, const QString& names) {
  dialog.setDirectory(QString::fromStdString(dir));
  // This is the object name of the field in Qt's own dialog widget; a native dialog would have no
  // such child.
  auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
  // A failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_NE(edit, nullptr);
  edit->setText(names);
}

QPushButton* buttonLabelled(QFileDialog& dialog, const QString& label) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    // isHidden() stays false for a child whose dialog has not been shown yet, where isVisible()
    // would be false as well, so buttons are found in dialogs that are never shown. Standard
    // buttons hidden behind the program's own are passed over.
    if (button->text() == label && !button->isHidden()) return button;
  }
  return nullptr;
}

// A string array (from 1) holding the texts.
class StringArray {
 public:
  explicit StringArray(const std::vector<std::string>& texts) {
    ArrayShape shape(ElementKind::string, {{1, static_cast<int32_t>(texts.size())}});
    array_ = ArrayCreate(shape.get(), kNoMaxLength);
    // The array's bounds start at 1 but its storage at 0, so texts[0] becomes element 1.
    for (size_t i = 0; i < texts.size(); i++) StringFromText(&array_->strings()[i], texts[i].c_str());
  }
  ~StringArray() { ArrayFree(array_); }
  // Copies would free the same array twice.
  StringArray(const StringArray&) = delete;
  StringArray& operator=(const StringArray&) = delete;
  // The array stays owned here, so this object must outlive the request that points to it.
  const ArrayValue* get() const { return array_; }

 private:
  ArrayValue* array_;
};

// Gives each test a scratch directory with a.txt and b.txt, and puts the current directory back
// afterwards, since a names-only choice changes it.
class FileDialog : public korvel::testing::BlockBalanceTest {
 protected:
  void SetUp() override {
    BlockBalanceTest::SetUp();
    saved_ = fs::current_path();
    // Made canonical because it is compared as text with the dialog's answers and as a path with
    // current_path(), where a symbolic link would make equal places differ.
    dir_ = fs::canonical(scratch_.path()).string();
    for (const char* name : {"a.txt", "b.txt"}) scratch_.write(name, "x");
    setFileDialogRunner(runByUser);
  }
  void TearDown() override {
    setFileDialogRunner(nullptr);
    user() = nullptr;
    fs::current_path(saved_);
    BlockBalanceTest::TearDown();
  }

  ScratchDir scratch_;
  std::string dir_;
  fs::path saved_;
};

TEST(FileDialogFilters, AnExtensionGivesItsFilterAndAllFilesUnlessItIsAPatternItself) {
  struct Case {
    const char* extension;
    std::vector<std::pair<std::string, std::string>> filters;
  } cases[] = {{"", {{"All files", "*.*"}}},
               {"bas", {{"Files", "*.bas"}, {"All files", "*.*"}}},
               {"*.bas", {{"Files", "*.*.bas"}}}};
  // The extension is put after "*." whatever it holds, so "*.bas" becomes "*.*.bas"; being a
  // pattern, it also loses the "All files" entry.
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> got;
    for (const FileDialogFilter& f : fileDialogFilters(c.extension)) got.emplace_back(f.description, f.pattern);
    EXPECT_EQ(got, c.filters) << '"' << c.extension << '"';
  }
}

TEST_F(FileDialog, TheDialogIsSetUpFromTheRequest) {
  // Copied out while the dialog runs, because it is in reach only inside user().
  struct Seen {
    QStringList filters;
    QString title;
    QFileDialog::FileMode mode;
    QFileDialog::AcceptMode accept;
  };
  // Kind 2 opens and kind 3 saves. An empty title falls back to "Open" or "Save As", and asking
  // for multiple files has no effect on saving, which stays at AnyFile.
  struct Case {
    int32_t kind;
    bool multiple;
    const char* title;
    Seen expected;
  } cases[] = {
      {2, false, "", {{"Files (*.bas)", "All files (*)"}, "Open", QFileDialog::AnyFile, QFileDialog::AcceptOpen}},
      {2,
       true,
       "Pick",
       {{"Files (*.bas)", "All files (*)"}, "Pick", QFileDialog::ExistingFiles, QFileDialog::AcceptOpen}},
      {3, true, "", {{"Files (*.bas)", "All files (*)"}, "Save As", QFileDialog::AnyFile, QFileDialog::AcceptSave}},
  };
  for (const Case& c : cases) {
    Seen seen;
    user() = [&](QFileDialog& d) {
      seen = {d.nameFilters(), d.windowTitle(), d.fileMode(), d.acceptMode()};
      // With this option off, Qt asks before a save replaces an existing file.
      EXPECT_FALSE(d.testOption(QFileDialog::DontConfirmOverwrite));
      d.reject();
    };
    Var name("start.bas");
    FileDialogRequest request;
    request.kind = c.kind;
    request.multiple = c.multiple;
    request.title = c.title;
    request.extension = "bas";
    request.fileName = name.slot();
    EXPECT_EQ(runFileDialog(request), 0);
    EXPECT_EQ(seen.filters, c.expected.filters);
    EXPECT_EQ(seen.title, c.expected.title);
    EXPECT_EQ(seen.mode, c.expected.mode);
    EXPECT_EQ(seen.accept, c.expected.accept);
    EXPECT_EQ(name.text(), "start.bas") << "a cancelled dialog leaves the name offered";
  }
}

TEST_F(FileDialog, ChoicesRewriteTheNameWithFullPathsOrNamesOnly) {
  // Several names come back joined by '|'. With namesOnly the directory is left out of the text
  // and becomes the current directory instead, so the bare names still lead to the files.
  struct Case {
    bool multiple;
    bool namesOnly;
    QString typed;
    std::string text;
    bool entersDirectory;
  } cases[] = {
      {true, false, "\"a.txt\" \"b.txt\"", dir_ + "/a.txt|" + dir_ + "/b.txt", false},
      {true, true, "\"a.txt\" \"b.txt\"", "a.txt|b.txt", true},
      {false, false, "b.txt", dir_ + "/b.txt", false},
      {false, true, "b.txt", "b.txt", true},
  };
  for (const Case& c : cases) {
    // Each case starts outside the scratch directory; otherwise a move made by an earlier case
    // would pass for one made by this.
    fs::current_path(saved_);
    user() = [&](QFileDialog& d) {
      typeNames(d, dir_, c.typed);
      // accept() is protected in QFileDialog but public in QDialog, hence the cast; being virtual,
      // it still runs QFileDialog's own checks.
      static_cast<QDialog&>(d).accept();
    };
    Var name("old.txt");
    FileDialogRequest request;
    request.kind = 2;
    request.multiple = c.multiple;
    request.namesOnly = c.namesOnly;
    request.fileName = name.slot();
    EXPECT_EQ(runFileDialog(request), 1);
    EXPECT_EQ(name.text(), c.text);
    EXPECT_EQ(fs::current_path() == fs::path(dir_), c.entersDirectory) << c.text;
  }
}

// "C:\DIR\A.TXT" starts the dialog at the host's dir/a.txt; the choice comes back in the drive
// form when that is asked for.
TEST_F(FileDialog, NamesAsTheOriginalWritesThemAreOfferedAndAnsweredInTheFormAsked) {
  testing::ScopedEnvironment noDrive("KORVEL_DRIVE_C", std::nullopt);
  testing::ScopedEnvironment noStart("KORVEL_CURRENT_DRIVE", std::nullopt);
  // Asks for the answer in drive form; the tests that leave this alone expect host paths with
  // forward slashes.
  testing::ScopedEnvironment driveForm("KORVEL_NAMES", "drive");
  resetDrives();
  // dir_ begins with a slash, so a directory /tmp/x becomes C:\tmp\x once the slashes are turned.
  std::string windowsDir = "C:" + dir_;
  std::replace(windowsDir.begin(), windowsDir.end(), '/', '\\');
  QStringList offered;
  user() = [&](QFileDialog& d) {
    // Read before accept(), so this is the name the dialog was opened with.
    offered = d.selectedFiles();
    static_cast<QDialog&>(d).accept();
  };
  // The file on disk is a.txt, so the capitals must be matched to the existing name, and the
  // answer carries that name's case.
  const std::string offeredName = windowsDir + "\\A.TXT";
  Var name(offeredName.c_str());
  FileDialogRequest request;
  request.kind = 2;
  request.fileName = name.slot();
  EXPECT_EQ(runFileDialog(request), 1);
  EXPECT_EQ(offered, QStringList{QString::fromStdString(dir_ + "/a.txt")});
  EXPECT_EQ(name.text(), windowsDir + "\\a.txt");
}

TEST_F(FileDialog, OwnButtonsEndTheDialogAsTheirFlagsSayAndReportTheirNumber) {
  // Five labels are given but a dialog shows four buttons at most, so "Fifth" must not appear.
  StringArray labels({"Take", "Skip", "Also", "Fourth", "Fifth"});
  // A button flagged "x" ends the dialog as a cancel: Skip and Fourth leave old.txt in place,
  // while Take and Also store b.txt. Either way the result is the button's number.
  StringArray flags({"", "x", "", "x"});
  struct Case {
    QString press;
    int32_t result;
    std::string text;
  } cases[] = {{"Take", 1, "b.txt"},
               {"Skip", 2, "old.txt"},
               {"Also", 3, "b.txt"},
               {"Fourth", 4, "old.txt"},
               {"", -1, "old.txt"}};
  for (const Case& c : cases) {
    QStringList shown;
    user() = [&](QFileDialog& d) {
      d.show();
      // isVisible() needs the dialog itself on show, so it is shown and its pending events run
      // before the buttons are collected.
      QCoreApplication::processEvents();
      for (QPushButton* b : d.findChildren<QPushButton*>()) {
        if (b->isVisible()) shown.push_back(b->text());
      }
      typeNames(d, dir_, "b.txt");
      if (c.press.isEmpty()) return d.reject();  // Escape or the close box
      QPushButton* button = buttonLabelled(d, c.press);
      ASSERT_NE(button, nullptr);
      button->click();
    };
    Var name("old.txt");
    FileDialogRequest request;
    request.kind = 2;
    request.multiple = true;
    request.namesOnly = true;
    request.fileName = name.slot();
    request.buttonLabels = labels.get();
    request.buttonFlags = flags.get();
    request.ownTemplate = 102;
    EXPECT_EQ(runFileDialog(request), c.result) << c.press.toStdString();
    EXPECT_EQ(name.text(), c.text) << c.press.toStdString();
    EXPECT_EQ(shown, QStringList({"Take", "Skip", "Also", "Fourth"})) << "the standard buttons hidden, four own ones";
  }
}

TEST_F(FileDialog, ButtonOneTakesTheOkActionEvenWhenFlaggedAsCancel) {
  StringArray labels({"Go"});
  StringArray flags({"x"});
  user() = [&](QFileDialog& d) {
    typeNames(d, dir_, "a.txt");
    buttonLabelled(d, "Go")->click();
  };
  Var name("old.txt");
  FileDialogRequest request;
  request.kind = 2;
  // An ordinary names-only choice would store "a.txt" and enter its directory. Through a flagged
  // button 1 the choice still counts, but neither of those steps happens.
  request.namesOnly = true;
  request.fileName = name.slot();
  request.buttonLabels = labels.get();
  request.buttonFlags = flags.get();
  request.ownTemplate = 102;
  EXPECT_EQ(runFileDialog(request), 1);
  EXPECT_EQ(name.text(), dir_ + "/a.txt") << "not accepted as OK, so the full path the dialog chose";
  EXPECT_NE(fs::current_path(), fs::path(dir_));
}

// The dialog shows the programs' code page, Windows-1252, and its answer comes back in it.
TEST_F(FileDialog, TextsAndTheChosenNameAreInTheCodePage) {
  // Byte 0x80 is the euro sign in Windows-1252, so the button must read U+20AC.
  StringArray labels({"\x80 ok"});
  StringArray flags({""});
  QString title, offered;
  QStringList filters;
  user() = [&](QFileDialog& d) {
    title = d.windowTitle();
    filters = d.nameFilters();
    auto* edit = d.findChild<QLineEdit*>("fileNameEdit");
    offered = edit ? edit->text() : QString();
    ASSERT_NE(buttonLabelled(d, QString::fromUtf16(u"\u20AC ok")), nullptr);
    // The curly quotes come back as 0x93 and 0x94 and the euro sign as 0x80; U+65E5 has no place
    // in Windows-1252 and turns into '?'.
    typeNames(d, dir_, QString::fromUtf16(u"\u201Cnew\u201D \u20AC \u65E5.txt"));
    buttonLabelled(d, QString::fromUtf16(u"\u20AC ok"))->click();
  };
  Var name("\xE9t\xE9.txt");
  FileDialogRequest request;
  request.kind = 3;
  request.title = "\x93Save\x94";
  request.extension = "\xE9";
  request.fileName = name.slot();
  request.buttonLabels = labels.get();
  request.buttonFlags = flags.get();
  request.ownTemplate = 102;
  EXPECT_EQ(runFileDialog(request), 1);
  EXPECT_EQ(title, u"\u201CSave\u201D");
  EXPECT_EQ(filters.value(0), u"Files (*.\u00E9)");
  EXPECT_EQ(offered, u"\u00E9t\u00E9.txt");
  EXPECT_EQ(name.text(), dir_ + "/\x93new\x94 \x80 ?.txt");
}

TEST_F(FileDialog, AFileInADirectoryThatDoesNotExistIsNotChosen) {
  bool stillOpen = false;
  user() = [&](QFileDialog& d) {
    typeNames(d, dir_, "missing/new.txt");
    static_cast<QDialog&>(d).accept();
    // Read before reject(): the refused accept() must have left the dialog open, and reject() then
    // ends it as a user giving up would.
    stillOpen = d.result() != QDialog::Accepted;
    d.reject();
  };
  Var name("new.txt");
  FileDialogRequest request;
  request.kind = 3;
  request.fileName = name.slot();
  EXPECT_EQ(runFileDialog(request), 0);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(name.text(), "new.txt");
}

TEST_F(FileDialog, AChoiceLongerThanTheNameBufferCountsAsCancelled) {
  QString typed;
  // Each name has 240 + 4 = 244 characters, so five make 1220 even without their directories, more
  // than the 1023 the name buffer keeps.
  for (char letter : std::string("cdefg")) {
    const std::string file = std::string(240, letter) + ".txt";
    scratch_.write(file, "x");
    typed += "\"" + QString::fromStdString(file) + "\" ";
  }
  user() = [&](QFileDialog& d) {
    typeNames(d, dir_, typed);
    static_cast<QDialog&>(d).accept();
  };
  Var name("old.txt");
  FileDialogRequest request;
  request.kind = 2;
  request.multiple = true;
  request.fileName = name.slot();
  // The dialog itself was accepted, yet a choice that does not fit is dropped whole, not cut
  // short.
  EXPECT_EQ(runFileDialog(request), 0);
  EXPECT_EQ(name.text(), "old.txt");
}

TEST_F(FileDialog, WithoutADisplayTheDialogIsCancelledAndTheNameCutToItsBuffer) {
  setFileDialogRunner(nullptr);
  // Longer than the 1023 characters kept, so the string is rewritten although the dialog counts as
  // cancelled; shorter names come through a cancel unchanged.
  const std::string longName(1500, 'n');
  Var name(longName.c_str());
  FileDialogRequest request;
  request.kind = 2;
  request.fileName = name.slot();
  EXPECT_EQ(runFileDialog(request), 0);
  EXPECT_EQ(name.text(), longName.substr(0, 1023));
  // The same request with own buttons must report -1, and it needs no flag array for that.
  StringArray labels({"One", "Two"});
  request.buttonLabels = labels.get();
  request.ownTemplate = 102;
  EXPECT_EQ(runFileDialog(request), -1);
}

}  // namespace
}  // namespace korvel
