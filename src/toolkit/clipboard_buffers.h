// The blocks that carry text to the system clipboard, and the clipboard's text. The clipboard's
// use (what to put, when to read) belongs to the run-time's clipboard built-in; the toolkit gives
// it blocks, hands them over and releases them once the clipboard is closed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace korvel {

// Larger blocks are refused as if memory had run out: no text of the program is that long.
inline constexpr size_t kClipboardBlockLimit = size_t{1} << 30;

// A zero-filled block of `bytes` for text to put on the clipboard; nullptr, with error
// 0x20000006, when it cannot be had.
char* xp_clip_alloc_text_block(size_t bytes);
// Puts the block's text (up to its first zero byte) on the clipboard as plain text. A block the
// toolkit did not give is error 0x20000005, and false; a clipboard that does not hold the text
// once it was put there (the window system refused it) is error 0x2000000A, and false.
bool xp_clip_put_text_block(const char* block);
// Frees every block given out, after the clipboard is closed.
void xp_clip_release_blocks();
// How many blocks are held.
size_t clipboardBlockCount();

// True when there is a system clipboard to open: the application is a windowed one. The clipboard
// has no owner window to name on this system, so opening it can fail only this way.
bool xp_clip_is_available();

// The clipboard's plain text exactly as it is there (line ends untouched); none when it holds no
// text.
std::optional<std::string> xp_clip_get_text();

// Test seam: while set, the clipboard lets go of everything put on it at once, as a window system
// that refuses the application's ownership does.
void setClipboardRefusesPutsForTests(bool refuses);

}  // namespace korvel
