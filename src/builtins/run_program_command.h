// How run program reads its command text: the marks at its start, the two ways of starting it
// and the bounds its buffers put on the text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// The command text as the buffers of run program hold it: up to its first zero byte, at most
// 329 bytes.
inline constexpr size_t kCommandCopyLimit = 329;
// Only the first 99 bytes are searched for the program kinds that are started directly.
inline constexpr size_t kKindSearchLimit = 99;
// The part handed to the command interpreter: at most 234 bytes, the room that a command line of
// 250 bytes leaves beside the 15 bytes of "COMMAND.COM /C " and the terminating zero.
inline constexpr size_t kShellCommandLimit = 234;
// The remove name is prepared like a low-level file name, in a buffer of 100 bytes.
inline constexpr size_t kRemoveNameBuffer = 100;

struct CommandPlan {
  bool isCommand = false;                // the text starts with "!"
  bool noWait = false;                   // the second byte is "&" (it then reads as a space)
  bool direct = false;                   // it names an .EXE, .COM or .BAT file: try starting it directly first
  std::vector<std::string> directWords;  // the program and its arguments for the direct start
  std::string shellCommand;              // the command for the command interpreter
};

CommandPlan planCommand(std::string_view text);

// The words of a command line: separated by spaces, a double-quoted group being part of one word
// without its quotes (so `a "b c" d` gives a, b c and d).
std::vector<std::string> splitCommandWords(std::string_view line);

}  // namespace korvel
