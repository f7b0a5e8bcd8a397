// Appending integers to a one-dimensional numeric array, as the communication built-ins hand back
// lists of numbers: each append gives the array one more element, keeping its lower bound, and
// stores the value there. The count starts from 0 for every appender, so the first append leaves
// exactly one element; an array no append reaches keeps its old contents.
#pragma once

#include <cstdint>

#include "values/arena.h"
#include "values/unaligned.h"

namespace korvel {

// The array in *cell must have one dimension; 6005 otherwise, before anything changes.
void requireOneDimension(const AddressCell* cell);

class NumberAppender {
 public:
  explicit NumberAppender(AddressCell* cell) : cell_(cell) {}

  // Raises 5000 or 5001 when the array cannot grow; the elements appended so far stay.
  void append(int32_t value);
  uint32_t count() const { return count_; }

 private:
  AddressCell* cell_;
  uint32_t count_ = 0;
};

}  // namespace korvel
