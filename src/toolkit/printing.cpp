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
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/debug_log.h"
#include "platform/message_box.h"
#include "toolkit/control_host.h"
#include "toolkit/font_host.h"
#include "toolkit/print_target.h"
#include "toolkit/qt_text.h"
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
  // With these hints the window has a title bar but no close button, which leaves Cancel as the
  // way to stop.
  auto* dialog = new QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  dialog->setObjectName("printAbortDialog");
  dialog->setWindowTitle(QGuiApplication::applicationDisplayName());
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(new QLabel(QStringLiteral("Printing \"%1\"").arg(toQt(title)), dialog));
  auto* cancel = new QPushButton("Cancel", dialog);
  // The handler holds its own share of the flag, so a late click still writes to valid memory
  // after the job is gone.
  QObject::connect(cancel, &QPushButton::clicked, dialog, [aborted] { *aborted = true; });
  layout->addWidget(cancel);
  dialog->show();
  return dialog;
}

// A job file numbered for this job: removed again unless the job was begun and not aborted, so
// that a refused or stopped job leaves no empty or partial file behind.
class JobFile {
 public:
  JobFile(std::string path, bool claimed) : path_(std::move(path)), claimed_(claimed) {}
  ~JobFile() {
    if (claimed_ && !keep_) std::remove(path_.c_str());
  }
  JobFile(const JobFile&) = delete;
  JobFile& operator=(const JobFile&) = delete;

  const std::string& path() const { return path_; }
  void keep(bool keep) { keep_ = keep; }

 private:
  std::string path_;  // empty for a job on a printer
  bool claimed_;
  bool keep_ = false;
};

void reportPrintFailure(const std::string& title, const std::string& problem) {
  std::fprintf(stderr, "print job \"%s\": %s\n", title.c_str(), problem.c_str());
  DebugLog("print job \"%s\": %s", title.c_str(), problem.c_str());
}

// The page is sent as its picture; its text goes over it as text that is not seen, as a scanned
// page's recognised text does, so that the printed document can be searched and its text copied.
void drawInvisibleText(QPainter& painter, const DrawnText& text) {
  painter.save();
  painter.setClipRect(QRect(text.clip.left, text.clip.top, text.clip.width(), text.clip.height()));
  painter.setFont(text.font->font);
  painter.setPen(QColor(0, 0, 0, 0));
  painter.drawText(QPoint(text.x, text.baseline), toQt(text.text));
  painter.restore();
}

// The job's page: drawing goes to the surface, and each ended page is painted onto the printer.
class PrintJobSurface : public Drawable {
 public:
  PrintJobSurface(ToolkitObject& owner, std::unique_ptr<QPrinter> printer, std::unique_ptr<JobFile> file, int width,
                  int height)
      : owner_(owner), file_(std::move(file)), surface_(width, height), printer_(std::move(printer)) {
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
  DrawTools& toolsRecord() override { return owner_.tools; }
  void changed(const Rect&) override {}
  void textDrawn(const DrawnText& text) override {
    if (pageOpen_) pageText_.push_back(text);
  }

  bool begin(const std::string& title) {
    const std::string printer = printer_->printerName().toStdString();
    const bool toFile = !file_->path().empty();
    if (!painter_.begin(printer_.get())) {
      reportPrintFailure(title,
                         toFile ? "cannot write " + file_->path() : "the printer " + printer + " refused the document");
      return false;
    }
    file_->keep(true);
    DebugLog("print job \"%s\": %s", title.c_str(), toFile ? file_->path().c_str() : ("printer " + printer).c_str());
    abortDialog_ = makeAbortDialog(title, aborted_);
    return true;
  }

  const std::string& outputFile() const { return file_->path(); }

  bool aborted() const { return *aborted_; }

  bool startPage() {
    if (aborted()) return false;
    if (pageOpen_) return true;
    if (pagesPrinted_ > 0 && !printer_->newPage()) return false;
    surface_.host().image.fill(Qt::white);
    pageText_.clear();
    pageOpen_ = true;
    bandGiven_ = false;
    return true;
  }

  bool endPage() {
    if (!pageOpen_) return false;
    pageOpen_ = false;
    if (aborted()) return false;
    painter_.drawImage(QPoint(0, 0), surface_.host().image);
    for (const DrawnText& text : pageText_) drawInvisibleText(painter_, text);
    pageText_.clear();
    ++pagesPrinted_;
    return true;
  }

  // The page is a single band: the first call after startPage gives all of it, the next returns
  // false and ends the caller's band loop.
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
    file_->keep(false);
  }

 private:
  ToolkitObject& owner_;
  std::unique_ptr<JobFile> file_;  // before the printer: removed after the printer let go of it
  Surface surface_;
  std::unique_ptr<QPrinter> printer_;
  QPainter painter_;  // after the printer: it ends first
  QPointer<QWidget> abortDialog_;
  std::shared_ptr<bool> aborted_ = std::make_shared<bool>(false);
  std::vector<DrawnText> pageText_;  // the open page's text, in the order it was drawn
  bool pageOpen_ = false;
  bool bandGiven_ = false;
  bool abortHandled_ = false;
  int pagesPrinted_ = 0;
};

