// The toolkit palette an image needs on a palette display: the colours of its colour table, or of
// its pixels when it has none.
#pragma once

#include "graphics/image_record.h"

namespace korvel {

// A palette of kind 5 (the system palette as the application found it) that has received the
// image's colours: for indexed images the table's colours (colours used, or 2 to the power of the
// depth when that is 0, never more than the table holds), for 16-, 24- and 32-bit images the
// distinct colours of the pixels, at most kMostPixelColours of them. A palette display realises
// at most 256 colours, and the toolkit looks each new colour up among all it has, so a large
// true-colour image would otherwise cost time quadratic in its size for nothing.
PalettePtr makeImagePalette(const ImageRecord& record, const PixelLayout& layout);

inline constexpr size_t kMostPixelColours = 4096;

}  // namespace korvel
