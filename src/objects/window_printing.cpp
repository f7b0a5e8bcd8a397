#include "objects/window_printing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/box_keep.h"
#include "graphics/box_show.h"
#include "graphics/output_window.h"
#include "objects/object_errors.h"
#include "objects/window_callbacks.h"
#include "objects/window_objects.h"
#include "objects/window_records.h"
#include "toolkit/draw.h"
#include "toolkit/font.h"
#include "toolkit/printing.h"
#include "toolkit/window_operations.h"
#include "values/array_value.h"
#include "vm/builtin_table.h"
#include "vm/dispatch.h"
#include "vm/machine.h"
#include "vm/operands.h"
#include "vm/reentry.h"

namespace korvel {

namespace {

constexpr int32_t kCopyMode = 3;  // the source as it is (box show's raster modes)

bool printerReady(const PrintRecord* record) { return record != nullptr && xp_print_printer_available(record); }

// ---- printer windows ----

struct PrinterWindowJob {
  int32_t index;
  const PrintRecord* printer;
  std::string title;
};

// The record of a printer window: a new window's start values on the page, without a backing
// pixmap or parent.
void startPrinterRecord(WindowRecord& record, ToolkitObject* page, const std::string& title) {
  startWindowRecord(record);
  record.slot = SlotState::kInUse;
  record.toolkitWindow = page;
  record.kind = kPrintWindowKind;
  record.keepBackingPixmap = 0;
  record.title = title;
  record.shown = ShownState::kShown;
  const Rect client = xp_vobj_get_client_rect(page);
  record.clientWidth = client.width();
  record.clientHeight = client.height();
  applyWindowFont(record);
  applyWindowTools(record);
}

// The window the program was in is where method 99 takes it back to after the job; inside a
// callback the printer window is only noted for that return.
void enterPrinterWindow(int32_t index) {
  if (windowsReady()) setSavedWindow(currentWindowIndex());
  makeWindowCurrentOrSaved(index);
}

// Runs the program on the page until FREE of the window ends the nested run. Method 99, with
// which the program ends the job, pops the polling flag pushed here.
int32_t runPrinterWindowJob(intptr_t data) {
  const auto& job = *reinterpret_cast<const PrinterWindowJob*>(data);
  ToolkitObject* page = xp_print_create_win(job.printer, job.title);
  if (page == nullptr) return 0;
  startPrinterRecord(windowRecord(job.index), page, job.title);
  enterPrinterWindow(job.index);
  xp_print_start_page(page);
  runNestedJob();
  return 1;
}

// ---- a window's picture on a page ----

struct WindowPrintJob {
  int32_t index;
};

// While the window is printed its drawing goes to the page; its backing pixmap is left out so
// that objects drawn to the page's scale do not land on it.
class PrintingSwitch {
 public:
  PrintingSwitch(WindowRecord& record, ToolkitObject* page)
      : record_(record), window_(record.toolkitWindow), pixmap_(record.backingPixmap) {
    record.printing = 1;
    record.toolkitWindow = page;
    record.backingPixmap = nullptr;
  }
  ~PrintingSwitch() {
    record_.toolkitWindow = window_;
    record_.backingPixmap = pixmap_;
    record_.printing = 0;
  }
  PrintingSwitch(const PrintingSwitch&) = delete;
  PrintingSwitch& operator=(const PrintingSwitch&) = delete;

