/*
 * Turns bytes from a descriptor into key strokes and presses one per act() call. Bytes wait in
 * pending_ until takeKeys() can tell where a key ends, and the strokes then queue in keys_. The
 * descriptor is read again only once that queue is empty.
 */
#include "toolkit/stdin_keys.h"

#include "platform/descriptor_poll.h"
#include "toolkit/qt_text.h"
#include "toolkit/synthetic_input.h"

namespace korvel {

namespace {

constexpr char kOrigin[] = "standard input";

// The key press of one byte of the programs' code page.
KeyStroke byteStroke(char byte) {
  const std::vector<KeyStroke> strokes =
      keyStrokesOfText(toQt(std::string_view(&byte, 1)).toStdString(), false).strokes;
  return strokes.empty() ? KeyStroke{} : strokes.front();
}

}  // namespace

bool StandardInputKeys::act() {
  if (keys_.empty()) readKeys();
  if (keys_.empty()) return false;
  const KeyStroke key = keys_.front();
  keys_.pop_front();
  const std::string why = pressKey(fallback_ ? fallback_() : nullptr, key);
  if (!why.empty()) failScriptedInput(kOrigin, why);
  return true;
}

void StandardInputKeys::readKeys() {
  // After the end nothing more is read, and takeKeys() stops holding back an unfinished tail.
  if (!ended_ && readWithoutWaiting(fd_, pending_) == ReadOutcome::ended) ended_ = true;
  takeKeys();
}

void StandardInputKeys::takeKeys() {
  size_t i = 0;
  while (i < pending_.size()) {
    const char c = pending_[i];
    const bool last = i + 1 == pending_.size();
    // A backslash or carriage return at the end may be the start of what the next bytes finish.
    if ((c == '\\' || c == '\r') && last && !ended_) break;
    // With a lone final backslash, i + 1 equals size(), where std::string yields a null character,
    // so neither escape matches and it becomes an ordinary key.
    if (c == '\\' && pending_[i + 1] == '\\') {
      keys_.push_back(byteStroke('\\'));
      i += 2;
    } else if (c == '\\' && pending_[i + 1] == '{') {
      const size_t close = pending_.find('}', i + 2);
      if (close == std::string::npos && !ended_) break;
      const KeyText named =
          keyStrokesOfText(pending_.substr(i, close == std::string::npos ? std::string::npos : close - i + 1), true);
      if (!named.error.empty()) failScriptedInput(kOrigin, named.error);
      keys_.insert(keys_.end(), named.strokes.begin(), named.strokes.end());
      i = close == std::string::npos ? pending_.size() : close + 1;
    } else if (c == '\r') {
      keys_.push_back(byteStroke('\r'));
      i += !last && pending_[i + 1] == '\n' ? 2 : 1;
    } else {
      keys_.push_back(byteStroke(c));
      ++i;
    }
  }
  // An unfinished tail such as "\{F" stays and is parsed again from its backslash when more bytes
  // arrive.
  pending_.erase(0, i);
}

}  // namespace korvel
