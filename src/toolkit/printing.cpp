#include "toolkit/printing.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "platform/message_box.h"
#include "toolkit/control_host.h"
#include "toolkit/surface_host.h"
#include "toolkit/toolkit_errors.h"
#include "toolkit/user_input.h"
#include "toolkit/window_widget.h"

namespace korvel {

namespace {

constexpr char kPrintDialogTitle[] = "Print";

// The abort dialog: modeless, titled with the application's name, naming the document. Its
// button sets the flag that the job's abort check reads.
QWidget* makeAbortDialog(const std::string& title, std::shared_ptr<bool> aborted) {
  auto* dialog = new QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  dialog->setObjectName("printAbortDialog");
  dialog->setWindowTitle(QGuiApplication::applicationDisplayName());
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(new QLabel(QStringLiteral("Printing \"%1\"").arg(toQt(title)), dialog));
  auto* cancel = new QPushButton("Cancel", dialog);
  QObject::connect(cancel, &QPushButton::clicked, dialog, [aborted] { *aborted = true; });
  layout->addWidget(cancel);
  dialog->show();
  return dialog;
}

// The job's page: drawing goes to the surface, and each ended page is painted onto the printer.
class PrintJobSurface : public Drawable {
 public:
  PrintJobSurface(ToolkitObject& owner, std::unique_ptr<QPrinter> printer, int width, int height)
      : owner_(owner), surface_(width, height), printer_(std::move(printer)) {
    surface_.setDotsPerInch(kPrintDotsPerInch);
  }
  ~PrintJobSurface() override {
    if (pageOpen_) endPage();
    if (painter_.isActive()) painter_.end();
    if (abortDialog_) {
      abortDialog_->hide();
      abortDialog_->deleteLater();
    }
  }
  PrintJobSurface(const PrintJobSurface&) = delete;
  PrintJobSurface& operator=(const PrintJobSurface&) = delete;

  Surface& surface() override { return surface_; }
  DrawTools& tools() override { return owner_.tools; }
  void changed(const Rect&) override {}

  bool begin(const std::string& title) {
    if (!painter_.begin(printer_.get())) return false;
    abortDialog_ = makeAbortDialog(title, aborted_);
    return true;
  }

  bool aborted() const { return *aborted_; }

  bool startPage() {
    if (aborted()) return false;
    if (pageOpen_) return true;
    if (pagesPrinted_ > 0 && !printer_->newPage()) return false;
    surface_.host().image.fill(Qt::white);
    pageOpen_ = true;
    bandGiven_ = false;
    return true;
  }

  bool endPage() {
    if (!pageOpen_) return false;
    pageOpen_ = false;
    if (aborted()) return false;
    painter_.drawImage(QPoint(0, 0), surface_.host().image);
    ++pagesPrinted_;
    return true;
  }

  bool nextBand(Rect* band) {
    if (aborted() || !pageOpen_ || bandGiven_) return false;
    bandGiven_ = true;
    *band = Rect{0, 0, surface_.width(), surface_.height()};
    return true;
  }

  // The user pressed the abort dialog's button: the printer drops the document.
  void abortDocument() {
    if (abortHandled_) return;
    abortHandled_ = true;
    printer_->abort();
  }

 private:
  ToolkitObject& owner_;
  Surface surface_;
  std::unique_ptr<QPrinter> printer_;
  QPainter painter_;  // after the printer: it ends first
  QPointer<QWidget> abortDialog_;
  std::shared_ptr<bool> aborted_ = std::make_shared<bool>(false);
  bool pageOpen_ = false;
  bool bandGiven_ = false;
  bool abortHandled_ = false;
  int pagesPrinted_ = 0;
};

std::string printerNameOf(const PrintRecord& record) {
  if (record.chosen && !record.deviceName.empty()) return record.deviceName;
  return QPrinterInfo::defaultPrinterName().toStdString();
}

void applyPage(QPrinter& printer, const PrintRecord& record) {
  if (record.paperWidthPoints > 0 && record.paperHeightPoints > 0) {
    printer.setPageSize(QPageSize(QSize(record.paperWidthPoints, record.paperHeightPoints), QPageSize::Point));
  }
  printer.setPageOrientation(record.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  if (record.marginPoints >= 0) {
    double m = record.marginPoints;
    printer.setPageMargins(QMarginsF(m, m, m, m), QPageLayout::Point);
  }
}

// A printer for the record, or nullptr when there is none to print on.
std::unique_ptr<QPrinter> printerFor(const PrintRecord& record) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (!record.outputFile.empty()) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(toQt(record.outputFile));
  } else {
    std::string name = printerNameOf(record);
    if (name.empty()) return nullptr;
    printer->setPrinterName(toQt(name));
    if (!printer->isValid()) return nullptr;
  }
  printer->setResolution(kPrintDotsPerInch);
  applyPage(*printer, record);
  return printer;
}

// The printable page: the physical page less the unprintable offset on both sides.
QSize printableSize(const QPrinter& printer) {
  QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
  QPoint offset = printer.pageRect(QPrinter::DevicePixel).toRect().topLeft();
  return QSize(printableExtent(paper.width(), offset.x()), printableExtent(paper.height(), offset.y()));
}

PrintJobSurface* jobSurface(ToolkitObject* job, const char* operation) {
  PrintJobSurface* surface = nullptr;
  if (isLiveObject(job) && job->type == ObjectKind::printJob) surface = dynamic_cast<PrintJobSurface*>(job->drawable.get());
  if (!surface) reportToolkitError(operation, "print", ToolkitErrorCode::illegalWindow);
  return surface;
}

// Between bands the abort dialog gets its events; a handler run by them may end the job, so the
// job is looked up again afterwards.
PrintJobSurface* afterAbortCheck(ToolkitObject* job) {
  // The windows show what was drawn before the modal loop takes over.
  presentWindowChanges();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (!isLiveObject(job)) return nullptr;
  auto* surface = dynamic_cast<PrintJobSurface*>(job->drawable.get());
  if (surface && surface->aborted()) surface->abortDocument();
  return surface;
}

}  // namespace

