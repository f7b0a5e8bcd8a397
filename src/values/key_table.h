// The keyed table: a hash table from byte-string keys to 32-bit values kept inside the text of a
// string, so that a program can hold it in a string variable. Words D[0..] are little-endian from
// the first text byte: D[0] the bucket count, D[1 + b] the word index of bucket b's first entry,
// then entries {next, value, key length, key bytes padded to 4}. An empty string is an empty table.
//
// A program can store any bytes in a string, so a table is checked as it is walked: a table that
// is not one (too short, no buckets, a link outside the text or one that does not lead forward)
// finds nothing, and storing into it raises -555, leaving the string unchanged.
#pragma once

#include <cstdint>

#include "values/string_value.h"

namespace korvel {

inline constexpr int32_t kKeyTableBuckets = 119;
inline constexpr uint32_t kKeyTableInitialBytes = 480;

// Stores value under the key, creating the table in an empty string. The slot's maximum length
// limits the table (1106); 5000 when no block can be had. The slot is unchanged on every error.
// The key bytes may lie inside the table's own string.
void KeyTableStore(StringSlot* slot, const uint8_t* key, uint32_t keyLength, int32_t value);

// The value stored under the key, or -1 when there is none.
int32_t KeyTableLookup(const StringSlot* slot, const uint8_t* key, uint32_t keyLength);

// The bucket a key belongs to among `buckets` (non-zero): the remainder of the signed division of
// the key's hash, made positive.
uint32_t keyTableBucket(const uint8_t* key, uint32_t keyLength, int32_t buckets);

}  // namespace korvel
