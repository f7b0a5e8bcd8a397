// The attribute names of each object family: a run of name, bar, number, bar. A name is looked up
// by plain first-match substring search of the name followed by a bar, so a name that ends a
// longer one earlier in the table finds the longer one ("color" finds "pen color").
#pragma once

#include <cstdint>
#include <string_view>

namespace korvel {

enum class AttributeFamily { window, graphic, control, menu, group };

std::string_view attributeTable(AttributeFamily family);

// The number that follows the name in the family's table; -11225 when the name is not there.
int32_t lookupAttribute(AttributeFamily family, std::string_view name);
// The same search in any table of that form.
int32_t lookupInTable(std::string_view table, std::string_view name);

}  // namespace korvel
