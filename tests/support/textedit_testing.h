// Helpers of the text edit tests: an editor in a recording host window, in the fixed-pitch font so
// that every character is as wide as an "x", and the keys and text it is given.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/toolkit_testing.h"
#include "toolkit/draw.h"
#include "toolkit/font.h"
#include "toolkit/textedit.h"

namespace korvel::test {

// The host window's handler records every event and passes the keys on to the editor, as the
// object layer's handler does.
inline ToolkitObject*& keyTarget() {
  // The function is inline, so every file that includes this header shares this one pointer.
  // Editor's constructor points it at its edit object and the destructor sets it back to null.
  static ToolkitObject* editor = nullptr;
  return editor;
}

// The event is recorded before it is passed on, so it stands in the list ahead of whatever the
// editor's reaction adds. The host gets this handler before Editor has created its edit object;
// until then the key target is null, and the live check keeps keys from it.
inline int32_t recordAndPassKeys(ToolkitObject* object, const ToolkitEvent& event) {
  recordEvent(object, event);
  if (event.type == ToolkitEventKind::character && isLiveObject(keyTarget())) xp_tx_process_event(keyTarget(), event);
  return 0;
}

// The arguments of one scroll callback, in the callback's own order. The defaulted comparison lets
// a test compare the whole list of calls with an expected one.
struct ScrollCall {
  int32_t firstLine, lineCount, horizontalOffset;
  bool operator==(const ScrollCall&) const = default;
};

inline std::vector<ScrollCall>& scrollCalls() {
  static std::vector<ScrollCall> calls;
  return calls;
}

inline void recordScroll(ToolkitObject*, int32_t firstLine, int32_t lineCount, int32_t horizontalOffset) {
  scrollCalls().push_back({firstLine, lineCount, horizontalOffset});
}

// Use one Editor at a time: the recorded events, the scroll calls and the key target are shared,
// so a second one would clear the lists and take over the keys.
class Editor {
 public:
  // `columns` and `rows` size the editor in characters and lines of its font.
  explicit Editor(uint32_t flags = kTextEditWrap, int columns = 20, int rows = 4) {
    recordedEvents().clear();
    scrollCalls().clear();
    WindowDef def;
    def.type = ObjectKind::documentWindow;
    def.rect = Rect{40, 50, 440, 350};
    def.title = "text edit host";
    def.flags = kAllDecorations;
    host_ = xp_win_create_def(def, taskWindow(), false, recordAndPassKeys, 0);
    font_ = xp_font_create();
    xp_font_set_family(font_, "fixed");
    xp_font_set_size(font_, 10);
    editor_ = xp_tx_create(host_, Rect{kLeft, kTop, kLeft + 100, kTop + 100}, flags, font_, 0, 0);
    keyTarget() = editor_;
    charWidth_ = xp_dwin_get_text_width(editor_, "x", 1);
    int32_t leading = 0, ascent = 0, descent = 0;
    xp_dwin_get_font_metrics(editor_, &leading, &ascent, &descent);
    lineHeight_ = leading + ascent + descent;
    resize(columns * charWidth_, rows * lineHeight_);
    drainMessages();
    // Creation and the first sizing leave events behind; they are drained and dropped, and the
    // scroll callback is installed last, so that a test sees only what it caused itself.
    recordedEvents().clear();
    xp_tx_set_scroll_callback(editor_, recordScroll);
  }
  ~Editor() {
    // The key target goes first, so that no key reaches the editor during the tear-down. A test
    // may have destroyed the host already, hence the live check, and the font is destroyed only
    // after the host.
    keyTarget() = nullptr;
    if (isLiveObject(host_)) xp_vobj_destroy(host_);
    xp_font_destroy(font_);
    drainMessages();
  }
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  static constexpr int kLeft = 30, kTop = 20;  // the editor's place in the host

  ToolkitObject* object() const { return editor_; }
  ToolkitObject* host() const { return host_; }
  QWidget* client() const { return editor_->window->client(); }
  int charWidth() const { return charWidth_; }
  int lineHeight() const { return lineHeight_; }

  void resize(int width, int height) const { xp_tx_move(editor_, Rect{kLeft, kTop, kLeft + width, kTop + height}); }

  void add(std::initializer_list<const char*> paragraphs) const {
    for (const char* p : paragraphs) EXPECT_TRUE(xp_tx_add_par(editor_, kTextEditAppend, p));
  }

  // Gives the key straight to the editor, without going through the host's handler.
  void key(int32_t code, bool shift = false) const {
    ToolkitEvent e;
    e.type = ToolkitEventKind::character;
    e.key = code;
    e.shift = shift ? 1 : 0;
    xp_tx_process_event(editor_, e);
  }
  void type(const std::string& text) const {
    // Without the cast a byte such as 0x80 would become the key -128 where char is signed, instead
    // of 128.
    for (char c : text) key(static_cast<unsigned char>(c));
  }

  // One inner list for each paragraph, with one string for each line as laid out, so a wrapped
  // paragraph has several.
  std::vector<std::vector<std::string>> paragraphs() const {
    std::vector<std::vector<std::string>> all;
    for (int32_t p = 0; p < xp_tx_get_num_pars(editor_); p++) {
      std::vector<std::string> lines;
      for (int32_t l = 0; l < xp_tx_get_num_par_lines(editor_, p); l++) {
        std::string line;
        xp_tx_get_line(editor_, p, l, &line);
        lines.push_back(line);
      }
      all.push_back(lines);
    }
    return all;
  }

  TextPosition start() const {
    TextPosition s, e;
    xp_tx_get_sel(editor_, &s, &e);
    return s;
  }
  TextPosition end() const {
    TextPosition s, e;
    xp_tx_get_sel(editor_, &s, &e);
    return e;
  }
  void select(TextPosition from, TextPosition to) const { xp_tx_set_sel(editor_, from, to); }
  void caretAt(TextPosition at) const { select(at, at); }

  TextEditOrigin origin() const {
    TextEditOrigin o;
    xp_tx_get_origin(editor_, &o);
    return o;
  }

  Surface& surface() const { return drawableOf(editor_)->surface(); }

 private:
  ToolkitObject* host_ = nullptr;
  ToolkitFont* font_ = nullptr;
  ToolkitObject* editor_ = nullptr;
  int charWidth_ = 0, lineHeight_ = 0;
};

using Paragraphs = std::vector<std::vector<std::string>>;

}  // namespace korvel::test
