// Array shape: the extent and lower bound of a dimension, and new bounds for an array in place.
//
// An array's header has two element counts: the one at offset 8 (its capacity here) and the one
// at offset 16 that storage and release go by (its count here). A block always has room for at
// least its capacity, and the capacity is at least the count: shrinking an array releases the
// surplus string elements but keeps the room, so that growing it again within the capacity needs
// no new block.
#pragma once

#include <cstdint>

#include "base/errors.h"
#include "values/array_value.h"

namespace korvel {

namespace err {
inline constexpr ErrorCode kSizeIndexOutOfRange = 4004;
inline constexpr ErrorCode kLboundIndexOutOfRange = 4008;
inline constexpr ErrorCode kIllegalArrayBounds = 6005;
}  // namespace err

// The dimension number that asks for the whole array.
inline constexpr int32_t kWholeArray = 2147483647;

// The extent of dimension d (from 1), or the count for kWholeArray; 4004 for any other d outside
// the array's dimensions.
int32_t arrayExtent(const ArrayValue* a, int32_t d);

// The lower bound of dimension d (from 1); kWholeArray names dimension 1 of a one-dimensional
// array. 4008 for a d outside the dimensions, or kWholeArray on several dimensions.
int32_t arrayLowerBound(const ArrayValue* a, int32_t d);

// Gives the array in *cell room for n elements in storage: new elements are initialised as a new
// array's are (numeric 0, string empty with the array's element maximum), surplus string elements
// are released. The block moves when it must grow past its room; *cell then names the new block,
// which is returned. Raises 5001 when n elements would not fit a 32-bit block size and 5000 when
// no block can be had, both before anything changes. The bounds are the caller's to set.
ArrayValue* setArrayCount(AddressCell* cell, uint32_t n);

// The element count of the given extents, refused with 5001 when its block would not fit a
// 32-bit size; 6005 for a negative extent.
uint32_t countOfExtents(const ArrayDim* dims, uint32_t n);

// Gives the array in *cell the bounds of the text: per dimension 8 bytes, the lower bound and the
// extent as big-endian signed numbers, missing bytes counting as 0. Errors as for setArrayCount,
// and 6005 for a negative extent; the array is unchanged after every error.
ArrayValue* setArrayBounds(AddressCell* cell, const StringValue* bounds);

// Registers built-ins 80, 81, 84 to 87, 341, 342, 344 and 348 to 351.
void registerArrayShapeBuiltins();

}  // namespace korvel
