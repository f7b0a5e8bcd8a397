// The text of a text edit as the program sees it: paragraphs joined by "\r\n". The stored text of
// an unrealised text edit is edited here; a realised one's text is read from the toolkit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

struct ToolkitObject;

inline constexpr std::string_view kParagraphBreak = "\r\n";

// The paragraphs of a text. A break ends the paragraph before it, so a text that ends with a
// break has no empty paragraph after it, and the empty text has none.
std::vector<std::string> splitParagraphs(std::string_view text);
std::string joinParagraphs(const std::vector<std::string>& paragraphs);

// The number of "\r\n" in the text.
int32_t paragraphBreakCount(std::string_view text);

// Edits of the stored text. Inserting before a paragraph past the end adds the text as the last
// paragraph; appending to a paragraph past the end appends to the last one, and to no paragraph
// makes the text the first.
std::string insertStoredParagraph(const std::optional<std::string>& stored, int32_t index, std::string_view text);
std::string appendToStoredParagraph(const std::optional<std::string>& stored, int32_t index, std::string_view text);
// The stored paragraph, or none when the text has no paragraph `index`.
std::optional<std::string> storedParagraph(const std::optional<std::string>& stored, int32_t index);

// The whole text of a toolkit text edit, paragraphs joined by "\r\n".
std::string toolkitText(ToolkitObject* editor);
// The widest line in the pixels of `window`'s font, 0 for no text.
int32_t widestLine(ToolkitObject* editor, ToolkitObject* window);

}  // namespace korvel
