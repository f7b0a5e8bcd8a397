#include "builtins/numeric_kernels.h"

#include <cstring>

#include "base/errors.h"
#include "values/number.h"

namespace korvel {

namespace {

// True when elements first … first + length − 1 (from 1) lie inside the array.
bool rangeInside(const ArrayValue* a, int64_t first, int64_t length) {
  // Elements 3 to 6 (first 3, length 4) need a storageCount of at least 6.
  return first >= 1 && first - 1 + length <= int64_t{a->storageCount};
}

void requireRange(const ArrayValue* a, int64_t first, int64_t length) {
  if (length > 0 && !rangeInside(a, first, length)) RaiseError(err::kSubscriptOutOfBounds);
}

// Element e (from 1) of an n-column matrix at row i, column j (both from 1).
const NumericValue& at(const ArrayValue* a, int32_t n, int32_t i, int32_t j) {
  return a->numbers()[static_cast<int64_t>(i - 1) * n + (j - 1)];
}

NumericValue& element(ArrayValue* a, int32_t i) { return a->numbers()[i - 1]; }

void checkSubstitutionRanges(const ArrayValue* a, int32_t n, const ArrayValue* perm, const ArrayValue* x) {
  requireRange(a, 1, int64_t{n} * n);
  requireRange(perm, 1, n);
  requireRange(x, 1, n);
  for (int32_t i = 1; i <= n; ++i) {
    int32_t row = integerValue(perm->numbers()[i - 1]);
    if (!rangeInside(x, row, 1)) RaiseError(err::kSubscriptOutOfBounds);
  }
}

}  // namespace

void matrixProduct(const ArrayValue* a, const ArrayValue* b, ArrayValue* c, int32_t m, int32_t n, int32_t p) {
  if (m <= 0 || p <= 0) return;
  int64_t inner = n > 0 ? n : 0;
  requireRange(a, 1, m * inner);
  requireRange(b, 1, inner * p);
  requireRange(c, 1, int64_t{m} * p);
  const NumericValue* av = a->numbers();
  const NumericValue* bv = b->numbers();
  NumericValue* cv = c->numbers();
  for (int64_t i = 0; i < m; ++i) {
    for (int64_t j = 0; j < p; ++j) {
      NumericValue sum;
      SetInteger(&sum, 0);
      for (int64_t k = 0; k < inner; ++k) {
        NumericValue product;
        NumMul(&av[i * inner + k], &bv[k * p + j], &product);
        NumAdd(&sum, &product, &sum);
      }
      cv[i * p + j] = sum;
    }
  }
}

void luSubstitute(const ArrayValue* a, int32_t n, const ArrayValue* perm, ArrayValue* x) {
  if (n <= 0) return;
  checkSubstitutionRanges(a, n, perm, x);
  NumericValue product;
  // Forward substitution, with the row exchanges made along the way: perm's entry i names the
  // element of x that changes places with element i. For perm 2, 2 and x 5, 7, step 1 makes x 7, 5
  // and step 2 subtracts a(2,1) times 7 from 5. The lower factor's diagonal is taken as 1 and not
  // read.
  for (int32_t i = 1; i <= n; ++i) {
    int32_t row = integerValue(perm->numbers()[i - 1]);
    NumericValue sum = element(x, row);
    element(x, row) = element(x, i);
    for (int32_t j = 1; j < i; ++j) {
      NumMul(&at(a, n, i, j), &element(x, j), &product);
      NumSub(&sum, &product, &sum);
    }
    element(x, i) = sum;
  }
  // Back substitution runs from the last row up, since row i needs the final values of the
  // elements after it.
  for (int32_t i = n; i >= 1; --i) {
    NumericValue sum = element(x, i);
    for (int32_t j = i + 1; j <= n; ++j) {
      NumMul(&at(a, n, i, j), &element(x, j), &product);
      NumSub(&sum, &product, &sum);
    }
    NumDiv(&sum, &at(a, n, i, i), &element(x, i));
  }
}

void copyElements(const ArrayValue* src, ArrayValue* dst, int32_t i, int32_t j, int32_t k) {
  if (k <= 0) return;
  requireRange(src, i, k);
  requireRange(dst, j, k);
  // The two ranges may overlap in one array: copying 3 elements from 1 to 2 turns 1, 2, 3, 4 into
  // 1, 1, 2, 3.
  std::memmove(&dst->numbers()[j - 1], &src->numbers()[i - 1], sizeof(NumericValue) * k);
}

}  // namespace korvel
