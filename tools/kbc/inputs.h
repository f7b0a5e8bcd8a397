// What kbc is given: kbc source text, a B-code image, or a bound program, an executable (ours or
// one bound elsewhere) that carries an image behind its last byte, found through the 14-byte
// trailer.
#pragma once

#include <stdexcept>
#include <string>

#include "numbers.h"

namespace korvel::kbc {

enum class InputKind { source, image, bound };

struct Input {
  InputKind kind = InputKind::image;
  std::string path;
  Bytes bytes;  // the source text, or the image
  uint64_t fileSize = 0;
  uint64_t imageOffset = 0;  // where the image starts in the file (0 but for a bound program)
};

// A file that is none of the three, or cannot be read; the message names the file.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether an image taken from behind a trailer is checked before it is returned: for binding and
// running it must be one the run-time loads; for looking at it, it is taken as it stands.
enum class BoundImage { checked, asItStands };

// Reads what `path` holds. A file named .kbs, or one without NUL bytes and without the image magic,
// is source. A file that starts with the image magic is an image, taken as it stands (kbc is also
// how broken images are made to test the loader). A file that ends in the trailer is a bound
// program: only its image is read, from behind the trailer, and (unless asItStands) it is checked as
// the run-time would load it. Anything else must at least be laid out as an image (an image with a broken magic or
// version); otherwise it is refused.
Input readInput(const std::string& path, BoundImage bound = BoundImage::checked);

// Checks an image that came from a bound program as the run-time's loader does: the magic and
// version it accepts, areas and routines that fit, a main entry and built-in definitions inside
// routines, region offsets and string table entries inside their areas. Throws InputError saying
// what is wrong.
void checkImage(const std::string& path, const Bytes& image);

// A source file's test: a .kbs name, or text (no NUL in its first bytes) without the image magic.
bool looksLikeSource(const std::string& path, const Bytes& head);

// True when `bytes` end in the trailer (at least 14 bytes, the last 9 "OS2Magic" and its NUL).
bool endsInTrailer(const Bytes& tail);

}  // namespace korvel::kbc
