#include "toolkit/file_dialogs.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <algorithm>

#include "platform/message_box.h"
#include "toolkit/control_host.h"
#include "toolkit/event_recorder.h"
#include "toolkit/key_names.h"
#include "toolkit/qt_text.h"
#include "toolkit/user_input.h"
#include "toolkit/window_widget.h"

namespace korvel {

namespace {

constexpr size_t kMostOwnButtons = 4;

FileDialogRunner& runner() {
  static FileDialogRunner installed = nullptr;
  return installed;
}

// Windows' "*.*" matches every name; here it would leave out the names without a dot.
QString qtPattern(const std::string& pattern) { return pattern == "*.*" ? QString("*") : toQt(pattern); }

QStringList qtNameFilters(const std::vector<FileDialogFilter>& filters) {
  QStringList list;
  for (const FileDialogFilter& f : filters) list.push_back(toQt(f.description) + " (" + qtPattern(f.pattern) + ")");
  return list;
}

QFileDialog::FileMode fileModeOf(const FileDialogSetup& setup) {
  if (setup.save || !setup.multiple || !setup.buttons.empty()) return QFileDialog::AnyFile;
  return QFileDialog::ExistingFiles;
}

// Qt's own dialog, not the desktop's, so that it behaves alike everywhere and can be driven.
class FileSelectionDialog : public QFileDialog {
 public:
  explicit FileSelectionDialog(const FileDialogSetup& setup) {
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(setup.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    setFileMode(fileModeOf(setup));
    setWindowTitle(setup.title.empty() ? QString(setup.save ? "Save As" : "Open") : toQt(setup.title));
    if (!setup.filters.empty()) setNameFilters(qtNameFilters(setup.filters));
    setDirectory(QDir::currentPath());
    if (!setup.fileName.empty()) selectFile(QFile::decodeName(setup.fileName.c_str()));
    const size_t own = std::min(setup.buttons.size(), kMostOwnButtons);
    buttons_.assign(setup.buttons.begin(), setup.buttons.begin() + static_cast<ptrdiff_t>(own));
    if (!buttons_.empty()) addOwnButtons();
  }

  int32_t endedBy() const { return endedBy_; }
  bool hasOwnButtons() const { return !buttons_.empty(); }

  // The file an event script chose, as the person would type its name and press OK (button 1 of
  // own buttons). A save dialog does not ask before it replaces the file: the script chose it.
  bool chooseForPerson(const QString& path) {
    setOption(QFileDialog::DontConfirmOverwrite);
    const QFileInfo file(QDir::current(), path);
    // The dialog would tell a person of a missing file in a box of its own.
    if (fileMode() == QFileDialog::ExistingFiles && !file.exists()) return false;
    setDirectory(file.absolutePath());
    selectFile(file.absoluteFilePath());
    press(1);
    return result() == QDialog::Accepted;
  }

  // The path must exist: a file in a directory that does not is not chosen.
  void accept() override {
    for (const QString& file : selectedFiles()) {
      if (!QFileInfo(file).absoluteDir().exists()) return;
    }
    QFileDialog::accept();
  }

  void done(int result) override {
    endedBy_ = pressing_;
    QFileDialog::done(result);
  }

 private:
  // The own buttons take the place of the standard ones; button 1 becomes the default, as the
  // OK button is.
  void addOwnButtons() {
    auto* box = findChild<QDialogButtonBox*>();
    if (!box) return;
    const QList<QAbstractButton*> standard = box->buttons();
    for (size_t i = 0; i < buttons_.size(); i++) {
      QPushButton* button = box->addButton(toQt(buttons_[i].label), QDialogButtonBox::ActionRole);
      const auto number = static_cast<int32_t>(i + 1);
      connect(button, &QAbstractButton::clicked, this, [this, number] { press(number); });
      if (i == 0) button->setDefault(true);
    }
    // Hidden once the box has laid its buttons out again, which shows every button it holds.
    for (QAbstractButton* button : standard) button->hide();
  }

  // A press while another is being handled (the OK action asking a question, say) is ignored.
  // The button ends the dialog only if the action it takes does; otherwise it counts for nothing.
  void press(int32_t number) {
    if (pressing_ != -1) return;
    pressing_ = number;
    if (number == 1 || !buttons_[static_cast<size_t>(number - 1)].cancels) {
      accept();
    } else {
      reject();
    }
    pressing_ = -1;
  }

  std::vector<FileDialogButton> buttons_;
  int32_t pressing_ = -1;
  int32_t endedBy_ = -1;
};

// What the dialog asks: the patterns it offers and the name it starts with.
std::string askedFor(const FileDialogSetup& setup) {
  std::string asked;
  for (const FileDialogFilter& f : setup.filters) asked += f.pattern + " ";
  return asked + "\"" + setup.fileName + "\"";
}

// Where nobody is there to end the dialog, it is written as one line and not run: it takes the
// file an event script chose for it, else it is not accepted, as a dialog that cannot be shown is
// cancelled. A person's choice goes into a recording of the session.
void runModally(FileSelectionDialog& dialog, const FileDialogSetup& setup) {
  const std::string kind = setup.save ? "save dialog" : "open dialog";
  if (dialogsAnsweredForPerson()) {
    const std::optional<FileChoice> choice = takeFileChoice();
    if (choice && !dialog.chooseForPerson(QString::fromStdString(choice->path))) {
      failScriptedInput(choice->origin, "the " + kind + " \"" + dialog.windowTitle().toStdString() +
                                            "\" does not take \"" + choice->path + "\"");
    }
    reportHeadlessAnswer(kind, fromQt(dialog.windowTitle()), askedFor(setup),
                         choice ? quotedScriptText(choice->path) : "cancelled");
    return;
  }
  // The windows show what was drawn before the modal loop takes over.
  presentWindowChanges();
  dialog.exec();
  const QStringList chosen = dialog.selectedFiles();
  if (dialog.result() == QDialog::Accepted && chosen.size() == 1) recordFileChoice(chosen.front().toStdString());
}

}  // namespace

FileDialogAnswer xp_dm_post_file_sel(const FileDialogSetup& setup) {
  FileSelectionDialog dialog(setup);
  if (runner()) {
    runner()(dialog);
  } else {
    runModally(dialog, setup);
  }
  FileDialogAnswer answer;
  answer.accepted = dialog.result() == QDialog::Accepted;
  answer.button = dialog.endedBy();
  if (!answer.accepted) return answer;
  for (const QString& file : dialog.selectedFiles())
    answer.files.push_back(QFile::encodeName(QFileInfo(file).absoluteFilePath()).toStdString());
  return answer;
}

void setFileDialogRunner(FileDialogRunner installed) { runner() = installed; }

}  // namespace korvel
