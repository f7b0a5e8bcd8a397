/*
 * Turns the text of an event script into a list of actions and a list of error messages, line by
 * line. Each line is cut into tokens, the first token picks the action, and one reader walks over
 * the rest while the parse functions fill the fields that the action uses. A mistake found on the
 * way is thrown as a LineError and caught in the line loop, so a bad line loses its own action and
 * reading goes on with the next line.
 */
#include "objects/event_script_parse.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace korvel {

namespace {

// The message in windowNumber spells this limit out as text, so the two change together.
constexpr int32_t kHighestWindow = 99;

// `quoted` keeps "12" apart from 12: numbers, keywords and the action's name are accepted bare
// only.
struct Token {
  std::string text;  // the escapes undone
  std::string raw;   // between the quotes as written
  bool quoted = false;
};

// What is wrong with the line; caught once per line.
struct LineError {
  std::string message;
};

// Never returns, so code after a check may rely on what was checked.
[[noreturn]] void wrong(std::string message) { throw LineError{std::move(message)}; }

std::string lowered(std::string_view word) {
  std::string lower(word);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The words and quoted texts of a line, up to a `#` outside quotes.
std::vector<Token> tokensOf(std::string_view line, std::string& written) {
  std::vector<Token> tokens;
  size_t i = 0;
  // Where the last token ended, so that `written` loses a trailing comment and the blanks before
  // it: `  wait 5  # x` is kept as `wait 5`.
  size_t end = 0;
  for (;;) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // A `#` counts only where a token would begin; in `a#b` it is part of the word.
    if (i == line.size() || line[i] == '#') break;
    Token token;
    if (line[i] == '"') {
      token.quoted = true;
      for (++i;; ++i) {
        if (i == line.size()) wrong("a text in quotes has no closing quote");
        if (line[i] == '"') break;
        // `\"` and `\\` are the only escapes, and any other backslash is kept as it stands. For
        // `a\"b` the text gets three characters and the raw form four. Stepping over the escaped
        // character here keeps an escaped quote from ending the text.
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          token.raw += line[i];
          token.text += line[++i];
          token.raw += line[i];
          continue;
        }
        token.text += line[i];
        token.raw += line[i];
      }
      // Past the closing quote. No blank is needed after it: `"a"b` gives two tokens.
      ++i;
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) token.text += line[i++];
      token.raw = token.text;
    }
    end = i;
    tokens.push_back(std::move(token));
  }
  written = std::string(line.substr(0, end));
  while (!written.empty() && std::isspace(static_cast<unsigned char>(written.front()))) written.erase(0, 1);
  return tokens;
}

// The tokens after the action's words, taken one by one.
class Arguments {
 public:
  // Keeps a reference, so the tokens must outlive the reader.
  explicit Arguments(const std::vector<Token>& tokens, size_t from) : tokens_(tokens), next_(from) {}

  bool empty() const { return next_ == tokens_.size(); }
  const Token* peek() const { return empty() ? nullptr : &tokens_[next_]; }

  // `what` names the lacking piece in the error message. The reference points into the line's
  // token list.
  const Token& take(const char* what) {
    if (empty()) wrong(std::string("missing ") + what);
    return tokens_[next_++];
  }

  std::string text(const char* what) { return take(what).text; }

  int32_t number(const char* what) {
    const Token& token = take(what);
    int32_t value = 0;
    const char* first = token.text.data();
    const char* last = first + token.text.size();
    auto [end, error] = std::from_chars(first, last, value);
    // The whole token must be used up: `-5` passes, while `12px`, `+5` and a value beyond 32 bits
    // are refused.
    if (token.quoted || error != std::errc() || end != last)
      wrong(std::string(what) + " must be a number, not '" + token.text + "'");
    return value;
  }

  int32_t atLeast(const char* what, int32_t least) {
    const int32_t value = number(what);
    if (value < least) wrong(std::string(what) + " must be at least " + std::to_string(least));
    return value;
  }

  // A word that must come next, taken without regard to case.
  void word(std::string_view expected) {
    const Token& token = take(std::string(expected).c_str());
    if (token.quoted || lowered(token.text) != expected)
      wrong("expected '" + std::string(expected) + "', not '" + token.text + "'");
  }

  // Moves on only when the word matches, so callers can try one word after another. `expected`
  // must be given in lower case, since only the token is lowered.
  bool takeWord(std::string_view expected) {
    const Token* token = peek();
    if (!token || token->quoted || lowered(token->text) != expected) return false;
    ++next_;
    return true;
  }

