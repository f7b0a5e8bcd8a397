#include "values/key_table.h"

#include <cstring>
#include <optional>

#include "base/errors.h"
#include "values/memory_block.h"

namespace korvel {

namespace {

constexpr uint32_t kEntryHeaderWords = 3;  // next, value, key length

uint32_t readWord(const StringValue* t, uint32_t index) {
  uint32_t w;
  std::memcpy(&w, t->bytes() + 4 * uint64_t{index}, 4);
  return w;
}

void writeWord(StringValue* t, uint32_t index, uint32_t w) { std::memcpy(t->bytes() + 4 * uint64_t{index}, &w, 4); }

// Where a key's search ended, as word indices so that they survive the table being copied.
struct ChainEnd {
  uint32_t entry;     // the matching entry, 0 when the key is absent
  uint32_t lastLink;  // the word that would link a new entry: bucket head or last entry's next
};

bool keyMatches(const StringValue* t, uint32_t e, const uint8_t* key, uint32_t keyLength) {
  return keyLength == 0 || std::memcmp(t->bytes() + 4 * uint64_t{e + kEntryHeaderWords}, key, keyLength) == 0;
}

// Walks the key's chain. Every entry of a table built by KeyTableStore lies after the word that
// links it (new entries go at the end), so a link that does not lead forward, or an entry that
// does not fit in the text, marks a string that is not a table: nullopt. Following only forward
// links inside the text, the walk can neither leave the string nor loop.
std::optional<ChainEnd> findKey(const StringValue* t, const uint8_t* key, uint32_t keyLength) {
  if (t->length < 4 || t->length % 4 != 0) return std::nullopt;
  const uint32_t words = t->length / 4;
  auto buckets = static_cast<int32_t>(readWord(t, 0));
  if (buckets == 0) return std::nullopt;
  uint32_t link = 1 + keyTableBucket(key, keyLength, buckets);
  if (link >= words) return std::nullopt;
  for (uint32_t e = readWord(t, link); e != 0; e = readWord(t, link)) {
    if (e <= link || e >= words || words - e < kEntryHeaderWords) return std::nullopt;
    if (readWord(t, e + 2) == keyLength) {
      if (4 * uint64_t{e + kEntryHeaderWords} + keyLength > t->length) return std::nullopt;
      if (keyMatches(t, e, key, keyLength)) return ChainEnd{e, link};
    }
    link = e;
  }
  return ChainEnd{0, link};
}

uint64_t entryBytes(uint32_t keyLength) { return 4 * kEntryHeaderWords + (uint64_t{keyLength} + 3) / 4 * 4; }

bool insideText(const StringValue* t, const uint8_t* p) {
  auto start = reinterpret_cast<uintptr_t>(t->bytes());
  auto at = reinterpret_cast<uintptr_t>(p);
  return at >= start && at - start < t->length;
}

// A table of 119 empty buckets made in the slot's empty string, with room for the first entry so
// that a maximum length too small for table and entry is refused before anything changes.
StringValue* createTable(StringSlot* slot, uint64_t firstEntryBytes) {
  uint64_t room = kKeyTableInitialBytes + firstEntryBytes;
  if (room > INT32_MAX) RaiseError(err::kStringTooLong);
  StringValue* t = StringWritable(slot, static_cast<uint32_t>(room));
  std::memset(t->bytes(), 0, kKeyTableInitialBytes);
  writeWord(t, 0, kKeyTableBuckets);
  t->length = kKeyTableInitialBytes;
  return t;
}

void appendEntry(StringSlot* slot, uint32_t lastLink, const uint8_t* key, uint32_t keyLength, int32_t value) {
  StringValue* t = slotValue(slot);
  const uint32_t offset = t->length;
  const uint64_t size = uint64_t{offset} + entryBytes(keyLength);
  if (size > INT32_MAX) RaiseError(err::kStringTooLong);
  // A key taken from the table's own text must outlive the table's move to a larger block.
  std::optional<StringRef> keyHolder;
  if (insideText(t, key)) keyHolder.emplace(t);
  t = StringWritable(slot, static_cast<uint32_t>(size));
  uint8_t* entry = t->bytes() + offset;
  // The padding is cleared so that tables built alike are equal strings.
  std::memset(entry, 0, static_cast<size_t>(size - offset));
  std::memcpy(entry + 4, &value, 4);
  std::memcpy(entry + 8, &keyLength, 4);
  if (keyLength) std::memcpy(entry + 12, key, keyLength);
  writeWord(t, lastLink, offset / 4);
  t->length = static_cast<uint32_t>(size);
}

}  // namespace

uint32_t keyTableBucket(const uint8_t* key, uint32_t keyLength, int32_t buckets) {
  uint32_t acc[3] = {0, 0, 0};
  for (uint32_t j = 0; j < keyLength; ++j) {
    acc[j % 3] ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(key[j])));
  }
  // Unsigned arithmetic wraps as the 32-bit signed arithmetic of the table's format does; the
  // division is done in 64 bits so that no divisor (-1 included) can overflow it.
  auto h = static_cast<int32_t>(acc[0] * 65536u + acc[1] * 256u + acc[2]);
  int64_t r = int64_t{h} % int64_t{buckets};
  return static_cast<uint32_t>(r < 0 ? -r : r);
}

void KeyTableStore(StringSlot* slot, const uint8_t* key, uint32_t keyLength, int32_t value) {
  StringValue* t = slotValue(slot);
  if (t->length == 0) t = createTable(slot, entryBytes(keyLength));
  std::optional<ChainEnd> end = findKey(t, key, keyLength);
  if (!end) RaiseError(err::kSystemError);
  if (end->entry == 0) {
    appendEntry(slot, end->lastLink, key, keyLength, value);
    return;
  }
  t = StringWritable(slot, t->length);
  writeWord(t, end->entry + 1, static_cast<uint32_t>(value));
}

int32_t KeyTableLookup(const StringSlot* slot, const uint8_t* key, uint32_t keyLength) {
  const StringValue* t = slotValue(slot);
  if (t->length == 0) return -1;
  std::optional<ChainEnd> end = findKey(t, key, keyLength);
  if (!end || end->entry == 0) return -1;
  return static_cast<int32_t>(readWord(t, end->entry + 1));
}

}  // namespace korvel