void applyPage(QPrinter& printer, const PrintRecord& record) {
  // Both sides must be positive, or the printer keeps its own paper size.
  if (record.paperWidthPoints > 0 && record.paperHeightPoints > 0) {
    printer.setPageSize(QPageSize(QSize(record.paperWidthPoints, record.paperHeightPoints), QPageSize::Point));
  }
  printer.setPageOrientation(record.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  // Zero is a real margin here; a negative value keeps the printer's own.
  if (record.marginPoints >= 0) {
    double m = record.marginPoints;
    printer.setPageMargins(QMarginsF(m, m, m, m), QPageLayout::Point);
  }
}

// A printer for the record on the target's printer, or writing PDF into `pdfFile` (a PDF printer
// without a file measures the page); nullptr when the printer cannot be used.
std::unique_ptr<QPrinter> printerFor(const PrintRecord& record, const PrintTarget& target, const std::string& pdfFile) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (target.printerName.empty()) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    if (!pdfFile.empty()) printer->setOutputFileName(QString::fromStdString(pdfFile));
  } else {
    printer->setPrinterName(QString::fromStdString(target.printerName));
    if (!printer->isValid()) return nullptr;
  }
  printer->setResolution(kPrintDotsPerInch);
  applyPage(*printer, record);
  return printer;
}

// The file of a job that prints into PDF: the record's own, else the next free job-N.pdf of the
// target's directory. Nullptr, reported, when no file can be made.
std::unique_ptr<JobFile> jobFileFor(const PrintTarget& target, const std::string& title) {
  if (target.pdfDirectory.empty()) return std::make_unique<JobFile>(target.pdfFile, false);
  std::string problem;
  std::string path = claimPrintJobFile(target.pdfDirectory, &problem);
  if (path.empty()) {
    reportPrintFailure(title, problem);
    return nullptr;
  }
  return std::make_unique<JobFile>(path, true);
}

// The printable page: the physical page less the unprintable offset on both sides.
QSize printableSize(const QPrinter& printer) {
  // The left and top offsets stand for both sides. Letter paper at 300 dots per inch is 2550 ×
  // 3300; with an offset of 75 on each axis it gives 2400 × 3150.
  QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
  QPoint offset = printer.pageRect(QPrinter::DevicePixel).toRect().topLeft();
  return QSize(printableExtent(paper.width(), offset.x()), printableExtent(paper.height(), offset.y()));
}

PrintJobSurface* jobSurface(ToolkitObject* job, const char* operation) {
  PrintJobSurface* surface = nullptr;
  if (isLiveObject(job) && job->type == ObjectKind::printJob)
    surface = dynamic_cast<PrintJobSurface*>(job->drawable.get());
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
  // An offset of 60 on a side of 100 gives -20, which becomes 0; a negative offset cannot push the
  // result above the physical extent.
  return static_cast<int32_t>(std::clamp<int64_t>(extent, 0, physical > 0 ? physical : 0));
}

// The record leaves the printer unnamed, which means the default printer: asking the system for
// its name loads the print support and talks to the print server, which every window would pay
// for at its creation whether it ever prints or not.
PrintRecord xp_print_default_record() { return PrintRecord{}; }

bool xp_print_setup_dialog(PrintRecord* record) {
  if (!record) {
    reportToolkitError("xp_print_setup_dialog", "print", ToolkitErrorCode::nullPointer);
    return false;
  }
  if (dialogsAnsweredForPerson()) {
    const std::string printer =
        record->deviceName.empty() ? QPrinterInfo::defaultPrinterName().toStdString() : record->deviceName;
    reportHeadlessAnswer("print dialog", kPrintDialogTitle, printer, "cancelled");
    return false;
  }
  QPrinter printer;
  if (!record->deviceName.empty()) printer.setPrinterName(QString::fromStdString(record->deviceName));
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
  // Without the record's printer the job prints into a PDF file, which can always be tried; a
  // file that cannot be made fails the job itself, so that the program hears of it.
  return true;
}

ToolkitObject* xp_print_create_win(const PrintRecord* record, const std::string& title) {
  if (!record) {
    reportToolkitError("xp_print_create_win", "print", ToolkitErrorCode::nullPointer);
    return nullptr;
  }
  const PrintTarget target = printTargetFor(*record);
  std::unique_ptr<JobFile> file = jobFileFor(target, title);
  if (!file) return nullptr;
  std::unique_ptr<QPrinter> printer = printerFor(*record, target, file->path());
  if (!printer) {
    reportPrintFailure(title, "the printer " + target.printerName + " cannot be used");
    return nullptr;
  }
  printer->setDocName(toQt(title));
  QSize size = printableSize(*printer);
  if (size.isEmpty()) {
    reportPrintFailure(title, "the page has no printable area");
    return nullptr;
  }
  ToolkitObject* job = newToolkitObject(ObjectKind::printJob);
  auto surface =
      std::make_unique<PrintJobSurface>(*job, std::move(printer), std::move(file), size.width(), size.height());
  if (surface->storedSurface().width() != size.width()) reportPrintFailure(title, "no memory for a page");
  if (surface->storedSurface().width() != size.width() || !surface->begin(title)) {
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
  // This call only validates and reports. Its pointer is not kept, because the events processed
  // next may destroy the surface.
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

std::string printJobOutputFile(ToolkitObject* job) {
  PrintJobSurface* surface = jobSurface(job, "printJobOutputFile");
  return surface ? surface->outputFile() : std::string();
}

void defaultPrintablePage(int32_t* width, int32_t* height) {
  *width = *height = 0;
  const PrintRecord record = xp_print_default_record();
  std::unique_ptr<QPrinter> printer = printerFor(record, printTargetFor(record), "");
  if (!printer) return;
  QSize size = printableSize(*printer);
  *width = size.width();
  *height = size.height();
}

}  // namespace korvel
