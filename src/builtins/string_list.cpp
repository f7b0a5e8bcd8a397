#include "builtins/string_list.h"

#include <cstring>

#include "base/errors.h"
#include "builtins/array_shape.h"
#include "vm/operands.h"

namespace korvel {

uint8_t ListDelimiter = kInitialListDelimiter;

namespace {

// The caller must rule out an empty array, because the unsigned count minus one would wrap. The
// sum is kept in 64 bits so that it can be compared with the maximum before it is narrowed.
uint64_t joinedLength(const ArrayValue* a) {
  uint64_t total = a->storageCount - 1;
  for (uint32_t i = 0; i < a->storageCount; ++i) total += slotString(&a->strings()[i])->length;
  return total;
}

// The number of pieces and the longest one.
struct PieceCount {
  uint32_t pieces;
  uint32_t longest;
};

// Adjacent, leading and trailing delimiters produce empty pieces: "a||b" has three pieces with
// longest 1, and "a|" has two. The scan must cut exactly as splitList does, since the array is
// sized from this count.
PieceCount countPieces(const uint8_t* bytes, uint32_t length) {
  if (length == 0) return {0, 0};
  PieceCount c{1, 0};
  const uint8_t* end = bytes + length;
  for (const uint8_t* p = bytes;; ++c.pieces) {
    auto* sep = static_cast<const uint8_t*>(std::memchr(p, ListDelimiter, end - p));
    const uint8_t* pieceEnd = sep ? sep : end;
    c.longest = std::max(c.longest, static_cast<uint32_t>(pieceEnd - p));
    if (!sep) return c;
    p = sep + 1;
  }
}

// The list operand comes from the string array table; a numeric array there would have its cells
// read as string slots.
const ArrayValue* stringArray(const AddressCell* list) {
  const ArrayValue* a = cellArray(list);
  if (a->kind != ElementKind::string) FatalError("Internal error: a string array operand holds a numeric array");
  return a;
}

void storePiece(StringSlot* slot, const uint8_t* bytes, uint32_t n) {
  if (n == 0) {
    StringAssign(slot, EmptyString());
    return;
  }
  StringFromBytes(slot, bytes, n);
}

}  // namespace

void joinList(StringSlot* var, const AddressCell* list) {
  const ArrayValue* a = stringArray(list);
  uint32_t n = a->storageCount;
  if (n == 0) return StringAssign(var, EmptyString());
  if (n == 1) return StringAssign(var, slotString(&a->strings()[0]));
  uint64_t total = joinedLength(a);
  if (total > static_cast<uint64_t>(var->maxLength)) RaiseError(err::kStringTooLong);
  StringValue* joined = NewString(static_cast<uint32_t>(total));
  uint8_t* out = joined->bytes();
  for (uint32_t i = 0; i < n; ++i) {
    const StringValue* piece = slotString(&a->strings()[i]);
    if (i) *out++ = ListDelimiter;
    if (piece->length) std::memcpy(out, piece->bytes(), piece->length);
    out += piece->length;
  }
  // The variable takes the only count the new value needs.
  StringStore(&var->value, joined);
  StringRelease(joined);
}

void splitList(const StringValue* text, AddressCell* list) {
  const ArrayValue* before = stringArray(list);
  if (before->dims != 1) RaiseError(err::kIllegalArrayBounds);
  PieceCount count = countPieces(text->bytes(), text->length);
  if (int64_t{count.longest} > int64_t{before->maxLength}) RaiseError(err::kStringTooLong);
  ArrayValue* a = setArrayCount(list, count.pieces);
  a->dim()[0].extent = static_cast<int32_t>(count.pieces);
  const uint8_t* p = text->bytes();
  const uint8_t* end = p + text->length;
  for (uint32_t k = 0; k < count.pieces; ++k) {
    auto* sep = static_cast<const uint8_t*>(std::memchr(p, ListDelimiter, end - p));
    const uint8_t* pieceEnd = sep ? sep : end;
    storePiece(&a->strings()[k], p, static_cast<uint32_t>(pieceEnd - p));
    if (sep) p = sep + 1;
  }
}

std::vector<std::string> listPieces(std::string_view text) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  for (size_t from = 0;;) {
    const size_t at = text.find(static_cast<char>(ListDelimiter), from);
    pieces.emplace_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return pieces;
    from = at + 1;
  }
}

}  // namespace korvel