  int32_t windowNumber() {
    const int32_t n = number("the window number");
    if (n < 0 || n > kHighestWindow) wrong("window numbers are 0 to 99, not " + std::to_string(n));
    return n;
  }

  // `window N` at the end of the line, where the action may name a window.
  void optionalWindow(ScriptAction& action) {
    // Without the word the action keeps kCurrentWindow, and a token that is something else stays
    // for finish() to refuse.
    if (takeWord("window")) action.window = windowNumber();
  }

  // Leftover tokens make the line an error instead of being dropped silently.
  void finish() {
    if (!empty()) wrong("unexpected '" + peek()->text + "' at the end");
  }

 private:
  const std::vector<Token>& tokens_;
  size_t next_;
};

// A quoted key may give several strokes, a bare one gives exactly one. The kind is not set here:
// ScriptAction starts out as a key action.
void parseKey(Arguments& args, ScriptAction& action) {
  const Token& key = args.take("the key");
  if (key.quoted) {
    action.keys = keyStrokesOfText(key.text, false).strokes;
    if (action.keys.empty()) wrong("the key's text is empty");
    return;
  }
  std::optional<KeyStroke> stroke = keyStrokeNamed(key.text);
  if (!stroke) wrong("no key is named '" + key.text + "' (type \"" + key.text + "\" types it as text)");
  action.keys = {*stroke};
}

// A typed text keeps its \{NAME} and \\ for the key names; only the quote's escape is undone.
void parseType(Arguments& args, ScriptAction& action) {
  const Token& text = args.take("the text");
  // Rebuilt from the raw form: `a\"b\\c` becomes `a"b\\c`, with the backslash pair still double
  // for keyStrokesOfText.
  std::string escaped;
  for (size_t i = 0; i < text.raw.size(); ++i) {
    if (text.raw[i] == '\\' && i + 1 < text.raw.size() && text.raw[i + 1] == '"') continue;
    escaped += text.raw[i];
    // Both backslashes are copied in one step, so that the second is not read as the start of
    // another escape.
    if (text.raw[i] == '\\' && i + 1 < text.raw.size() && text.raw[i + 1] == '\\') escaped += text.raw[++i];
  }
  KeyText typed = keyStrokesOfText(escaped, true);
  if (!typed.error.empty()) wrong(typed.error);
  action.keys = std::move(typed.strokes);
}

void parseClick(Arguments& args, ScriptAction& action) {
  // Tried before the coordinates, and replaces the kind that actionOf has already set.
  if (args.takeWord("control")) {
    action.kind = ScriptActionKind::clickControl;
    action.text = args.text("the control's name");
    return;
  }
  action.x = args.number("X");
  action.y = args.number("Y");
  // The options may come in any order and be repeated, the last one winning: `click 5 6 right
  // window 2 left` is a left click in window 2. An unknown word ends the loop untaken, and
  // finish() reports it.
  for (;;) {
    if (args.takeWord("right")) {
      action.button = MouseButton::right;
    } else if (args.takeWord("left")) {
      action.button = MouseButton::left;
    } else if (args.takeWord("double")) {
      action.twice = true;
    } else if (args.takeWord("window")) {
      action.window = args.windowNumber();
    } else {
      return;
    }
  }
}

