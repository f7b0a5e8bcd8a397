/*
 * Turns an attribute name into its number by searching a constant text table chosen by object
 * family. lookupAttribute picks the table and hands it to lookupInTable, which also serves tables
 * passed in directly. The first match wins, so the order of entries decides results as much as
 * their spelling does.
 */
#include "objects/attribute_tables.h"

#include <cstdlib>
#include <string>

#include "objects/object_errors.h"

namespace korvel {

namespace {

// The window, graphic and control tables are kept in the pieces they were written in; joined,
// each is one text. The doubled bar after "sensitive|3" in the control table is harmless to the
// search and part of the table.
constexpr std::string_view kWindowTable =
    "id|1|name|2|rectangle|3|close box|4|title|5|resize box|6|single vertical|7|page vertical|8|position "
    "vertical|9|start range vertical|10|end range vertical|11|width|13|pen color|14|pen style|15|pen "
    "pattern|16|brush color|17|brush pattern|18|"
    "background color|19|drawmode|20|single horizontal|40|proportion vertical|38|proportion horizontal|39|page "
    "horizontal|41|position horizontal|42|start range horizontal|43|end range horizontal|44|immune|25|type|26|"
    "user rectangle|27|visible|28|vscroll|29|hscroll|30|iconizable|31|solid mix|32|screen|33|"
    "cursor|34|focus order|35|font name|46|font size|47|font style|48|foreground color|49|no hide|50|mouse "
    "move|51|font metrics|54|textedit|59|help topic|60|help key|61|help file|62|help begin click|63|help end "
    "click|64|help associate|65|parent|66|plot text opaque|67|";

// Entries that end longer names must stay ahead of them: "width" gives 13 only because it precedes
// "oval width" and "image width". The space closing a piece, as in "bottom ", belongs to the name,
// since adjacent literals join with nothing between them.
constexpr std::string_view kGraphicTable =
    "type|1|name|2|sensitive|3|visible|4|rectangle|5|units|6|relative|7|left relative|8|right relative|9|bottom "
    "relative|10|top relative|11|graphic type|12|width|13|pen color|14|pen style|15|pen pattern|16|"
    "brush color|17|brush pattern|18|background color|19|drawmode|20|start x|21|start y|22|stop x|23|stop "
    "y|24|start arrow|25|end arrow|26|oval width|27|oval height|28|points|29|filename|30|image|31|image "
    "width|32|image height|33|force palette|34|filetype|35|";

// At the doubled bar, the number of "sensitive" ends at the first bar, and "visible|" is still
// found after the second.
constexpr std::string_view kControlTable =
    "type|1|name|2|sensitive|3||visible|4|rectangle|5|units|6|relative|7|left relative|8|right relative|9|bottom "
    "relative|10|top relative|11|control type|12|cid|13|state|14|default|15|text|16|up icon|17|down icon|18|text "
    "justify|19|format|20|single increment|21|page increment|22|position|23|"
    "start range|24|end range|25|title|26|selection|27|origin|28|insertion|29|border|30|active|31|auto|32|"
    "vscroll|33|hscroll|34|margin|35|selection mode|36|list|37|num lines|38|num pars|39|trap char|40|char "
    "limit|41|wrap|42|"
    "fore color|43|back color|44|border color|45|font name|46|font size|47|font style|48|readonly|49|num "
    "chars|50|line|51|lines in par|52|max width|53|font metrics|54|exit char|55|proportion|56|key "
    "events|57|mouse events|58|textedit|59|help topic|60|help key|61|help file|62|help begin click|63|help end "
    "click|64|help associate|65|button group|66|overtype|67|";

constexpr std::string_view kMenuTable = "text|1|mkey|2|enabled|3|checked|4|checkable|5|separator|6|";
constexpr std::string_view kGroupTable = "group|1|on|2|";

}  // namespace

// Numbers have meaning only within their family: "visible" is 28 for a window but 4 for a graphic
// or a control.
std::string_view attributeTable(AttributeFamily family) {
  switch (family) {
    case AttributeFamily::window: return kWindowTable;
    case AttributeFamily::graphic: return kGraphicTable;
    case AttributeFamily::control: return kControlTable;
    case AttributeFamily::menu: return kMenuTable;
    case AttributeFamily::group: return kGroupTable;
  }
  // Reached only by a value outside the enumerators; the empty table then makes every lookup raise
  // the unknown attribute error.
  return {};
}

int32_t lookupAttribute(AttributeFamily family, std::string_view name) {
  return lookupInTable(attributeTable(family), name);
}

int32_t lookupInTable(std::string_view table, std::string_view name) {
  // The bar stops a name from matching the start of a longer one, so "pen" does not find "pen
  // color". Case and spaces must match exactly.
  const std::string key = std::string(name) + "|";
  const size_t at = table.find(key);
  if (at == std::string_view::npos) RaiseError(err::kUnknownAttribute);
  // The number runs to the next bar; what is no number there reads as 0, as a decimal read does.
  const std::string number(table.substr(at + key.size(), table.find('|', at + key.size()) - (at + key.size())));
  // The copy gives strtol the terminating NUL that a view into the table lacks. For "mkey" in the
  // menu table the key is found at 7, the number starts at 12 and the result is 2. A last number
  // without a closing bar is still read, because substr clips at the end.
  return static_cast<int32_t>(std::strtol(number.c_str(), nullptr, 10));
}

}  // namespace korvel