int32_t printableExtent(int32_t physical, int32_t offset) {
  int64_t extent = int64_t{physical} - 2 * int64_t{offset};
  return static_cast<int32_t>(std::clamp<int64_t>(extent, 0, physical > 0 ? physical : 0));
}

PrintRecord xp_print_default_record() {
  PrintRecord record;
  record.deviceName = QPrinterInfo::defaultPrinterName().toStdString();
  return record;
}

bool xp_print_setup_dialog(PrintRecord* record) {
  if (!record) {
    reportToolkitError("xp_print_setup_dialog", "print", ToolkitErrorCode::nullPointer);
    return false;
  }
  if (!userInputCanArrive()) {
    reportHeadlessAnswer("print dialog", kPrintDialogTitle, record->deviceName, "cancelled");
    return false;
  }
  QPrinter printer;
  if (!record->deviceName.empty()) printer.setPrinterName(toQt(record->deviceName));
  QPrintDialog dialog(&printer);
  dialog.setWindowTitle(kPrintDialogTitle);
  // The windows show what was drawn before the modal loop takes over.
  presentWindowChanges();
  if (dialog.exec() != QDialog::Accepted) return false;
  record->deviceName = printer.printerName().toStdString();
  record->outputFile = printer.outputFileName().toStdString();
  QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Point).size();
  record->paperWidthPoints = static_cast<int32_t>(paper.width());
  record->paperHeightPoints = static_cast<int32_t>(paper.height());
  record->landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
  record->chosen = true;
  return true;
}

bool xp_print_printer_available(const PrintRecord* record) {
  if (!record) {
    reportToolkitError("xp_print_printer_available", "print", ToolkitErrorCode::nullPointer);
    return false;
  }
  if (!record->outputFile.empty()) return true;
  std::string name = printerNameOf(*record);
  return !name.empty() && !QPrinterInfo::printerInfo(toQt(name)).isNull();
}

ToolkitObject* xp_print_create_win(const PrintRecord* record, const std::string& title) {
  if (!record) {
    reportToolkitError("xp_print_create_win", "print", ToolkitErrorCode::nullPointer);
    return nullptr;
  }
  std::unique_ptr<QPrinter> printer = printerFor(*record);
  if (!printer) return nullptr;
  printer->setDocName(toQt(title));
  QSize size = printableSize(*printer);
  if (size.isEmpty()) return nullptr;
  ToolkitObject* job = newToolkitObject(ObjectKind::printJob);
  auto surface = std::make_unique<PrintJobSurface>(*job, std::move(printer), size.width(), size.height());
  if (surface->surface().width() != size.width() || !surface->begin(title)) {
    freeToolkitObject(job);
    return nullptr;
  }
  job->title = title;
  job->pixelWidth = size.width();
  job->pixelHeight = size.height();
  job->drawable = std::move(surface);
  return job;
}

bool xp_print_start_page(ToolkitObject* job) {
  PrintJobSurface* surface = jobSurface(job, "xp_print_start_page");
  return surface && surface->startPage();
}

bool xp_print_end_page(ToolkitObject* job) {
  if (!jobSurface(job, "xp_print_end_page")) return false;
  PrintJobSurface* surface = afterAbortCheck(job);
  return surface && surface->endPage();
}

bool xp_print_next_band(ToolkitObject* job, Rect* band) {
  if (!jobSurface(job, "xp_print_next_band")) return false;
  if (!band) {
    reportToolkitError("xp_print_next_band", "print", ToolkitErrorCode::nullPointer);
    return false;
  }
  PrintJobSurface* surface = afterAbortCheck(job);
  return surface && surface->nextBand(band);
}

int32_t xp_print_run_job(PrintJobFunction function, intptr_t data) {
  if (!function) {
    reportToolkitError("xp_print_run_job", "print", ToolkitErrorCode::nullPointer);
    return 0;
  }
  return function(data);
}

void defaultPrintablePage(int32_t* width, int32_t* height) {
  *width = *height = 0;
  std::unique_ptr<QPrinter> printer = printerFor(xp_print_default_record());
  if (!printer) return;
  QSize size = printableSize(*printer);
  *width = size.width();
  *height = size.height();
}

}  // namespace korvel
