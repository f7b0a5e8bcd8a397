#include "objects/control_attributes.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "base/errors.h"
#include "objects/attribute_values.h"
#include "objects/control_realise.h"
#include "objects/group_methods.h"
#include "objects/object_errors.h"
#include "objects/text_edit_attributes.h"
#include "toolkit/controls.h"
#include "toolkit/list_controls.h"
#include "toolkit/scroll_bars.h"
#include "toolkit/window_operations.h"

namespace korvel {

namespace {

using namespace attribute_io;

using Handler = void (*)(ObjectSlot&, ObjectCall&);

// The control types an attribute belongs to, as bits by type.
using TypeMask = uint32_t;
// The enumerator's value must stay within 0 to 31, since a shift outside the width of the mask is
// undefined.
constexpr TypeMask bit(ControlType t) { return 1u << static_cast<int32_t>(t); }
// typeAllows compares with this value as a whole, so an attribute with it is found even when the
// type has no bit of its own.
constexpr TypeMask kAllTypes = 0xFFFFFFFFu;
constexpr TypeMask kButtons = bit(ControlType::pushButton) | bit(ControlType::radioButton) | bit(ControlType::checkBox);
constexpr TypeMask kScrollBars = bit(ControlType::horizontalScrollBar) | bit(ControlType::verticalScrollBar);
constexpr TypeMask kEditField = bit(ControlType::editField);
constexpr TypeMask kListBox = bit(ControlType::listBox);
constexpr TypeMask kListEdit = bit(ControlType::listEdit);
constexpr TypeMask kTexts = kButtons | kEditField | bit(ControlType::staticText) | kListEdit;
constexpr TypeMask kJustified = kButtons | bit(ControlType::staticText);
constexpr TypeMask kFormatted = kEditField | kListEdit;
constexpr TypeMask kSelections = kEditField | kListBox | bit(ControlType::listButton);
constexpr TypeMask kLists = kListBox | bit(ControlType::listButton) | kListEdit;

// One row of the attribute table. A nullptr handler makes the access raise an error, whereas the
// handler `nothing` accepts it silently, so the two are not interchangeable.
struct Attribute {
  int32_t number;
  Handler set;  // nullptr: SET is not allowed
  Handler get;  // nullptr: GET is not allowed
  TypeMask types;
};

// The most of an edit field's live text that GET reads back.
constexpr size_t kLiveTextLimit = 1024;

// The slot must hold a control: neither this nor typeOf checks the pointer.
ControlRecord& control(ObjectSlot& s) { return *s.control; }
ControlType typeOf(const ObjectSlot& s) { return s.control->controlType; }
bool isRealised(const ObjectSlot& s) { return (s.flags & kObjectRealised) != 0; }

// SET and GET that take and give nothing.
void nothing(ObjectSlot&, ObjectCall&) {}

// ---- type and id ----

// Scroll bars start at the top of a 0 to 100 range; a vertical bar pages by the lines of the
// owner window's font that it is high.
int32_t verticalPage(const ObjectSlot& s) {
  // A bar 200 high in a window whose lines are 16 high pages by 200 / 16 = 12. The height is
  // computed in 64 bits because the difference of two 32-bit edges can overflow.
  const WindowRecord& owner = windowRecord(s.ownerWindow);
  const int32_t lineHeight = owner.font ? owner.font->lineHeight : 0;
  const int64_t height = int64_t{s.rect.bottom} - s.rect.top;
  const int64_t page = lineHeight > 0 ? height / lineHeight : 0;
  // A bar lower than one line, a reversed rectangle or an owner without a font would give a page
  // below 1, and gets 10 instead.
  return page < 1 ? 10 : static_cast<int32_t>(std::min<int64_t>(page, INT32_MAX));
}

// Runs after the type has been stored, since it chooses by the record's type. It overwrites what
// was set before: a SET of the type on a scroll bar not yet shown resets all its scroll settings,
// and a static text loses every flag of its slot.
void setStartValues(ObjectSlot& s) {
  ControlRecord& c = control(s);
  switch (c.controlType) {
    case ControlType::pushButton: c.textJustify = 1; return;
    case ControlType::horizontalScrollBar:
    case ControlType::verticalScrollBar:
      c.scroll = ScrollSettings{1, 10, 1, 0, 100, 1, 0};
      if (c.controlType == ControlType::verticalScrollBar) c.scroll.page = verticalPage(s);
      return;
    case ControlType::staticText: s.flags = 0; return;
    default: return;
  }
}

// A shown control stays the kind of toolkit control it became: the value is taken and checked,
// and changes nothing.
void setControlType(ObjectSlot& s, ObjectCall& c) {
  const int32_t t = number(c);
  // The check takes the enumerators from pushButton to textEdit as one unbroken range, so a new
  // type has to be placed between them. It comes before the test for a shown control, so a bad
  // type raises an error there too.
  if (t < static_cast<int32_t>(ControlType::pushButton) || t > static_cast<int32_t>(ControlType::textEdit)) {
    RaiseError(err::kUnknownControlType);
  }
  if (isRealised(s)) return;
  control(s).controlType = static_cast<ControlType>(t);
  setStartValues(s);
}
void getControlType(ObjectSlot& s, ObjectCall& c) { give(c, static_cast<int32_t>(typeOf(s))); }

void getCid(ObjectSlot& s, ObjectCall& c) { give(c, control(s).id); }

// ---- buttons ----

void setState(ObjectSlot& s, ObjectCall& c) {
  // The state is stored first and in full, so that a button not shown yet keeps it. A push button
  // has no mark to change and stops there.
  ControlRecord& r = control(s);
  r.state = signFlagValue(number(c));
  ToolkitObject* button = toolkitControlOf(r);
  if (button == nullptr || r.controlType == ControlType::pushButton) return;
  GroupSlot* group = r.controlType == ControlType::radioButton ? liveGroup(r.buttonGroup) : nullptr;
  // Checking a radio button of a live group goes through the group, which has other members to
  // consider; clearing one, or checking one outside a group, touches only this button. A state of
  // -1 shows as unchecked.
  if (group && r.state == 1) {
    checkRadioMember(*group, s);
  } else {
    xp_ctl_set_checked(button, r.state == 1);
  }
}
void getState(ObjectSlot& s, ObjectCall& c) { give(c, buttonState(control(s))); }

// Changes only the record. The toolkit learns of the flag when the button is created, and there
// only the value 1 makes it the default button; 0 and -1 merely read back.
void setDefault(ObjectSlot& s, ObjectCall& c) { control(s).defaultFlag = signFlagValue(number(c)); }
void getDefault(ObjectSlot& s, ObjectCall& c) { give(c, control(s).defaultFlag); }

// The number is kept as given and reduced to its low two bits when the control is created: 5 reads
// back as 5 but is laid out as 5 & 3 = 1, centred.
void setJustify(ObjectSlot& s, ObjectCall& c) { control(s).textJustify = number(c); }
void getJustify(ObjectSlot& s, ObjectCall& c) { give(c, control(s).textJustify); }

void getButtonGroup(ObjectSlot& s, ObjectCall& c) { give(c, control(s).buttonGroup); }

// ---- texts ----

bool hasLiveText(ControlType t) { return t == ControlType::editField || t == ControlType::listEdit; }

// What the user typed replaces what the program set.
void readLiveText(ControlRecord& r) {
  // Without a live toolkit control the stored text stands, so a field never shown gives back what
  // the program set.
  ToolkitObject* field = toolkitControlOf(r);
  if (field && hasLiveText(r.controlType)) r.text = xp_vobj_get_title(field, kLiveTextLimit);
}

// The record is written first because the control is created from it at SHOW; a live control gets
// the new text at once.
void setText(ObjectSlot& s, ObjectCall& c) {
  ControlRecord& r = control(s);
  r.text = text(c);
  if (ToolkitObject* shown = toolkitControlOf(r)) xp_vobj_set_title(shown, *r.text);
}
void getText(ObjectSlot& s, ObjectCall& c) {
  ControlRecord& r = control(s);
  // Reading also updates the record, so the user's text is still there after the toolkit control
  // has gone.
  readLiveText(r);
  giveText(c, r.text.value_or(""));
}

// A format with no text left to take clears the format and takes nothing.
void setFormat(ObjectSlot& s, ObjectCall& c) {
  std::optional<std::string>& format = control(s).format;
  if (!c.texts.hasMore()) {
    format.reset();
    return;
  }
  format = c.texts.take();
}
void getFormat(ObjectSlot& s, ObjectCall& c) { giveText(c, control(s).format.value_or("")); }

void setTitle(ObjectSlot& s, ObjectCall& c) {
  ControlRecord& r = control(s);
  r.title = text(c);
  if (ToolkitObject* box = toolkitControlOf(r)) xp_vobj_set_title(box, *r.title);
}
void getTitle(ObjectSlot& s, ObjectCall& c) { giveText(c, control(s).title.value_or("")); }

// ---- scroll bars ----

template <ScrollSetting kWhich>
void setScroll(ObjectSlot& s, ObjectCall& c) {
  // The settings are kept together in the record and passed to the bar as a set, so a change of
  // one setting applies the others again as stored.
  ControlRecord& r = control(s);
  setScrollSetting(r.scroll, kWhich, number(c));
  if (ToolkitObject* bar = toolkitControlOf(r)) applyScrollSettings(r.scroll, bar, kScrollBarControl);
}
template <ScrollSetting kWhich>
void getScroll(ObjectSlot& s, ObjectCall& c) {
  ControlRecord& r = control(s);
  ToolkitObject* bar = toolkitControlOf(r);
  // The user can move the thumb, so the position alone is fetched from a live bar before it is
  // given; the other settings come from the record.
  if (kWhich == ScrollSetting::position && bar) r.scroll.position = xp_sbar_get_pos(bar, kScrollBarControl);
  give(c, scrollSetting(r.scroll, kWhich));
}

// ---- lists ----

// A shown list selects only among the items it has: an index outside them changes neither the
// stored index nor the shown selection, so that GET, a refill and a copy go on agreeing on the
// item that is selected. Before the first SHOW the items may still come, so any index is stored.
// Deselecting the stored index forgets it, so that refilling or showing the list does not
// select it again.
void setListSelection(ControlRecord& r, bool on, int32_t index) {
  ToolkitObject* list = toolkitControlOf(r);
  if (list && (index < 0 || index >= xp_list_count_all(list))) return;
  if (on) {
    r.selectedIndex = index;
  } else if (index == r.selectedIndex) {
    r.selectedIndex = -1;
  }
  if (list) xp_list_set_sel(list, index, on);
}

void setSelection(ObjectSlot& s, ObjectCall& c) {
  ControlRecord& r = control(s);
  if (r.controlType == ControlType::listButton) {
    setListSelection(r, true, number(c));
    return;
  }
  // Both numbers are asked for before either is taken. A list box reads them as on or off and an
  // index, an edit field as the two ends of the selection.
  c.numbers.need(2);
  const int32_t first = number(c);
  const int32_t second = number(c);
  if (r.controlType == ControlType::listBox) {
    // An edit field's selection is not recorded, so for a field without a live toolkit control the
    // two numbers are taken and dropped.
    setListSelection(r, flagValue(first), second);
  } else if (ToolkitObject* field = toolkitControlOf(r)) {
    xp_ctl_set_edit_sel(field, first, second);
  }
}

// The count of selected items, then their indices.
void getSelection(ObjectSlot& s, ObjectCall& c) {
  ControlRecord& r = control(s);
  // The table lets edit fields reach this getter because SET and GET share one type mask, so GET
  // has to refuse them itself.
  if (r.controlType == ControlType::editField) RaiseError(err::kAttributeNotUsed);
  ToolkitObject* list = toolkitControlOf(r);
  if (list == nullptr) {
    give(c, 0);
    return;
  }
  const int32_t count = xp_list_count_sel(list);
  give(c, count);
  int32_t found = 0;
  // The scan ends as soon as the counted number of items is found. With items 1 and 4 of ten
  // selected, the call gets 2, 1, 4 and items 5 to 9 are not asked.
  for (int32_t i = 0, all = xp_list_count_all(list); i < all && found < count; ++i) {
    if (!xp_list_is_sel(list, i)) continue;
    give(c, i);
    ++found;
  }
  // The toolkit's count and its marks on the items have to agree, as the count has already been
  // given and cannot be taken back.
  if (found < count) FatalError("Internal error: empty listbutton.");
}

// Other modes are not taken.
void setSelectionMode(ObjectSlot& s, ObjectCall& c) {
  const int32_t mode = number(c);
  // The mode is used when the list box is created; a later change is stored and read back without
  // altering the shown list.
  if (mode >= 0 && mode <= 2) control(s).selectionMode = mode;
}
void getSelectionMode(ObjectSlot& s, ObjectCall& c) { give(c, control(s).selectionMode); }

void setList(ObjectSlot& s, ObjectCall& c) {
  ControlRecord& r = control(s);
  const int32_t n = number(c);
  // A count of 0 or below gives an empty list rather than an error.
  const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
  c.texts.need(count);
  std::vector<std::string> items;
  items.reserve(count);
  for (size_t i = 0; i < count; ++i) items.push_back(c.texts.take());
  // The new texts are gathered aside, so the record keeps its old items until the last one has
  // been taken.
  r.items = std::move(items);
  refillToolkitList(r);
  // Refilling clears the toolkit list, so the remembered index is selected again, provided the new
  // items reach that far. A list edit keeps no such index.
  if (r.controlType != ControlType::listEdit) selectStoredIndex(r);
}
void getList(ObjectSlot& s, ObjectCall& c) {
  for (const std::string& item : control(s).items) giveText(c, item);
}

// ---- exit keys ----

constexpr int32_t kRemovedKey = -1;

// Covers the slots ever used, removed ones included, so whoever walks it must expect kRemovedKey.
std::span<int32_t> usedKeySlots(ControlRecord& r) { return std::span(r.exitKeys).first(r.exitKeyCount); }

// A key goes into the first removed slot, else a new one; setExitChar has made sure that one
// is left.
void addExitKey(ControlRecord& r, int32_t key) {
  std::span<int32_t> used = usedKeySlots(r);
  if (std::find(used.begin(), used.end(), key) != used.end()) return;
  auto removed = std::find(used.begin(), used.end(), kRemovedKey);
  if (removed != used.end()) {
    *removed = key;
    return;
  }
  r.exitKeys[r.exitKeyCount++] = key;
}

// Marks the slot and moves nothing, so the count never falls. After 13 and 27, SET -13 leaves -1,
// 27, and a following SET 9 gives 9, 27.
void removeExitKey(ControlRecord& r, int64_t key) {
  for (int32_t& slot : usedKeySlots(r)) {
    if (slot == key) slot = kRemovedKey;
  }
}

// Once all ten slots have been used the field's keys are fixed: every later SET raises, a
// removal and a key already present included. Programs written for the system meet the error
// in this way and may rely on it.
void setExitChar(ObjectSlot& s, ObjectCall& c) {
  const int32_t k = number(c);
  if (control(s).exitKeyCount == kExitKeySlots) RaiseError(err::kTooManyExitChars);
  if (k >= 0) {
    addExitKey(control(s), k);
  } else {
    removeExitKey(control(s), -int64_t{k});
  }
}
void getExitChar(ObjectSlot& s, ObjectCall& c) {
  for (int32_t key : usedKeySlots(control(s))) {
    if (key != kRemovedKey) give(c, key);
  }
}

// Selection sets two numbers for edit fields and list boxes and one for list buttons; its GET
// is the lists' only.
constexpr Attribute kControlAttributes[] = {
    {12, setControlType, getControlType, kAllTypes},
    {13, nothing, getCid, kAllTypes},
    {14, setState, getState, kButtons},
    {15, setDefault, getDefault, kButtons},
    {16, setText, getText, kTexts},
    {17, nothing, nothing, kButtons},
    {18, nothing, nothing, kButtons},
    {19, setJustify, getJustify, kJustified},
    {20, setFormat, getFormat, kFormatted},
    {21, setScroll<ScrollSetting::single>, getScroll<ScrollSetting::single>, kScrollBars},
    {22, setScroll<ScrollSetting::page>, getScroll<ScrollSetting::page>, kScrollBars},
    {23, setScroll<ScrollSetting::position>, getScroll<ScrollSetting::position>, kScrollBars},
    {24, setScroll<ScrollSetting::start>, getScroll<ScrollSetting::start>, kScrollBars},
    {25, setScroll<ScrollSetting::end>, getScroll<ScrollSetting::end>, kScrollBars},
    {26, setTitle, getTitle, bit(ControlType::groupBox)},
    {27, setSelection, getSelection, kSelections},
    {36, setSelectionMode, getSelectionMode, kListBox},
    {37, setList, getList, kLists},
    {55, setExitChar, getExitChar, kEditField},
    {56, setScroll<ScrollSetting::proportion>, getScroll<ScrollSetting::proportion>, kScrollBars},
    {59, setScroll<ScrollSetting::textEdit>, getScroll<ScrollSetting::textEdit>, kScrollBars},
    {66, nullptr, getButtonGroup, kButtons},
};

// A control whose type is not set yet has only the attributes of every type.
bool typeAllows(const ObjectSlot& s, TypeMask mask) {
  const int32_t t = static_cast<int32_t>(typeOf(s));
  // The all-types mask is tested before any shift, and a negative type value is kept away from the
  // shift, where it would be undefined.
  if (mask == kAllTypes) return true;
  return t >= 0 && (mask & (1u << t)) != 0;
}

// A number that is unknown and one that belongs to other types end in the same error. The
// reference returned is to a constant table row and stays valid.
const Attribute& attributeFor(const ObjectSlot& s, int32_t n) {
  for (const Attribute& a : kControlAttributes) {
    if (a.number == n && typeAllows(s, a.types)) return a;
  }
  RaiseError(err::kAttributeNotUsed);
}

}  // namespace

int32_t buttonState(ControlRecord& r) {
  ToolkitObject* box = toolkitControlOf(r);
  // A shown check box knows only marked or not, so a stored -1 reads back as 0 once the control is
  // live. Radio and push buttons return the stored state.
  if (box && r.controlType == ControlType::checkBox) r.state = xp_ctl_get_checked(box) ? 1 : 0;
  return r.state;
}

namespace {

// Past the type and the id, a text edit's attributes are its own.
bool isTextEditOwn(const ObjectSlot& s, int32_t n) { return typeOf(s) == ControlType::textEdit && n != 12 && n != 13; }

}  // namespace

void setControlAttribute(ObjectSlot& slot, ObjectCall& call, int32_t number) {
  // Has to come before the table lookup, which would refuse a text edit every number but 12 and
  // 13.
  if (isTextEditOwn(slot, number)) return setTextEditAttribute(slot, call, number);
  const Attribute& a = attributeFor(slot, number);
  if (a.set == nullptr) RaiseError(err::kAttributeNotUsed);
  a.set(slot, call);
}

void getControlAttribute(ObjectSlot& slot, ObjectCall& call, int32_t number) {
  if (isTextEditOwn(slot, number)) return getTextEditAttribute(slot, call, number);
  const Attribute& a = attributeFor(slot, number);
  if (a.get == nullptr) RaiseError(err::kAttributeNotUsed);
  a.get(slot, call);
}

}  // namespace korvel
