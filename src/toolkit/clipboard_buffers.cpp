#include "toolkit/clipboard_buffers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "toolkit/clipboard_host.h"
#include "toolkit/control_host.h"
#include "toolkit/qt_text.h"
#include "toolkit/toolkit_errors.h"

namespace korvel {

namespace {

struct FreeBlock {
  // The blocks come from calloc, so they must be released with free, not delete.
  void operator()(char* block) const { std::free(block); }
};

struct HeldBlock {
  std::unique_ptr<char, FreeBlock> bytes;
  size_t size;
};

std::vector<HeldBlock>& blocks() {
  static std::vector<HeldBlock> held;
  return held;
}

// The block's entry; nullptr for a pointer the toolkit did not give out.
const HeldBlock* heldBlock(const char* block) {
  if (!block) return nullptr;
  auto found =
      std::find_if(blocks().begin(), blocks().end(), [block](const HeldBlock& b) { return b.bytes.get() == block; });
  return found == blocks().end() ? nullptr : &*found;
}

QClipboard* systemClipboard() {
  // The cast fails when there is no application or only a non-GUI one, and
  // QGuiApplication::clipboard() needs a GUI application.
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

bool refusesPuts = false;

// What the clipboard holds after a put, the seam's refusal applied.
const QMimeData* heldAfterPut(QClipboard* clipboard) {
  if (refusesPuts) clipboard->clear();
  return clipboard->mimeData();
}

}  // namespace

bool clipboardHoldsText(const QString& text) {
  QClipboard* clipboard = systemClipboard();
  const QMimeData* data = clipboard ? heldAfterPut(clipboard) : nullptr;
  return data && data->hasText() && data->text() == text;
}

bool clipboardHoldsImage(const QImage& image) {
  QClipboard* clipboard = systemClipboard();
  const QMimeData* data = clipboard ? heldAfterPut(clipboard) : nullptr;
  return data && data->hasImage() && qvariant_cast<QImage>(data->imageData()) == image;
}

void setClipboardRefusesPutsForTests(bool refuses) { refusesPuts = refuses; }

char* xp_clip_alloc_text_block(size_t bytes) {
  char* block =
      bytes <= kClipboardBlockLimit ? static_cast<char*>(std::calloc(std::max<size_t>(bytes, 1), 1)) : nullptr;
  if (!block) {
    reportToolkitError("xp_clip_alloc_text_block", "clip", ToolkitErrorCode::insufficientMemory);
    return nullptr;
  }
  blocks().push_back(HeldBlock{std::unique_ptr<char, FreeBlock>(block), std::max<size_t>(bytes, 1)});
  return block;
}

// The text ends at its first zero byte, or at the end of a block the caller filled completely.
bool xp_clip_put_text_block(const char* block) {
  const HeldBlock* held = heldBlock(block);
  if (!held) {
    reportToolkitError("xp_clip_put_text_block", "clip", ToolkitErrorCode::nullPointer);
    return false;
  }
  QClipboard* clipboard = systemClipboard();
  if (!clipboard) {
    reportToolkitError("xp_clip_put_text_block", "clip", ToolkitErrorCode::errorFromSystem);
    return false;
  }
  const QString text = toQt(std::string(block, strnlen(block, held->size)));
  clipboard->setText(text);
  if (!clipboardHoldsText(text)) {
    reportToolkitError("xp_clip_put_text_block", "clip", ToolkitErrorCode::errorFromSystem);
    return false;
  }
  return true;
}

bool xp_clip_is_available() { return systemClipboard() != nullptr; }

void xp_clip_release_blocks() { blocks().clear(); }

size_t clipboardBlockCount() { return blocks().size(); }

std::optional<std::string> xp_clip_get_text() {
  QClipboard* clipboard = systemClipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  if (!data || !data->hasText()) return std::nullopt;
  return fromQt(data->text());
}

}  // namespace korvel