 private:
  WindowRecord& record_;
  ToolkitObject* window_;
  ToolkitObject* pixmap_;
};

int32_t scaled(int32_t v, double scale) { return static_cast<int32_t>(std::lround(v * scale)); }

// One quarter of the client area (left, top, width, height), stretched to the page's scale.
void copyQuarter(ToolkitObject* source, ToolkitObject* page, const Rect& quarter, double scale) {
  if (quarter.isEmpty()) return;
  const std::vector<uint8_t> image =
      keepBox(source, quarter.left, quarter.top, quarter.right - 1, quarter.bottom - 1, displayBoxFormat());
  StretchedShow where;
  where.sourceX = 0;
  where.sourceBottom = quarter.height() - 1;
  where.left = scaled(quarter.left, scale);
  where.bottom = scaled(quarter.bottom, scale) - 1;
  where.width = scaled(quarter.right, scale) - where.left;
  where.height = scaled(quarter.bottom, scale) - scaled(quarter.top, scale);
  showImageStretched(page, where, image, kCopyMode);
}

// The client area to the page's scale, keeping its aspect, in four quarters so that no copy
// holds the whole picture at once.
void copyPicture(ToolkitObject* source, ToolkitObject* page, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  const Rect pageRect = xp_vobj_get_client_rect(page);
  const double scale =
      std::min(static_cast<double>(pageRect.width()) / width, static_cast<double>(pageRect.height()) / height);
  const int32_t midX = width / 2, midY = height / 2;
  copyQuarter(source, page, Rect{0, 0, midX, midY}, scale);
  copyQuarter(source, page, Rect{midX, 0, width, midY}, scale);
  copyQuarter(source, page, Rect{0, midY, midX, height}, scale);
  copyQuarter(source, page, Rect{midX, midY, width, height}, scale);
}

int32_t printWindowPicture(intptr_t data) {
  WindowRecord& record = windowRecord(reinterpret_cast<const WindowPrintJob*>(data)->index);
  ToolkitObject* page = xp_print_create_win(record.printRecord.get(), record.title);
  if (page == nullptr) return 0;
  DrawTools tools;
  xp_dwin_get_draw_ctools(record.toolkitWindow, &tools);
  xp_dwin_set_draw_ctools(page, &tools);
  ToolkitObject* source = record.backingPixmap ? record.backingPixmap : record.toolkitWindow;
  bool printed = false;
  {
    const PrintingSwitch printing(record, page);
    printed = xp_print_start_page(page);
    copyPicture(source, page, record.clientWidth, record.clientHeight);
    postDrawRefresh(record, false);
    printed = xp_print_end_page(page) && printed;
  }
  xp_vobj_destroy(page);
  return printed ? 1 : 0;
}

// ---- lines of text ----

struct TextLinesJob {
  const WindowRecord* window;
  std::vector<std::string> lines;
};

// The window's font, made anew for the page's resolution; destroyed with the job.
class PageFont {
 public:
  PageFont(const FontRecord& from, ToolkitObject* page) : font_(xp_font_create()) {
    xp_font_set_family(font_, from.family.c_str());
    xp_font_set_style(font_, from.style);
    xp_font_set_size(font_, from.size > 0 ? from.size : 10);
    xp_dwin_set_font(page, font_);
    xp_font_map(font_, page);
  }
  ~PageFont() { xp_font_destroy(font_); }
  PageFont(const PageFont&) = delete;
  PageFont& operator=(const PageFont&) = delete;

