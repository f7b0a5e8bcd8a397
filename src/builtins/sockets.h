// Built-in 506, sockets: a thin layer over the host's sockets. The operation selector picks
// create, bind, listen, accept, connect, receive, send, close, host look-up or blocking mode; the
// numbers go in the first elements of a numeric array, which also receives a new socket's number,
// and bytes (addresses, data, host names) in a string.
#pragma once

#include <cstdint>

#include "base/errors.h"
#include "values/string_value.h"

namespace korvel {

namespace err {
inline constexpr ErrorCode kInvalidSocket = -14100;
inline constexpr ErrorCode kSocketError = -14101;
inline constexpr ErrorCode kNotEnoughValues = -11273;
}  // namespace err

// One call of the built-in with its operands read; `values` is the cell of the numeric array.
void socketOperation(int32_t operation, StringSlot* data, AddressCell* values);

void registerSocketBuiltins();

}  // namespace korvel
