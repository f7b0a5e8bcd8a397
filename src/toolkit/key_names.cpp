/*
 * Translates between key names, typed text and key presses. keyStrokeNamed takes the modifier
 * prefixes off a name, looks the rest up among the named keys and otherwise reads it as one
 * character. keyStrokesOfText walks a text character by character and calls keyStrokeNamed for its
 * escapes. scriptNameOfKey goes the other way, from a press to the word a script line holds, using
 * the same tables.
 */
#include "toolkit/key_names.h"

#include <QString>
#include <Qt>
#include <array>
#include <cctype>

namespace korvel {

namespace {

struct NamedKey {
  std::string_view name;
  int key;
  std::string_view text;
};

// The first name of a key is the one recordings write.
constexpr std::array<NamedKey, 30> kNamedKeys{{
    {"Enter", Qt::Key_Return, "\r"},
    {"Return", Qt::Key_Return, "\r"},
    {"Tab", Qt::Key_Tab, "\t"},
    {"Esc", Qt::Key_Escape, "\x1b"},
    {"Escape", Qt::Key_Escape, "\x1b"},
    {"Backspace", Qt::Key_Backspace, "\b"},
    {"Space", Qt::Key_Space, " "},
    {"Up", Qt::Key_Up, ""},
    {"Down", Qt::Key_Down, ""},
    {"Left", Qt::Key_Left, ""},
    {"Right", Qt::Key_Right, ""},
    {"Home", Qt::Key_Home, ""},
    {"End", Qt::Key_End, ""},
    {"PgUp", Qt::Key_PageUp, ""},
    {"PageUp", Qt::Key_PageUp, ""},
    {"PgDn", Qt::Key_PageDown, ""},
    {"PageDown", Qt::Key_PageDown, ""},
    {"Insert", Qt::Key_Insert, ""},
    {"Ins", Qt::Key_Insert, ""},
    {"Delete", Qt::Key_Delete, ""},
    {"Del", Qt::Key_Delete, ""},
    {"F1", Qt::Key_F1, ""},
    {"F2", Qt::Key_F2, ""},
    {"F3", Qt::Key_F3, ""},
    {"F4", Qt::Key_F4, ""},
    {"F5", Qt::Key_F5, ""},
    {"F6", Qt::Key_F6, ""},
    {"F7", Qt::Key_F7, ""},
    {"F8", Qt::Key_F8, ""},
    {"F9", Qt::Key_F9, ""},
}};
constexpr std::array<NamedKey, 3> kHighFunctionKeys{{
    {"F10", Qt::Key_F10, ""},
    {"F11", Qt::Key_F11, ""},
    {"F12", Qt::Key_F12, ""},
}};

// The symbols a US keyboard types with Shift.
constexpr std::string_view kShiftedSymbols = "~!@#$%^&*()_+{}|:\"<>?";

// Compares without regard to ASCII case. The casts to unsigned char are needed because
// std::tolower is undefined for negative values, which bytes of UTF-8 text can be.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

const NamedKey* namedKey(std::string_view name) {
  for (const NamedKey& k : kNamedKeys) {
    if (sameName(k.name, name)) return &k;
  }
  for (const NamedKey& k : kHighFunctionKeys) {
    if (sameName(k.name, name)) return &k;
  }
  return nullptr;
}

// Returns the first row with the key, so table order matters: Key_Return gives "Enter" and
// Key_PageUp gives "PgUp".
const NamedKey* namedKeyOf(int key) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.key == key) return &k;
  }
  for (const NamedKey& k : kHighFunctionKeys) {
    if (k.key == key) return &k;
  }
  return nullptr;
}

// The host's key of a character, as the keyboard reports it: letters as their capital's key,
// other characters as the key of their upper-case form's code (Qt numbers its character keys so).
int keyOfCharacter(const QString& character) {
  // A character outside the basic plane takes two UTF-16 units and has no key number here.
  if (character.size() != 1) return Qt::Key_unknown;
  const char16_t c = character.at(0).unicode();
  if (c >= u'a' && c <= u'z') return Qt::Key_A + (c - u'a');
  return character.at(0).toUpper().unicode();
}

KeyStroke characterStroke(const QString& character) {
  KeyStroke stroke;
  stroke.text = character.toStdString();
  stroke.key = keyOfCharacter(character);
  if (character.size() == 1) {
    const char16_t c = character.at(0).unicode();
    // The test for ASCII must come before the narrowing cast: U+0121 would otherwise be cut to
    // 0x21 and pass for "!".
    stroke.shift =
        (c >= u'A' && c <= u'Z') || (c < 0x80 && kShiftedSymbols.find(static_cast<char>(c)) != std::string_view::npos);
  }
  return stroke;
}

KeyStroke namedStroke(const NamedKey& k) { return KeyStroke{k.key, std::string(k.text), false, false}; }

// What the control characters of a typed text are on the keyboard.
std::optional<KeyStroke> controlCharacterStroke(char16_t c) {
  // The names looked up here must stay in the tables, since the result is dereferenced unchecked.
  switch (c) {
    case u'\n':
    case u'\r': return namedStroke(*namedKey("Enter"));
    case u'\t': return namedStroke(*namedKey("Tab"));
    case u'\b': return namedStroke(*namedKey("Backspace"));
    case 0x1B: return namedStroke(*namedKey("Esc"));
    default: return std::nullopt;
  }
}

// The modifiers in front of a name, taken off it.
bool takeModifier(std::string_view& name, KeyStroke& stroke) {
  constexpr std::string_view kPrefixes[] = {"shift+", "ctrl+", "control+"};
  for (std::string_view prefix : kPrefixes) {
    // Something must remain after the prefix. So "ctrl++" is Ctrl with "+", while "shift+" alone
    // keeps its text and in the end names no key.
    if (name.size() <= prefix.size() || !sameName(name.substr(0, prefix.size()), prefix)) continue;
    if (prefix == "shift+") {
      stroke.shift = true;
    } else {
      stroke.control = true;
    }
    name.remove_prefix(prefix.size());
    return true;
  }
  return false;
}