 private:
  ToolkitFont* font_;
};

bool isFormFeed(const std::string& line) { return !line.empty() && line[0] == '\f'; }

// One page from line `next` on: lines move down from the ascent by the line height until the
// page is full (one line at least), or a form feed line, which is left out, ends it.
bool printPage(ToolkitObject* page, const std::vector<std::string>& lines, size_t& next) {
  int32_t leading = 0, ascent = 0, descent = 0;
  xp_dwin_get_font_metrics(page, &leading, &ascent, &descent);
  const int32_t lineHeight = std::max(leading + ascent + descent, 1);
  const int32_t height = xp_vobj_get_client_rect(page).height();
  bool printed = xp_print_start_page(page);
  for (int32_t baseline = ascent; next < lines.size(); baseline += lineHeight) {
    const std::string& line = lines[next];
    if (isFormFeed(line)) {
      ++next;
      break;
    }
    if (baseline != ascent && baseline + descent > height) break;
    xp_dwin_draw_text(page, 1, baseline, line.data(), static_cast<int32_t>(line.size()));
    ++next;
  }
  return xp_print_end_page(page) && printed;
}

int32_t printTextLinesJob(intptr_t data) {
  const auto& job = *reinterpret_cast<const TextLinesJob*>(data);
  ToolkitObject* page = xp_print_create_win(job.window->printRecord.get(), job.window->title);
  if (page == nullptr) return 0;
  xp_win_set_cursor(job.window->toolkitWindow, kWaitCursorShape);
  DrawTools tools;
  xp_dwin_get_draw_ctools(page, &tools);
  tools.penColour = kBlack;
  tools.foregroundColour = kBlack;
  tools.backgroundColour = kWhite;
  xp_dwin_set_draw_ctools(page, &tools);
  bool printed = true;
  {
    const PageFont font(*job.window->font, page);
    for (size_t next = 0; next < job.lines.size();) printed = printPage(page, job.lines, next) && printed;
  }
  xp_vobj_destroy(page);
  return printed ? 1 : 0;
}

std::vector<std::string> linesOf(const AddressCell* cell) {
  const ArrayValue* a = cellArray(cell);
  std::vector<std::string> lines;
  lines.reserve(a->storageCount);
  for (uint32_t i = 0; i < a->storageCount; ++i) {
    const StringValue* s = slotString(&a->strings()[i]);
    lines.emplace_back(reinterpret_cast<const char*>(s->bytes()), s->length);
  }
  return lines;
}

// The window shows the wait pointer, which also keeps keys out, while the lines print.
void printTextLines() {
  const AddressCell* cell = StringArrayOperand();
  WindowRecord& window = currentWindowRecord();
  if (!printerReady(window.printRecord.get()) || window.toolkitWindow == nullptr || !window.font) return;
  TextLinesJob job{&window, linesOf(cell)};
  const int16_t cursor = window.mouseCursor;
  window.mouseCursor = kWaitCursorShape;
  const int32_t printed = xp_print_run_job(printTextLinesJob, reinterpret_cast<intptr_t>(&job));
  window.mouseCursor = cursor;
  xp_win_set_cursor(window.toolkitWindow, cursor);
  if (!printed) RaiseError(err::kDiskTrouble);
}

constexpr BuiltinEntry kPrintBuiltins[] = {
    {450, "print text lines", printTextLines, "SA lines",
     "prints the array's elements as text lines on the current window's printer", "9002"},
};

WindowRecord& printerWindow(int32_t index) {
  WindowRecord& record = validWindow(index);
  if (record.kind != kPrintWindowKind) RaiseError(err::kUnknownWindowType);
  return record;
}

}  // namespace

void createPrinterWindow(ObjectCall& call, ObjectSlotKind) {
  call.texts.need(1);
  PrinterWindowJob job{0, currentWindowRecord().printRecord.get(), call.texts.take()};
  job.index = reserveWindowSlot();
  call.newId = job.index;
  if (call.storeNewId) call.storeNewId(job.index);
  if (!printerReady(job.printer)) {
    call.numbers.replaceWith(integerNumber(0));
    return;
  }
  call.numbers.replaceWith(integerNumber(1));
  // The program runs inside the job; what it finds in its variables afterwards is its own.
  publishAnswers(call);
  if (!xp_print_run_job(runPrinterWindowJob, reinterpret_cast<intptr_t>(&job))) {
    RaiseError(err::kUnableToShowWindow);
  }
}

void endPrinterWindowJob(WindowRecord& record) {
  xp_print_end_page(record.toolkitWindow);
  if (record.font && record.font->font) xp_font_destroy(record.font->font);
  record.pen.reset();
  record.brush.reset();
  record.font.reset();
  record.name.reset();
  record.objects = ObjectList{};
  record.channelWords.clear();
  record.title.clear();
  record.controls.clear();
  endNestedRun();
}

void printWindow(ObjectCall& call) {
  WindowRecord& record = validWindow(call.id);
  if (record.toolkitWindow == nullptr || record.kind == kPrintWindowKind) return;
  if (!printerReady(record.printRecord.get())) return;
  WindowPrintJob job{call.id};
  if (!xp_print_run_job(printWindowPicture, reinterpret_cast<intptr_t>(&job))) RaiseError(err::kDiskTrouble);
}

void printSetup(ObjectCall& call) {
  WindowRecord& record = validWindow(call.id == -1 ? currentWindowIndex() : call.id);
  xp_print_setup_dialog(record.printRecord.get());
}

void newPage(ObjectCall& call) {
  WindowRecord& record = printerWindow(call.id);
  const bool ended = xp_print_end_page(record.toolkitWindow);
  const bool started = xp_print_start_page(record.toolkitWindow);
  produceInteger(call.numbers, ended && started ? 1 : 0);
}

void nextBand(ObjectCall& call) {
  WindowRecord& record = printerWindow(call.id);
  Rect band;
  produceInteger(call.numbers, xp_print_next_band(record.toolkitWindow, &band) ? 1 : 0);
}

void registerPrintBuiltins() { registerBuiltins(kPrintBuiltins, BuiltinGroup::objects); }

}  // namespace korvel
