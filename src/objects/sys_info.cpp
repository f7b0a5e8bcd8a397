/*
 * Answers the program's questions about its system and surroundings, and changes a few run-time
 * settings. sysInfo turns each requested name into a number through the table, and answer switches
 * on that number. Requests of one call share its ObjectCall: each takes its operands from it and
 * adds its results to it in the order of the names, so a request that takes too few or too many
 * operands shifts those of the ones after it.
 */
#include "objects/sys_info.h"

#include <cstdlib>
#include <string>

#include "builtins/string_list.h"
#include "graphics/colours.h"
#include "graphics/text_input.h"
#include "objects/attribute_tables.h"
#include "objects/event_delivery.h"
#include "objects/object_errors.h"
#include "platform/host_paths.h"
#include "platform/program_path.h"
#include "toolkit/application.h"
#include "toolkit/font.h"
#include "vm/exceptions.h"

namespace korvel {

namespace {

using namespace attribute_io;

// Names alternate with their numbers, which must agree with the cases in answer; 36 is not
// assigned.
constexpr std::string_view kRequestTable =
    "display size|1|machine|2|native wid|3|pipe in|4|pipe out|5|blocking|6|pipe id|7|box keep id|8|no menus|9|"
    "static text height|10|button height|11|edit text height|12|check box height|13|horz sbar height|14|"
    "radiobutton height|15|vert sbar width|16|env|17|default background color|18|version|19|key codes|20|"
    "menu height|21|application name|22|fonts available|23|language|24|apple event|25|grab cursor|26|"
    "title bar height|27|border width|28|border height|29|double border width|30|double border height|31|"
    "resize border width|32|resize border height|33|reintegrated|34|event handling|35|delimiter|37|"
    "system directories|38|bits per pixel|39|memrtns|40|immediate|41|";

constexpr int32_t kMostFontFamilies = 128;
// Six 32-bit words.
constexpr size_t kRoutineTableBytes = 24;

std::string keptText(ObjectCall& c) {
  c.texts.need(1);
  return c.texts.takeKept();
}

// NAME=value into the environment; 0 when it is there, -1 for a text that assigns nothing.
int32_t putEnvironment(const std::string& assignment) {
  // Only the first equals sign divides: A=b=c gives A the value b=c. A text that starts with the
  // sign has no name and is refused.
  const size_t equals = assignment.find('=');
  if (equals == std::string::npos || equals == 0) return -1;
  // The last argument lets a new value replace an existing one; NAME= stores an empty value.
  return setenv(assignment.substr(0, equals).c_str(), assignment.c_str() + equals + 1, 1) == 0 ? 0 : -1;
}

// The number comes before the text: nonzero assigns and gives the status, zero reads the named
// variable. An unset variable reads as empty text, just like one set to nothing.
void environment(ObjectCall& c) {
  const int32_t set = takeKeptInteger(c.numbers);
  const std::string text = keptText(c);
  if (set != 0) {
    give(c, putEnvironment(text));
    return;
  }
  const char* value = std::getenv(text.c_str());
  giveText(c, value ? value : "");
}

// A first number of 0 asks for the state and takes no more operands; otherwise a second number
// carries the new state and no result is given.
void keyCodes(ObjectCall& c) {
  if (takeKeptInteger(c.numbers) == 0) {
    give(c, pcKeyTranslation() ? 1 : 0);
    return;
  }
  const bool on = takeKeptInteger(c.numbers) != 0;
  if (on != pcKeyTranslation()) setPcKeyTranslation(on);
}

void delimiter(ObjectCall& c) {
  if (takeKeptInteger(c.numbers) == 0) {
    give(c, ListDelimiter);
    return;
  }
  // Only the low eight bits are kept, so 300 is stored as 44.
  ListDelimiter = static_cast<uint8_t>(takeKeptInteger(c.numbers));
}

void fontsAvailable(ObjectCall& c) {
  char* names[kMostFontFamilies];
  // The limit passed is the array's size, and only the first n entries are read afterwards.
  const int32_t n = xp_font_get_families(names, kMostFontFamilies);
  give(c, n);
  for (int32_t i = 0; i < n; ++i) {
    giveText(c, names[i]);
    // Each name is released here with free, so this has to follow the giveText that reads it.
    std::free(names[i]);
  }
}

// The system's window colour in the order Win32 holds it: blue, green, red.
void defaultBackground(ObjectCall& c) {
  // Taken as unsigned so the shifts bring in zeros. The lowest byte goes out first: 0xC0D0E0 gives
  // 224, 208, 192.
  const auto colour = static_cast<uint32_t>(appMetric(AppAttribute::windowBackground));
  give(c, static_cast<int32_t>(colour & 0xFF));
  give(c, static_cast<int32_t>((colour >> 8) & 0xFF));
  give(c, static_cast<int32_t>((colour >> 16) & 0xFF));
}

void version(ObjectCall& c) {
  giveText(c, "@(#)Korvel BASIC 5.0 Release Dated 01-01-96");
  giveText(c, "Korvel BASIC run-time for Linux, an open-source re-implementation");
  giveText(c, "XP version 4.5");
  giveText(c, "KV version 5.4");
}

void answer(int32_t request, ObjectCall& c) {
  switch (request) {
    // Four numbers, the middle two being the last pixel positions: a 1920 by 1080 screen gives 0,
    // 1919, 1079, 0.
    case 1:
      give(c, 0);
      give(c, appMetric(AppAttribute::screenWidth) - 1);
      give(c, appMetric(AppAttribute::screenHeight) - 1);
      give(c, 0);
      return;
    case 2: giveText(c, "WIN32"); return;
    // This host has no native handles that an external routine could use.
    case 3:
      validWindow(c.id);
      give(c, 0);
      give(c, 0);
      return;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: give(c, -1); return;
    // The operand has no effect here but must still be taken, or the next request in the call
    // would read it as its own.
    case 9: takeKeptInteger(c.numbers); return;
    // These four heights share one metric, the small caption's.
    case 10:
    case 13:
    case 15:
    case 27: give(c, appMetric(AppAttribute::smallCaption)); return;
    case 11: give(c, appMetric(AppAttribute::buttonHeight)); return;
    case 12: give(c, appMetric(AppAttribute::editHeight)); return;
    case 14: give(c, appMetric(AppAttribute::horizontalScrollBarHeight)); return;
    case 16: give(c, appMetric(AppAttribute::verticalScrollBarWidth)); return;
    case 17: environment(c); return;
    case 18: defaultBackground(c); return;
    case 19: version(c); return;
    case 20: keyCodes(c); return;
    case 21: give(c, appMetric(AppAttribute::menuBarHeight)); return;
    case 22: giveText(c, programFormOf(runningExecutablePath())); return;
    case 23: fontsAvailable(c); return;
    case 24: giveText(c, "US English"); return;
    case 28: give(c, appMetric(AppAttribute::dialogFrameWidth)); return;
    case 29: give(c, appMetric(AppAttribute::dialogFrameHeight)); return;
    case 30:
    case 32: give(c, appMetric(AppAttribute::sizingFrameWidth)); return;
    case 31:
    case 33: give(c, appMetric(AppAttribute::sizingFrameHeight)); return;
    case 34:
    case 41: give(c, 0); return;
    case 35: give(c, eventMode() ? 1 : 0); return;
    case 37: delimiter(c); return;
    // Linux has neither of the two Windows directories.
    case 38:
      giveText(c, "");
      giveText(c, "");
      return;
    case 39:
      validWindow(c.id);
      give(c, kSurfaceDepth);
      return;
    // The run-time's entry points are host addresses, which do not fit the table's 32-bit
    // words; the table is all zeros, which an external routine can test for.
    case 40: giveText(c, std::string(kRoutineTableBytes, '\0')); return;
    // Numbers without a case end here, and no result is given for them.
    default: RaiseIfTrapped(kUnknownSysInfoRequest);
  }
}

}  // namespace

void sysInfo(ObjectCall& call) {
  for (const std::string& name : call.names) answer(lookupInTable(kRequestTable, name), call);
}

}  // namespace korvel