// Shift and Ctrl with a character: the capital, or the control character of a letter.
void applyModifiers(KeyStroke& stroke, const QString& character) {
  QString typed = character;
  if (stroke.shift) typed = typed.toUpper();
  // The control character replaces a capital made by Shift: A gives 1 and Z gives 26, whether
  // Shift is held or not.
  if (stroke.control && stroke.key >= Qt::Key_A && stroke.key <= Qt::Key_Z) {
    typed = QString(QChar(static_cast<char16_t>(stroke.key - Qt::Key_A + 1)));
  }
  stroke.text = typed.toStdString();
}

}  // namespace

std::optional<KeyStroke> keyStrokeNamed(std::string_view name) {
  KeyStroke modifiers;
  // One prefix is taken per turn, so they may stand in any order.
  while (takeModifier(name, modifiers)) {
  }
  if (const NamedKey* k = namedKey(name)) {
    // The key's own text stays whatever is held: "ctrl+Enter" still types a carriage return.
    KeyStroke stroke = namedStroke(*k);
    stroke.shift = modifiers.shift;
    stroke.control = modifiers.control;
    // Shift with Tab is the back-tab key, as the keyboard reports it.
    if (stroke.key == Qt::Key_Tab && stroke.shift) stroke.key = Qt::Key_Backtab;
    return stroke;
  }
  const QString character = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  // One character may be two UTF-16 units, a surrogate pair.
  const bool one = character.size() == 1 || (character.size() == 2 && character.at(0).isHighSurrogate());
  if (!one || name.empty()) return std::nullopt;
  KeyStroke stroke = characterStroke(character);
  // A capital or shifted symbol holds Shift without a prefix, so "A" and "shift+a" give equal
  // strokes.
  stroke.shift = stroke.shift || modifiers.shift;
  stroke.control = modifiers.control;
  applyModifiers(stroke, character);
  return stroke;
}

KeyText keyStrokesOfText(std::string_view text, bool escapes) {
  KeyText typed;
  const QString all = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  for (qsizetype i = 0; i < all.size(); ++i) {
    const char16_t c = all.at(i).unicode();
    // Both backslashes are consumed together, so a brace after them is plain text and opens no key
    // name.
    if (escapes && c == u'\\' && i + 1 < all.size() && all.at(i + 1) == u'\\') {
      typed.strokes.push_back(characterStroke(QStringLiteral("\\")));
      ++i;
      continue;
    }
    if (escapes && c == u'\\' && i + 1 < all.size() && all.at(i + 1) == u'{') {
      const qsizetype close = all.indexOf(u'}', i + 2);
      const QString name = close < 0 ? all.mid(i + 2) : all.mid(i + 2, close - i - 2);
      std::optional<KeyStroke> named = close < 0 ? std::nullopt : keyStrokeNamed(name.toStdString());
      if (!named) {
        // Without a closing brace the whole rest of the text appears as the name. The strokes read
        // so far stay in the result, so callers must look at the error first.
        typed.error = "no key is named \\{" + name.toStdString() + (close < 0 ? "" : "}");
        return typed;
      }
      typed.strokes.push_back(*named);
      // Leaves the index on the closing brace; the loop's increment steps past it.
      i = close;
      continue;
    }
    // The carriage return is dropped and the line feed that follows makes the single Enter.
    if (c == u'\r' && i + 1 < all.size() && all.at(i + 1) == u'\n') continue;
    if (std::optional<KeyStroke> control = controlCharacterStroke(c)) {
      typed.strokes.push_back(*control);
      continue;
    }
    const bool pair = all.at(i).isHighSurrogate() && i + 1 < all.size() && all.at(i + 1).isLowSurrogate();
    typed.strokes.push_back(characterStroke(all.mid(i, pair ? 2 : 1)));
    if (pair) ++i;
  }
  return typed;
}

std::optional<std::string> scriptNameOfKey(int key, bool shift, bool control, std::string_view text) {
  std::string prefix = control ? "ctrl+" : "";
  // Back-tab has no row in the tables and implies Shift whatever the flag says. keyStrokeNamed
  // turns "shift+Tab" back into this key.
  if (key == Qt::Key_Backtab) return prefix + "shift+Tab";
  if (const NamedKey* k = namedKeyOf(key)) return prefix + (shift ? "shift+" : "") + std::string(k->name);
  // Named from the key, because the text of such a press is a control character and would fail the
  // printable test below.
  if (control && key >= Qt::Key_A && key <= Qt::Key_Z) {
    return prefix + (shift ? "shift+" : "") + static_cast<char>('a' + (key - Qt::Key_A));
  }
  const QString typed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const bool one = typed.size() == 1 || (typed.size() == 2 && typed.at(0).isHighSurrogate());
  if (!one || !typed.at(0).isPrint()) return std::nullopt;
  // Shift is not written from here on, since the character itself shows it: Shift with the A key
  // is written as a quoted capital.
  if (!control) return quotedScriptText(text);
  // A held Ctrl is written bare, before the character; one that would end the word cannot be.
  if (typed.at(0).isSpace() || text == "\"" || text == "#" || text == "\\") return std::nullopt;
  return prefix + std::string(text);
}

std::string quotedScriptText(std::string_view text) {
  std::string quoted = "\"";
  // Going byte by byte cannot split a UTF-8 character wrongly, since the bytes of multi-byte
  // characters are all 0x80 or above and never match a quote or backslash.
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace korvel