void parseMenu(Arguments& args, ScriptAction& action) {
  args.word("menu");
  const std::string path = args.text("the menu item's path");
  size_t start = 0;
  // `File/Open` gives "File" from 0 to the slash at 4, then "Open" from 5. A leading, doubled or
  // trailing slash leaves an empty title and is refused, as is an empty path.
  for (;;) {
    const size_t slash = path.find('/', start);
    const std::string item = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (item.empty()) wrong("the menu path \"" + path + "\" has an empty title");
    action.path.push_back(item);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  args.optionalWindow(action);
}

void parseAnswer(Arguments& args, ScriptAction& action) {
  args.word("dialog");
  const Token& answer = args.take("the answer (a button number or title)");
  int32_t value = 0;
  auto [end, error] = std::from_chars(answer.text.data(), answer.text.data() + answer.text.size(), value);
  // A bare `2` is a button number, while `"2"` in quotes and a bare word such as `OK` are titles;
  // hasText tells the two apart afterwards.
  if (!answer.quoted && error == std::errc() && end == answer.text.data() + answer.text.size()) {
    if (value < 0) wrong("button numbers count from 1 (0: closed without a button)");
    action.number = value;
    return;
  }
  action.text = answer.text;
  action.hasText = true;
}

void parseWait(Arguments& args, ScriptAction& action) {
  if (args.takeWord("idle")) {
    action.kind = ScriptActionKind::waitIdle;
    return;
  }
  action.number = args.atLeast("the milliseconds", 0);
}

void parseSnapshot(Arguments& args, ScriptAction& action) {
  action.text = args.text("the snapshot's name");
  if (action.text.empty()) wrong("the snapshot's name is empty");
  // The length is tested first because size() - 4 would wrap around for a shorter name. `shot`
  // becomes `shot.png`, and `A.PNG` stays as it is.
  const std::string ending = action.text.size() >= 4 ? lowered(action.text.substr(action.text.size() - 4)) : "";
  if (ending != ".png") action.text += ".png";
  args.optionalWindow(action);
}

void parseExpect(Arguments& args, ScriptAction& action) {
  args.word("text");
  action.text = args.text("the text expected");
  // `in` may be left out: `expect text "OK" window 2` means the same.
  args.takeWord("in");
  args.optionalWindow(action);
}

// The action of one line's tokens (not empty).
ScriptAction actionOf(const std::vector<Token>& tokens) {
  ScriptAction action;
  // A quoted first token gives an empty verb, which matches no action and ends in the last branch.
  const std::string verb = tokens[0].quoted ? "" : lowered(tokens[0].text);
  Arguments args(tokens, 1);
  // `key` and `type` both end as the default kind, differing only in how their strokes are made.
  if (verb == "key") {
    parseKey(args, action);
  } else if (verb == "type") {
    parseType(args, action);
  } else if (verb == "click") {
    action.kind = ScriptActionKind::click;
    parseClick(args, action);
  } else if (verb == "drag") {
    action.kind = ScriptActionKind::drag;
    action.x = args.number("X1");
    action.y = args.number("Y1");
    action.x2 = args.number("X2");
    action.y2 = args.number("Y2");
    args.optionalWindow(action);
  } else if (verb == "move") {
    action.kind = ScriptActionKind::move;
    action.x = args.number("X");
    action.y = args.number("Y");
    args.optionalWindow(action);
  } else if (verb == "pick") {
    action.kind = ScriptActionKind::pickMenu;
    parseMenu(args, action);
  } else if (verb == "scroll") {
    action.kind = ScriptActionKind::scrollControl;
    args.word("control");
    action.text = args.text("the control's name");
    action.number = args.number("the position");
  } else if (verb == "answer") {
    action.kind = ScriptActionKind::answerDialog;
    parseAnswer(args, action);
  } else if (verb == "choose") {
    action.kind = ScriptActionKind::chooseFile;
    args.word("file");
    action.text = args.text("the file's path");
    if (action.text.empty()) wrong("the file's path is empty");
  } else if (verb == "close") {
    action.kind = ScriptActionKind::closeWindow;
    args.word("window");
    action.window = args.windowNumber();
  } else if (verb == "resize") {
    action.kind = ScriptActionKind::resizeWindow;
    args.word("window");
    action.window = args.windowNumber();
    action.x = args.atLeast("the width", 1);
    action.y = args.atLeast("the height", 1);
  } else if (verb == "wait") {
    action.kind = ScriptActionKind::wait;
    parseWait(args, action);
  } else if (verb == "snapshot") {
    action.kind = ScriptActionKind::snapshot;
    parseSnapshot(args, action);
  } else if (verb == "expect") {
    action.kind = ScriptActionKind::expectText;
    parseExpect(args, action);
  } else {
    wrong("no action is called '" + tokens[0].text + "'");
  }
  args.finish();
  return action;
}

}  // namespace

ParsedScript parseEventScript(std::string_view text, const std::string& name) {
  ParsedScript parsed;
  int number = 0;
  size_t start = 0;
  // A final newline adds no further line. For `a\nb` the starts are 0 and 2, then 4, which is past
  // the size of 3 and ends the loop.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Lets scripts with CR LF line ends read the same.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    // Counted before blank and comment lines are skipped, so messages carry the line numbers of
    // the script itself.
    ++number;
    try {
      std::string written;
      const std::vector<Token> tokens = tokensOf(line, written);
      if (tokens.empty()) continue;
      ScriptAction action = actionOf(tokens);
      action.line = number;
      action.written = std::move(written);
      // Good lines are added even when others fail, so a caller has to look at `errors` before it
      // relies on the actions being complete.
      parsed.actions.push_back(std::move(action));
    } catch (const LineError& error) {
      parsed.errors.push_back(name + ":" + std::to_string(number) + ": " + error.message);
    }
  }
  return parsed;
}

}  // namespace korvel
