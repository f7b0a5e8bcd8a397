/*
 * Lets the program fill, empty, query and select in list controls, whichever of two Qt widgets
 * stands behind the object. Each operation first turns the object into a NativeList, which reports
 * an illegal window and tests false when there is no usable list, so nothing after that test runs
 * without a widget. Operations that alter the widget then hold a ProgrammaticChange on the
 * control's bridge while they do it. Nothing is cached between calls: counts, texts and selections
 * are read from the widget each time.
 */
#include "toolkit/list_controls.h"

#include <QComboBox>
#include <QListWidget>

#include "toolkit/control_host.h"
#include "toolkit/qt_text.h"
#include "toolkit/toolkit_errors.h"

namespace korvel {

namespace {

// One of the two native list kinds, with the bridge whose change signals the toolkit's own
// changes must not turn into events.
struct NativeList {
  // At most one of the two pointers is set. With both null the list tests false, and the other
  // methods must not be called then, as they fall through to the combo.
  QListWidget* box = nullptr;
  QComboBox* combo = nullptr;
  ControlBridge* bridge = nullptr;

  explicit operator bool() const { return box || combo; }
  int count() const { return box ? box->count() : combo->count(); }
  bool multiple() const { return box && box->selectionMode() == QAbstractItemView::ExtendedSelection; }
  bool isSelected(int index) const { return box ? box->item(index)->isSelected() : combo->currentIndex() == index; }
  QString text(int index) const { return box ? box->item(index)->text() : combo->itemText(index); }
};

bool isListKind(ObjectKind type) {
  return type == ObjectKind::listBox || type == ObjectKind::listButton || type == ObjectKind::listEdit;
}

NativeList nativeList(ToolkitObject* object, const char* operation) {
  NativeList list;
  if (isLiveObject(object) && isListKind(object->type)) {
    QWidget* widget = controlWidget(object);
    // A widget of neither class leaves both pointers null, so it ends in the same error as a dead
    // object or one of another kind.
    list.box = dynamic_cast<QListWidget*>(widget);
    list.combo = dynamic_cast<QComboBox*>(widget);
    list.bridge = controlBridge(object);
  }
  if (!list) reportToolkitError(operation, "list", ToolkitErrorCode::illegalWindow);
  return list;
}

bool checkIndex(const NativeList& list, int32_t index, const char* operation) {
  if (index >= 0 && index < list.count()) return true;
  reportToolkitError(operation, "list", ToolkitErrorCode::invalidParameter);
  return false;
}

// A drop-down list would select the first item put into it; the classic one selects nothing
// until told to, and a list edit's field keeps its text.
void insertItems(NativeList& list, int index, const QStringList& texts) {
  // Qt emits its change signals from inside the calls below, so the guard has to live until the
  // function returns, on each path.
  ProgrammaticChange change(list.bridge);
  if (list.box) {
    list.box->insertItems(index, texts);
    return;
  }
  // Index and field text are read before the insertion, because filling an empty combo makes Qt
  // select item 0 and put its text in the field. An existing selection needs no repair: Qt moves
  // the index along with the item.
  int current = list.combo->currentIndex();
  QString field = list.combo->currentText();
  list.combo->insertItems(index, texts);
  if (current >= 0) return;
  list.combo->setCurrentIndex(-1);
  // Must follow the reset to -1, which itself empties the edit field.
  if (list.combo->isEditable()) list.combo->setEditText(field);
}

QStringList itemsOf(const ToolkitStringList& strings) {
  QStringList texts;
  for (const std::string& item : strings.items) texts.append(toQt(item));
  return texts;
}

void selectInBox(QListWidget* box, bool multiple, int32_t index, bool on) {
  // Index -1 has to be dealt with first, since box->item(-1) is null. In a single-selection box it
  // clears the selection whatever `on` says.
  if (index == -1) {
    if (multiple && on)
      box->selectAll();
    else
      box->clearSelection();
    return;
  }
  if (multiple) {
    box->item(index)->setSelected(on);
  } else if (on) {
    // Makes the row current as well as selected, and drops the previous selection in the same
    // step.
    box->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  } else if (box->item(index)->isSelected()) {
    box->clearSelection();
  }
}

void selectInCombo(QComboBox* combo, int32_t index, bool on) {
  if (on) {
    combo->setCurrentIndex(index);
  } else if (index == -1 || combo->currentIndex() == index) {
    combo->setCurrentIndex(-1);
  }
}

}  // namespace

void xp_list_add(ToolkitObject* object, int32_t index, const void* item) {
  NativeList list = nativeList(object, "xp_list_add");
  if (!list) return;
  if (!item) return reportToolkitError("xp_list_add", "list", ToolkitErrorCode::nullPointer);
  // An index equal to the count is valid here, unlike in checkIndex, and appends: with 3 items, 3
  // is accepted and 4 is an error.
  if (index < -1 || index > list.count()) {
    return reportToolkitError("xp_list_add", "list", ToolkitErrorCode::invalidParameter);
  }
  if (isStringList(item)) {
    insertItems(list, index == -1 ? list.count() : index, itemsOf(*static_cast<const ToolkitStringList*>(item)));
  } else {
    insertItems(list, index == -1 ? 0 : index, QStringList{toQt(static_cast<const char*>(item))});
  }
}

void xp_list_clear(ToolkitObject* object) {
  NativeList list = nativeList(object, "xp_list_clear");
  if (!list) return;
  ProgrammaticChange change(list.bridge);
  if (list.box) list.box->clear();
  if (list.combo) list.combo->clear();
}

int32_t xp_list_count_all(ToolkitObject* object) {
  NativeList list = nativeList(object, "xp_list_count_all");
  return list ? list.count() : -1;
}

int32_t xp_list_count_sel(ToolkitObject* object) {
  NativeList list = nativeList(object, "xp_list_count_sel");
  if (!list) return -1;
  int32_t selected = 0;
  for (int i = 0; i < list.count(); ++i) selected += list.isSelected(i) ? 1 : 0;
  // For single-selection lists the answer is capped at 1.
  return list.multiple() ? selected : std::min(selected, 1);
}

ToolkitStringList* xp_list_get_sel(ToolkitObject* object) {
  NativeList list = nativeList(object, "xp_list_get_sel");
  if (!list) return nullptr;
  // With nothing selected the caller still gets a list, an empty one; null comes back only for a
  // bad object.
  ToolkitStringList* selection = xp_llist_create();
  for (int i = 0; i < list.count(); ++i) {
    if (!list.isSelected(i)) continue;
    selection->items.push_back(fromQt(list.text(i)));
    if (!list.multiple()) break;
  }
  return selection;
}

int32_t xp_list_get_sel_index(ToolkitObject* object) {
  NativeList list = nativeList(object, "xp_list_get_sel_index");
  if (!list) return -1;
  for (int i = 0; i < list.count(); ++i) {
    if (list.isSelected(i)) return i;
  }
  return -1;
}

bool xp_list_is_sel(ToolkitObject* object, int32_t index) {
  NativeList list = nativeList(object, "xp_list_is_sel");
  if (!list || !checkIndex(list, index, "xp_list_is_sel")) return false;
  return list.isSelected(index);
}

void xp_list_set_sel(ToolkitObject* object, int32_t index, bool on) {
  NativeList list = nativeList(object, "xp_list_set_sel");
  if (!list) return;
  // -1 skips the range check because it stands for the whole list; both helpers handle it
  // themselves.
  if (index != -1 && !checkIndex(list, index, "xp_list_set_sel")) return;
  ProgrammaticChange change(list.bridge);
  if (list.box) selectInBox(list.box, list.multiple(), index, on);
  if (list.combo) selectInCombo(list.combo, index, on);
}

}  // namespace korvel
