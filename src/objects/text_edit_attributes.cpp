/*
 * Serves reads and writes of a text edit's attributes from one table that pairs each number with a
 * set and a get handler. The two entry points at the end look the number up, refuse a direction
 * that has no handler, and otherwise call the handler, which takes its operands from the call's
 * lists and puts its answers there. A text edit has two homes for its state: the record, which
 * alone counts while no toolkit editor is live, and the editor itself. Handlers therefore ask
 * liveEditor first and fall back on the record when it gives nullptr.
 */
#include "objects/text_edit_attributes.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>

#include "base/errors.h"
#include "objects/attribute_values.h"
#include "objects/object_errors.h"
#include "objects/text_edit_methods.h"
#include "objects/text_edit_realise.h"
#include "objects/text_edit_text.h"
#include "toolkit/draw.h"
#include "toolkit/textedit.h"
#include "toolkit/window_operations.h"
#include "vm/exceptions.h"

namespace korvel {

namespace {

using Handler = void (*)(ObjectSlot&, ObjectCall&);

struct Attribute {
  int32_t number;
  Handler set;  // nullptr: SET is not allowed
  Handler get;  // nullptr: GET is not allowed
};

int32_t number(ObjectCall& c) { return takeInteger(c.numbers); }
void give(ObjectCall& c, int32_t v) { produceInteger(c.numbers, v); }
const std::string& text(ObjectCall& c) {
  c.texts.need(1);
  return c.texts.take();
}
void giveText(ObjectCall& c, std::string v) { c.texts.produce(std::move(v)); }

TextEditRecord& record(ObjectSlot& s) { return s.control->textEdit; }
// Gives nullptr while the text edit is not shown, and the GET handlers take that as the sign to
// answer from the record.
ToolkitObject* editorOf(ObjectSlot& s) { return liveEditor(record(s)); }

// ---- text ----

// Clearing and refilling a shown text edit can fail only inside the system.
void setText(ObjectSlot& s, ObjectCall& c) {
  TextEditRecord& r = record(s);
  const std::string& value = text(c);
  ToolkitObject* editor = liveEditor(r);
  // Without an editor the text is only stored, and realiseTextEdit adds it paragraph by paragraph
  // later. With one, the record's text is left alone, because the editor then holds the text and
  // unrealiseTextEdit copies it back.
  if (editor == nullptr) {
    r.text = value;
    return;
  }
  // Keeps the editor suspended while it is emptied and refilled, and resumes it on leaving the
  // scope. A text edit the program has suspended itself stays suspended, since the guard then
  // holds no editor.
  TextEditSuspension suspension(r);
  if (!xp_tx_clear(editor)) FatalError("Internal error: Error clearing txedit.");
  for (const std::string& paragraph : splitParagraphs(value)) {
    if (!xp_tx_add_par(editor, kTextEditAppend, paragraph.c_str()))
      FatalError("Internal error: Error adding paragraph.");
  }
}
void getText(ObjectSlot& s, ObjectCall& c) {
  ToolkitObject* editor = editorOf(s);
  // A live editor has to be asked first: the record's text was dropped when the editor was filled.
  // A text never set is answered as an empty string.
  giveText(c, editor ? toolkitText(editor) : record(s).text.value_or(""));
}

// The text edit's scroll bars are not joined to it: the setting is taken and told about.
void takeUnjoinedScrollSetting(ObjectSlot&, ObjectCall& c) {
  std::fputs("Scrollbars physically connected to textedit not implemented!\n", stderr);
  // The number has no effect but is still taken, so that it is not left over in the list.
  number(c);
}

// ---- selection, origin, insertion ----

int16_t word(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// The six numbers are the paragraph, line and character of the start, then the same three of the
// end. Each is clamped to 16 bits, so 40000 is stored as 32767 instead of wrapping to a negative
// number.
void setSelection(ObjectSlot& s, ObjectCall& c) {
  c.numbers.need(6);
  StoredSelection selection;
  for (int16_t& w : selection) w = word(number(c));
  setTextEditSelection(record(s), selection);
}
void getSelection(ObjectSlot& s, ObjectCall& c) {
  for (int16_t w : textEditSelection(record(s))) give(c, w);
}

// Four numbers are answered in either case; without a live editor they are the values a fresh
// TextEditOrigin starts with.
void getOrigin(ObjectSlot& s, ObjectCall& c) {
  TextEditOrigin origin;
  if (ToolkitObject* editor = editorOf(s)) xp_tx_get_origin(editor, &origin);
  give(c, origin.paragraph);
  give(c, origin.line);
  give(c, origin.firstLine);
  give(c, origin.horizontalOffset);
}

// An insertion point is a selection whose start and end are equal: the numbers 2, 0, 5 are stored
// as 2, 0, 5, 2, 0, 5.
void setInsertion(ObjectSlot& s, ObjectCall& c) {
  c.numbers.need(3);
  StoredSelection selection;
  for (size_t i = 0; i < 3; ++i) selection[i] = selection[i + 3] = word(number(c));
  setTextEditSelection(record(s), selection);
}
// Answers the start of the selection, also when the selection is not empty.
void getInsertion(ObjectSlot& s, ObjectCall& c) {
  const StoredSelection selection = textEditSelection(record(s));
  for (size_t i = 0; i < 3; ++i) give(c, selection[i]);
}

// ---- flags ----

void setFlagBit(TextEditRecord& r, int32_t bit, bool on) { r.flags = on ? r.flags | bit : r.flags & ~bit; }

// The flags the toolkit has as attribute bits follow the record's.
template <int32_t kBit, uint32_t kToolkitBit = 0>
void setFlag(ObjectSlot& s, ObjectCall& c) {
  TextEditRecord& r = record(s);
  const bool on = flagValue(number(c));
  setFlagBit(r, kBit, on);
  ToolkitObject* editor = liveEditor(r);
  // A kToolkitBit of 0 marks a flag that lives in the record alone. For the others the record is
  // enough while nothing is shown, as textEditAttributeWord builds the creation flags from it.
  if (kToolkitBit == 0 || editor == nullptr) return;
  // The current word is read back and one bit changed, so the editor's other attribute bits
  // survive.
  const uint32_t flags = xp_tx_get_attr(editor);
  xp_tx_set_attr(editor, on ? flags | kToolkitBit : flags & ~kToolkitBit);
}
template <int32_t kBit>
void getFlag(ObjectSlot& s, ObjectCall& c) {
  give(c, (record(s).flags & kBit) != 0 ? 1 : 0);
}

// Needs a shown text edit, as activation means nothing to the record alone. A value other than 0
// sets the record's bit, but only exactly 1 also activates the editor in the toolkit.
void setActive(ObjectSlot& s, ObjectCall& c) {
  TextEditRecord& r = record(s);
  const int32_t value = number(c);
  ToolkitObject* editor = liveEditor(r);
  if (editor == nullptr) RaiseError(err::kActiveBeforeVisible);
  setFlagBit(r, kTextEditActiveFlag, value != 0);
  if (value == 1) xp_tx_set_active(editor, true);
}
void getActive(ObjectSlot& s, ObjectCall& c) {
  TextEditRecord& r = record(s);
  ToolkitObject* editor = liveEditor(r);
  // The record's bit is not enough: the answer is 1 only while this editor also holds the keyboard
  // focus.
  const bool focused = editor && xp_app_get_focus_vobj() == editor;
  give(c, focused && (r.flags & kTextEditActiveFlag) != 0 ? 1 : 0);
}

// ---- numbers kept for the program ----

template <int32_t TextEditRecord::*kField>
void setField(ObjectSlot& s, ObjectCall& c) {
  record(s).*kField = number(c);
}
// Reads the record even when the text edit is shown. That holds for the margin because setMargin
// stores the number before it tells the editor.
template <int32_t TextEditRecord::*kField>
void getField(ObjectSlot& s, ObjectCall& c) {
  give(c, record(s).*kField);
}

void setMargin(ObjectSlot& s, ObjectCall& c) {
  TextEditRecord& r = record(s);
  r.margin = number(c);
  if (ToolkitObject* editor = liveEditor(r)) xp_tx_set_margin(editor, r.margin);
}

// A limit stored before the text edit is shown takes effect at creation, where zero or less stands
// for INT32_MAX.
void setCharLimit(ObjectSlot& s, ObjectCall& c) {
  TextEditRecord& r = record(s);
  r.charLimit = number(c);
  if (ToolkitObject* editor = liveEditor(r)) xp_tx_set_limit(editor, r.charLimit);
}
void getCharLimit(ObjectSlot& s, ObjectCall& c) {
  ToolkitObject* editor = editorOf(s);
  give(c, editor ? xp_tx_get_limit(editor) : record(s).charLimit);
}

// ---- counts ----

template <ErrorCode kCode>
void refuseSet(ObjectSlot&, ObjectCall&) {
  // The error code comes from the table row. Should this call return, the SET has changed nothing
  // and its operand has not been taken.
  RaiseIfTrapped(kCode);
}

// Where a line wraps is known only to a live editor, so a hidden text edit counts paragraph
// breaks, just as getNumPars does.
void getNumLines(ObjectSlot& s, ObjectCall& c) {
  ToolkitObject* editor = editorOf(s);
  give(c, editor ? xp_tx_get_num_lines(editor) : paragraphBreakCount(record(s).text.value_or("")));
}
void getNumPars(ObjectSlot& s, ObjectCall& c) {
  ToolkitObject* editor = editorOf(s);
  give(c, editor ? xp_tx_get_num_pars(editor) : paragraphBreakCount(record(s).text.value_or("")));
}
void getNumChars(ObjectSlot& s, ObjectCall& c) {
  ToolkitObject* editor = editorOf(s);
  // Counts the bytes of the stored text, paragraph breaks included, and is capped at INT32_MAX
  // before it is narrowed to the answer's type.
  const size_t stored = record(s).text ? record(s).text->size() : 0;
  give(c, editor ? xp_tx_get_num_chars(editor) : static_cast<int32_t>(std::min<size_t>(stored, INT32_MAX)));
}

// ---- trap characters ----

std::span<int32_t> usedTrapKeys(TextEditRecord& r) { return std::span(r.trapKeys).first(r.trapCount); }

void setTrap(TextEditRecord& r, int32_t key, int32_t action) {
  if (r.trapCount == kTrapSlots) RaiseError(err::kTooManyTrapChars);
  std::span<int32_t> used = usedTrapKeys(r);
  // A key that is already trapped only gets its new action, so that a key never takes up two
  // slots.
  if (std::find(used.begin(), used.end(), key) != used.end()) {
    for (size_t i = 0; i < used.size(); ++i) {
      if (used[i] == key) r.trapActions[i] = action;
    }
    return;
  }
  // A slot freed by removeTrap is reused before the count grows. With three slots used and the
  // second one removed, a new key goes to index 1 and the count stays 3; with none removed it goes
  // to index 3 and the count becomes 4.
  auto removed = std::find(used.begin(), used.end(), kRemovedTrap);
  const size_t at = removed != used.end() ? static_cast<size_t>(removed - used.begin()) : r.trapCount++;
  r.trapKeys[at] = key;
  r.trapActions[at] = action;
}

// Marks the slot as removed and moves nothing, so trapCount tells how far the slots were ever
// used, not how many traps are set. Whoever walks the slots has to skip kRemovedTrap. An unknown
// key changes nothing.
void removeTrap(TextEditRecord& r, int64_t key) {
  std::span<int32_t> used = usedTrapKeys(r);
  for (size_t i = 0; i < used.size(); ++i) {
    if (used[i] != key) continue;
    r.trapKeys[i] = kRemovedTrap;
    r.trapActions[i] = kRemovedTrap;
  }
}

void setTrapChar(ObjectSlot& s, ObjectCall& c) {
  TextEditRecord& r = record(s);
  // The list holds a count and then that many pairs of key and action. The pairs 13, 4 and -9, 0
  // trap key 13 with action 4 and remove key 9; the action of a removal is read but not used.
  // Pairs take effect one by one, so those before a failing pair stay in force.
  const int32_t pairs = number(c);
  for (int32_t i = 0; i < pairs; ++i) {
    c.numbers.need(2);
    const int32_t key = number(c);
    const int32_t action = number(c);
    if (key >= 0) {
      setTrap(r, key, action);
    } else {
      // Widened before the negation, because negating INT32_MIN in 32 bits overflows. The result,
      // 2147483648, equals no 32-bit key.
      removeTrap(r, -int64_t{key});
    }
  }
}
void getTrapChar(ObjectSlot& s, ObjectCall& c) {
  TextEditRecord& r = record(s);
  const std::span<int32_t> used = usedTrapKeys(r);
  // The count leaves out removed slots, as the loop below does, so it matches the number of pairs
  // that follow. The answer has the same shape as the operands of SET.
  give(c, static_cast<int32_t>(std::count_if(used.begin(), used.end(), [](int32_t k) { return k != kRemovedTrap; })));
  for (size_t i = 0; i < used.size(); ++i) {
    if (used[i] == kRemovedTrap) continue;
    give(c, used[i]);
    give(c, r.trapActions[i]);
  }
}

// ---- colours ----

template <size_t kWhich>
void setColour(ObjectSlot& s, ObjectCall& c) {
  TextEditRecord& r = record(s);
  const int32_t colour = number(c);
  // -1 and -2 are accepted besides the colour numbers from 0 up. The check comes before the store,
  // so a refused number leaves the old colour in place.
  if (colour < -2) RaiseError(err::kColourBelowZero);
  r.colours[kWhich] = colour;
  r.coloursSet[kWhich] = 1;
  // Sends all three colours together and does nothing while the text edit is hidden;
  // realiseTextEdit applies them when it is shown.
  applyTextEditColours(r);
}
template <size_t kWhich>
void getColour(ObjectSlot& s, ObjectCall& c) {
  give(c, record(s).colours[kWhich]);
}

// ---- font ----

constexpr size_t kMostFamilyBytes = 128;

// A shown text edit takes the changed font at once, redrawn once.
void fontChanged(TextEditRecord& r) {
  ToolkitObject* editor = liveEditor(r);
  if (editor == nullptr) return;
  // Builds the font from the whole record, so a change of name, size or style alone keeps the
  // other two. A hidden text edit returns above and gets its font at creation.
  ToolkitFont* font = textEditFont(r);
  TextEditSuspension suspension(r);
  xp_tx_set_font(editor, font);
}

void setFontName(ObjectSlot& s, ObjectCall& c) {
  // Cut to 128 bytes. An empty name is stored as it is and becomes "helvetica" when textEditFont
  // next runs.
  record(s).font.family = text(c).substr(0, kMostFamilyBytes);
  fontChanged(record(s));
}
void getFontName(ObjectSlot& s, ObjectCall& c) { giveText(c, record(s).font.family); }
void setFontSize(ObjectSlot& s, ObjectCall& c) {
  record(s).font.size = checkedFontSize(number(c));
  fontChanged(record(s));
}
void getFontSize(ObjectSlot& s, ObjectCall& c) { give(c, record(s).font.size); }
void setFontStyle(ObjectSlot& s, ObjectCall& c) {
  record(s).font.style = fontStyleNamed(text(c));
  fontChanged(record(s));
}
// Answers twice: the style's name among the texts and its number among the numbers.
void getFontStyle(ObjectSlot& s, ObjectCall& c) {
  giveText(c, fontStyleName(record(s).font.style));
  give(c, static_cast<int32_t>(record(s).font.style));
}

// Measured on the text edit's own window, which draws with its font.
void getFontMetrics(ObjectSlot& s, ObjectCall& c) {
  TextEditRecord& r = record(s);
  ToolkitObject* editor = liveEditor(r);
  // These stand in when there is no editor to measure. A hidden text edit of size 12 answers 0,
  // 12, 2, 9, 14, 1; a size below 1 counts as 10.
  int32_t leading = 0, ascent = r.font.size < 1 ? 10 : r.font.size, descent = 2, width = 9;
  if (editor) {
    // Has to come before the measurements, which are taken with the window's current font.
    xp_dwin_set_font(editor, textEditFont(r));
    xp_dwin_get_font_metrics(editor, &leading, &ascent, &descent);
    width = xp_dwin_get_text_width(editor, "W", 1);
  }
  for (int32_t v : {leading, ascent, descent, width, leading + ascent + descent, 1}) give(c, v);
}

// ---- lines ----

// Only a shown text edit can have a paragraph replaced.
void setLine(ObjectSlot& s, ObjectCall& c) {
  TextEditRecord& r = record(s);
  const int32_t index = number(c);
  const std::string& value = text(c);
  ToolkitObject* editor = liveEditor(r);
  if (editor == nullptr)
    FatalError("Internal error: Not Implemented -- set LINE for TextEdit object when not visible.");
  // Paragraphs count from 0, yet an index equal to their number passes here. With three
  // paragraphs, 4 is too large, while 3 gets as far as removeParagraph, which finds no such
  // paragraph and so leads to the other error.
  if (xp_tx_get_num_pars(editor) < index) RaiseError(err::kParagraphTooLarge);
  if (!removeParagraph(editor, index)) RaiseError(err::kErrorDeletingParagraph);
  // The paragraph has been removed by now, so inserting at the same index puts the new text in its
  // place.
  addParagraph(editor, index, value);
  windowRecord(s.ownerWindow).repaintSkip += 1;
}

void checkParagraph(ToolkitObject* editor, int32_t paragraph) {
  if (paragraph < 0 || paragraph >= xp_tx_get_num_pars(editor)) RaiseError(err::kParagraphOutOfRange);
}

// The paragraph and line stay in the list; the line's text is the answer.
void getLine(ObjectSlot& s, ObjectCall& c) {
  c.numbers.need(2);
  const int32_t paragraph = takeKeptInteger(c.numbers);
  const int32_t line = takeKeptInteger(c.numbers);
  ToolkitObject* editor = editorOf(s);
  // A hidden text edit has no lines, so the line number is ignored and the whole stored paragraph
  // is the answer. A paragraph that does not exist gives an empty text here but an error below.
  if (editor == nullptr) {
    giveText(c, storedParagraph(record(s).text, paragraph).value_or(""));
    return;
  }
  // The paragraph is checked first because the line check asks the editor about that paragraph.
  checkParagraph(editor, paragraph);
  if (line < 0 || line >= xp_tx_get_num_par_lines(editor, paragraph)) RaiseError(err::kLineOutOfRange);
  std::string out;
  xp_tx_get_line(editor, paragraph, line, &out);
  giveText(c, std::move(out));
}

void getLinesInPar(ObjectSlot& s, ObjectCall& c) {
  c.numbers.need(1);
  const int32_t paragraph = takeKeptInteger(c.numbers);
  ToolkitObject* editor = editorOf(s);
  if (editor == nullptr) {
    // An unwrapped stored paragraph counts as one line, and a missing one as 0.
    give(c, storedParagraph(record(s).text, paragraph) ? 1 : 0);
    return;
  }
  checkParagraph(editor, paragraph);
  give(c, xp_tx_get_num_par_lines(editor, paragraph));
}

constexpr int32_t kUnmeasuredWidth = 2000;

void getMaxWidth(ObjectSlot& s, ObjectCall& c) {
  TextEditRecord& r = record(s);
  ToolkitObject* editor = liveEditor(r);
  // With wrapping on and a positive margin, the margin is the answer, shown or hidden, and nothing
  // is measured. Otherwise the widest line is measured, or kUnmeasuredWidth given when there is no
  // editor.
  if ((r.flags & kTextEditWrapFlag) && r.margin > 0) return give(c, r.margin);
  give(c, editor ? widestLine(editor, editor) : kUnmeasuredWidth);
}

// Searched from the top, so the order of rows is free but a number must appear only once. Flag
// rows with a second template argument also change the editor; those without it are kept in the
// record only.
constexpr Attribute kTextEditAttributes[] = {
    {16, setText, getText},
    {21, takeUnjoinedScrollSetting, nullptr},
    {22, takeUnjoinedScrollSetting, nullptr},
    {23, takeUnjoinedScrollSetting, nullptr},
    {24, takeUnjoinedScrollSetting, nullptr},
    {25, takeUnjoinedScrollSetting, nullptr},
    {27, setSelection, getSelection},
    {28, nullptr, getOrigin},
    {29, setInsertion, getInsertion},
    {30, setFlag<kTextEditBorderFlag, kTextEditBorder>, getFlag<kTextEditBorderFlag>},
    {31, setActive, getActive},
    {32, setFlag<kTextEditAutoFlag>, getFlag<kTextEditAutoFlag>},
    {33, setField<&TextEditRecord::verticalScrollBar>, getField<&TextEditRecord::verticalScrollBar>},
    {34, setField<&TextEditRecord::horizontalScrollBar>, getField<&TextEditRecord::horizontalScrollBar>},
    {35, setMargin, getField<&TextEditRecord::margin>},
    {38, refuseSet<err::kCantSetNumLines>, getNumLines},
    {39, refuseSet<err::kCantSetNumPars>, getNumPars},
    {40, setTrapChar, getTrapChar},
    {41, setCharLimit, getCharLimit},
    {42, setFlag<kTextEditWrapFlag, kTextEditWrap>, getFlag<kTextEditWrapFlag>},
    {43, setColour<kForeColour>, getColour<kForeColour>},
    {44, setColour<kBackColour>, getColour<kBackColour>},
    {45, setColour<kBorderColour>, getColour<kBorderColour>},
    {46, setFontName, getFontName},
    {47, setFontSize, getFontSize},
    {48, setFontStyle, getFontStyle},
    {49, setFlag<kTextEditReadOnlyFlag, kTextEditReadOnly>, getFlag<kTextEditReadOnlyFlag>},
    {50, refuseSet<err::kCantSetNumChars>, getNumChars},
    {51, setLine, getLine},
    {52, refuseSet<err::kCantSetLinesInPar>, getLinesInPar},
    {53, refuseSet<err::kCantSetMaxWidth>, getMaxWidth},
    {54, refuseSet<err::kCantSetFontMetrics>, getFontMetrics},
    {56, takeUnjoinedScrollSetting, nullptr},
    {57, setFlag<kTextEditKeyEventsFlag>, getFlag<kTextEditKeyEventsFlag>},
    {58, setFlag<kTextEditMouseEventsFlag>, getFlag<kTextEditMouseEventsFlag>},
    {67, setFlag<kTextEditOvertypeFlag, kTextEditOverwrite>, getFlag<kTextEditOvertypeFlag>},
};

const Attribute& attributeFor(int32_t n) {
  for (const Attribute& a : kTextEditAttributes) {
    if (a.number == n) return a;
  }
  RaiseError(err::kAttributeNotUsed);
}

}  // namespace

void setTextEditAttribute(ObjectSlot& slot, ObjectCall& call, int32_t n) {
  const Attribute& a = attributeFor(n);
  if (a.set == nullptr) RaiseError(err::kAttributeNotUsed);
  a.set(slot, call);
}

// A scroll setting's GET gives nothing.
void getTextEditAttribute(ObjectSlot& slot, ObjectCall& call, int32_t n) {
  const Attribute& a = attributeFor(n);
  // Must stay ahead of the next test, which would raise for these rows too. They are recognised by
  // their set handler, so another setting without a GET raises unless it shares that handler.
  if (a.get == nullptr && a.set == takeUnjoinedScrollSetting) return;
  if (a.get == nullptr) RaiseError(err::kAttributeNotUsed);
  a.get(slot, call);
}

// Reads the slot's sensitive flag, so that flag must be changed before the call. Switching it off
// clears the record's active bit without a call to the toolkit.
void textEditSensitivityChanged(ObjectSlot& slot) {
  TextEditRecord& r = record(slot);
  ToolkitObject* editor = liveEditor(r);
  if (editor == nullptr) return;
  const bool on = (slot.flags & kObjectSensitive) != 0;
  setFlagBit(r, kTextEditActiveFlag, on);
  if (on) xp_tx_set_active(editor, true);
}

}  // namespace korvel
