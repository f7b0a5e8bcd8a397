// The operations of the SQL built-in that live in files of their own, and what they share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "builtins/sql.h"
#include "builtins/sql_connection_table.h"
#include "values/array_value.h"

namespace korvel {

// The lengths or result numbers array; a string array in that place is a corrupt image.
const ArrayValue* numericArray(const AddressCell* cell);

// Up to `count` elements of lengths from the first, in storage order, read as integers.
std::vector<int32_t> leadingLengths(const AddressCell* lengths, uint32_t count);

// The entry of the operands' connection; -14001 when it is free.
SqlConnectionEntry& connectedEntry(const SqlOperands& operands);

// Raises `code` with the driver's message as its text (passwords masked), or with the library's
// own text when the driver gave none.
[[noreturn]] void raiseDriverError(ErrorCode code, std::string_view message, std::string_view password = {});

void connectToDataSource(const SqlOperands& operands);
void fetchRows(const SqlOperands& operands);

}  // namespace korvel
