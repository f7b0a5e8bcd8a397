// The inner loops of the library's matrix routines: a matrix product, the substitution step of an
// LU solve and a block copy of elements. Elements are addressed in storage order from 1; a matrix
// of r rows and c columns keeps row i (from 0) at elements i·c + 1 … i·c + c. Arithmetic is that
// of NumMul, NumAdd, NumSub and NumDiv, so integer operands stay integers while they fit.
//
// Every range a kernel is given is checked against the arrays before anything is written: a range
// outside an array raises 2001 and changes nothing.
#pragma once

#include <cstdint>

#include "values/array_value.h"

namespace korvel {

// c := a·b for an m×n a and an n×p b. m or p of 0 or below is an empty product and writes
// nothing; n of 0 or below makes every element of c the integer 0. c must be neither a nor b.
// Raises 1002 when a product or sum is infinite.
void matrixProduct(const ArrayValue* a, const ArrayValue* b, ArrayValue* c, int32_t m, int32_t n, int32_t p);

// Solves a·x = rhs in place for the n×n LU factors in a, with the row exchanges in perm (element
// i holds the 1-based row exchanged with row i, rounded to an integer); x holds rhs and receives
// the solution. Raises 2001 for an exchanged row outside x, 3001 for a zero diagonal element and
// 1002 for an infinite value; the values already written into x then stay.
void luSubstitute(const ArrayValue* a, int32_t n, const ArrayValue* perm, ArrayValue* x);

// Copies k elements of src from element i over the elements of dst from element j, as raw cells,
// as if through a temporary buffer when the ranges overlap. k of 0 or below copies nothing.
void copyElements(const ArrayValue* src, ArrayValue* dst, int32_t i, int32_t j, int32_t k);

}  // namespace korvel
