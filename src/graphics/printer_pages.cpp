/*
 * Prints plain text page by page. The text is first split into lines, with tabs expanded and form
 * feeds kept as page marks; printPage() then draws as many lines as fit and moves the shared index
 * on until none remain. The print record comes from a replaceable source, which the availability
 * check and printOnPrinter() both ask.
 */
#include "graphics/printer_pages.h"

#include <algorithm>
#include <vector>

#include "toolkit/draw.h"
#include "toolkit/font.h"
#include "toolkit/window_operations.h"

namespace korvel {

namespace {

constexpr const char* kPrinterFont = "Courier New";
constexpr int32_t kPrinterFontSize = 10;
constexpr size_t kTabColumns = 8;

PrintRecord defaultRecord() { return xp_print_default_record(); }

PrinterRecordSource& recordSource() {
  static PrinterRecordSource source = defaultRecord;
  return source;
}

struct PrintedLine {
  std::string text;
  bool newPage;  // a form feed came before it
};

// A line end always yields a line, even an empty one, while a form feed yields one only if
// something was pending. So "a\n\fb" gives "a" and then "b" on a new page, with no blank line
// between, and two form feeds in a row start one page.
std::vector<PrintedLine> linesOf(std::string_view text) {
  std::vector<PrintedLine> lines;
  PrintedLine line{{}, false};
  bool pending = false;  // the current line holds something, if only a line end
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n' || c == '\f') {
      if (c == '\n' || pending || !line.text.empty()) lines.push_back(std::move(line));
      line = PrintedLine{{}, c == '\f'};
      pending = false;
      continue;
    }
    if (c == '\t') {
      // Fills up to the next multiple of 8: after 3 characters a tab adds 5 spaces, after 8 it
      // adds 8.
      line.text.append(kTabColumns - line.text.size() % kTabColumns, ' ');
    } else {
      line.text += c;
    }
    pending = true;
  }
  if (pending) lines.push_back(std::move(line));
  return lines;
}

// The fixed-pitch font of the page, made for its resolution; destroyed with the job.
class PrinterFont {
 public:
  explicit PrinterFont(ToolkitObject* page) : font_(xp_font_create()) {
    xp_font_set_family(font_, kPrinterFont);
    xp_font_set_size(font_, kPrinterFontSize);
    xp_dwin_set_font(page, font_);
    xp_font_map(font_, page);
  }
  ~PrinterFont() { xp_font_destroy(font_); }
  PrinterFont(const PrinterFont&) = delete;
  PrinterFont& operator=(const PrinterFont&) = delete;

 private:
  ToolkitFont* font_;
};

// One page from line `next` on, until the page is full (one line at least) or a line that a form
// feed put on a new page.
bool printPage(ToolkitObject* page, const std::vector<PrintedLine>& lines, size_t& next) {
  int32_t leading = 0, ascent = 0, descent = 0;
  xp_dwin_get_font_metrics(page, &leading, &ascent, &descent);
  // At least 1, so that the baseline moves with each line and equals the ascent only for the first
  // line of a page.
  const int32_t lineHeight = std::max(leading + ascent + descent, 1);
  const int32_t height = xp_vobj_get_client_rect(page).height();
  bool printed = xp_print_start_page(page);
  for (int32_t baseline = ascent; next < lines.size(); baseline += lineHeight) {
    const PrintedLine& line = lines[next];
    // The first line is drawn whatever its mark or height, which guarantees progress. With ascent
    // 12, descent 4, line height 16 and page height 40, baselines 12 and 28 fit and 44 ends the
    // page.
    if (baseline != ascent && (line.newPage || baseline + descent > height)) break;
    xp_dwin_draw_text(page, 1, baseline, line.text.data(), static_cast<int32_t>(line.text.size()));
    ++next;
  }
  // The page is ended even when starting it failed.
  return xp_print_end_page(page) && printed;
}

}  // namespace

bool printerAvailable() {
  const PrintRecord record = recordSource()();
  return xp_print_printer_available(&record);
}

bool printOnPrinter(const std::string& title, std::string_view text) {
  return printPlainText(recordSource()(), title, text);
}

bool printPlainText(const PrintRecord& record, const std::string& title, std::string_view text) {
  const std::vector<PrintedLine> lines = linesOf(text);
  ToolkitObject* page = xp_print_create_win(&record, title);
  if (page == nullptr) return false;
  DrawTools tools;
  xp_dwin_get_draw_ctools(page, &tools);
  tools.penColour = kBlack;
  tools.foregroundColour = kBlack;
  tools.backgroundColour = kWhite;
  xp_dwin_set_draw_ctools(page, &tools);
  bool printed = true;
  {
    // The inner block destroys the font before the page it was set on.
    const PrinterFont font(page);
    // printPage() stands first in the condition, so a failed page is remembered but the remaining
    // ones are still tried. Empty text prints no page and counts as success.
    for (size_t next = 0; next < lines.size();) printed = printPage(page, lines, next) && printed;
  }
  xp_vobj_destroy(page);
  return printed;
}

// A null source brings back the default record.
void setPrinterRecordSource(PrinterRecordSource source) { recordSource() = source ? source : defaultRecord; }

}  // namespace korvel
