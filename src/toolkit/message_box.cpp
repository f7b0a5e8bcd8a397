/*
 * Shows the toolkit's modal message box, or writes its text as a line when dialogs are being
 * answered for the person. The program's call goes through showMessageBox, and presentMessageBox
 * is what builds the Qt dialog and blocks until it is closed. An error box then ends the process.
 */
#include "toolkit/message_box.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/process_exit.h"
#include "toolkit/qt_text.h"
#include "toolkit/user_input.h"
#include "toolkit/window_widget.h"

namespace korvel {

namespace {

constexpr int kBoxWidth = 360;
constexpr int kBoxHeight = 120;

QStyle::StandardPixmap iconOf(MessageBoxKind kind) {
  switch (kind) {
    case MessageBoxKind::information: return QStyle::SP_MessageBoxInformation;
    case MessageBoxKind::warning: return QStyle::SP_MessageBoxWarning;
    case MessageBoxKind::error: return QStyle::SP_MessageBoxCritical;
  }
  // Reached only by a value outside the enumeration.
  return QStyle::SP_MessageBoxInformation;
}

// Numbers other than 1 and 2 count as information, so an unknown kind never ends the process.
MessageBoxKind kindOf(int32_t kind) {
  if (kind == 1) return MessageBoxKind::warning;
  if (kind == 2) return MessageBoxKind::error;
  return MessageBoxKind::information;
}

void centreInScreen(QDialog& box) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect area = screen->geometry();
  // Uses the size constants, not the dialog's measured size. On a 1920 × 1080 screen at the origin
  // the centre is (959, 539), so the box goes to (779, 479).
  box.move(area.center() - QPoint(kBoxWidth / 2, kBoxHeight / 2));
}

}  // namespace

void presentMessageBox(MessageBoxKind kind, std::string_view text) {
  // An event script runs the program unattended: the box is answered as without a display.
  if (dialogsAnsweredForPerson()) return writeMessageBoxLine(text);
  QDialog box;
  box.setWindowTitle(toQt(kMessageBoxTitle));
  auto* icon = new QLabel;
  int side = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
  icon->setPixmap(box.style()->standardIcon(iconOf(kind)).pixmap(side, side));
  auto* message = new QLabel(toQt(text));
  message->setWordWrap(true);
  auto* ok = new QPushButton("Ok");
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addWidget(icon);
  row->addWidget(message, 1);
  // Installing this layout on the box makes the box the parent of the labels and the button, which
  // were created without one; they are destroyed with it.
  auto* column = new QVBoxLayout(&box);
  column->addLayout(row);
  column->addWidget(ok, 0, Qt::AlignHCenter);
  box.resize(kBoxWidth, kBoxHeight);
  centreInScreen(box);
  // The windows show what was drawn before the modal loop takes over.
  presentWindowChanges();
  box.exec();
}

void xp_app_message_box(std::string_view text, int32_t kind) {
  showMessageBox(kindOf(kind), text);
  if (kindOf(kind) == MessageBoxKind::error) exitProcess(kFatalErrorExitCode);
}

}  // namespace korvel
