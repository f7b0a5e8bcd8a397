// The errors of the object system; their texts come from the program's message table.
#pragma once

#include "base/errors.h"

namespace korvel::err {

inline constexpr ErrorCode kObjectIdOutOfRange = -11236;    // "Object ID out of range."
inline constexpr ErrorCode kUnknownObjectId = -11220;       // "Unknown or invalid object ID."
inline constexpr ErrorCode kFreedObjectId = -11221;         // "Cannot reference a freed object ID."
inline constexpr ErrorCode kUnknownObjectType = -11240;     // an unknown kind in CREATE
inline constexpr ErrorCode kUnknownWindowMethod = -11237;   // "Unknown window method."
inline constexpr ErrorCode kUnknownObjectMethod = -11238;   // "Unknown object method."
inline constexpr ErrorCode kUnknownGroupMethod = -11224;    // "Unknown or invalid group method."
inline constexpr ErrorCode kNotEnoughValues = -11273;       // "Not enough values for attribute list in SET/GET."
inline constexpr ErrorCode kUnknownAttribute = -11225;      // "Unknown or invalid attribute in SET/GET."
inline constexpr ErrorCode kAttributeNotUsed = -11223;      // "Attribute not used for specified object."
inline constexpr ErrorCode kUnknownWindowType = -11259;     // "Unknown or invalid window object type."
inline constexpr ErrorCode kUnknownGraphicType = -11258;    // "Unknown or invalid graphic object type."
inline constexpr ErrorCode kObjectEmptyRectangle = -11271;  // "RECTANGLE minimum = maximum."
inline constexpr ErrorCode kUnknownPenPattern = -11266;     // "Unknown or invalid pen pattern."
inline constexpr ErrorCode kUnknownBrushPattern = -11265;   // "Unknown or invalid brush pattern."
inline constexpr ErrorCode kFontSizeNotPositive = -11228;   // "Font size must be greater than zero."
inline constexpr ErrorCode kUnknownFontStyle = -11227;      // "Unknown or invalid font style."

inline constexpr ErrorCode kUnknownControlType = -11257;  // "Unknown or invalid control object type."
inline constexpr ErrorCode kTooManyExitChars = -11241;    // "Too many EXIT CHARS for Edit Field."

inline constexpr ErrorCode kNotATextEdit = -11229;             // "TextEdit method passed to non-TextEdit object."
inline constexpr ErrorCode kErrorAddingParagraph = -11232;     // "Error adding paragraph."
inline constexpr ErrorCode kParagraphTooLarge = -11233;        // "Paragraph number is too large."
inline constexpr ErrorCode kErrorDeletingParagraph = -11234;   // "Error deleting paragraph."
inline constexpr ErrorCode kErrorAppendingParagraph = -11235;  // "Error appending paragraph."
inline constexpr ErrorCode kActiveBeforeVisible = -11242;      // "Can't set ACTIVE until object is visible."
inline constexpr ErrorCode kCantSetNumLines = -11243;          // "Can't set NUM LINES."
inline constexpr ErrorCode kCantSetNumPars = -11244;           // "Can't set NUM PARS."
inline constexpr ErrorCode kCantSetNumChars = -11245;          // "Can't set NUM CHARS."
inline constexpr ErrorCode kCantSetLinesInPar = -11246;        // "Can't set LINES IN PAR."
inline constexpr ErrorCode kCantSetMaxWidth = -11248;          // "Can't set MAX WIDTH."
inline constexpr ErrorCode kCantSetFontMetrics = -11249;       // "Can't set FONT METRICS."
inline constexpr ErrorCode kTooManyTrapChars = -11250;         // "Too many trap chars for TextEdit."
inline constexpr ErrorCode kColourBelowZero = -11251;          // "Color must be >= 0."
inline constexpr ErrorCode kParagraphOutOfRange = -11252;      // "Paragraph out of range for GET LINE."
inline constexpr ErrorCode kLineOutOfRange = -11253;           // "Line out of range for GET LINE."

}  // namespace korvel::err
