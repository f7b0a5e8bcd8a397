#include "parser.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "image/line_table_codes.h"
#include "lexer.h"
#include "line_reader.h"
#include "suggest.h"
#include "vm/frame_template.h"

namespace korvel::kbc {

const char* tableKindName(TableKind kind) {
  switch (kind) {
    case TableKind::Numeric: return "num";
    case TableKind::String: return "str";
    case TableKind::NumericArray: return "numarray";
    case TableKind::StringArray: return "strarray";
  }
  return "?";
}

bool Template::finished() const { return finishCode() != 0; }

// Only the last binding counts: the template is finished when that binding's code is found and has
// Finish storage. 0 stands for not finished, which is all that finished() tests.
uint8_t Template::finishCode() const {
  if (bindings.empty()) return 0;
  const BindingInfo* info = findBinding(bindings.back().code);
  return info && info->storage == BindingStorage::Finish ? bindings.back().code : 0;
}

const std::vector<std::string>& headerFieldNames() {
  static const std::vector<std::string> names = {
      "magic",    "version",     "stringAreaSize", "numericAreaSize", "stringTableSize",  "routineTableSize",
      "codeSize", "startOffset", "startRoutine",   "region2Offset",   "region3BackOffset"};
  return names;
}

// Takes the text without the leading '#' and yields 64 bits. An integer has all ones in the upper
// half and its 32-bit value in the lower, so 7 gives 0xFFFFFFFF00000007; a real is stored as its
// double bits. On false, bits may already have been changed.
bool parseNumericLiteral(const std::string& text, uint64_t& bits) {
  if (text.empty()) return false;
  if (text[0] == 'x' || text[0] == 'X') {
    // The raw form is the letter x and exactly 16 hex digits, 17 characters in all.
    if (text.size() != 17) return false;
    char* end = nullptr;
    bits = std::strtoull(text.c_str() + 1, &end, 16);
    return *end == 0;
  }
  // The letters i and n catch inf and nan. The 0x test keeps a hex integer such as 0x1E from being
  // read as a real because of its E.
  bool real = text.find_first_of(".eEin") != std::string::npos && text.compare(0, 2, "0x") != 0;
  if (!real) {
    char* end = nullptr;
    errno = 0;
    // Base 0 also accepts hex and octal, so 010 is 8. Values outside 32 bits are refused, not
    // turned into reals: 5000000000 has to be written 5000000000.0.
    long long v = std::strtoll(text.c_str(), &end, 0);
    if (*end != 0 || errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
    bits = (uint64_t{0xFFFFFFFF} << 32) | static_cast<uint32_t>(static_cast<int32_t>(v));
    return true;
  }
  char* end = nullptr;
  double d = std::strtod(text.c_str(), &end);
  if (*end != 0) return false;
  std::memcpy(&bits, &d, 8);
  return true;
}

std::string formatNumericLiteral(uint64_t bits) {
  // A double with these upper bits is a NaN, so no finite real can be mistaken for an integer.
  if ((bits >> 32) == 0xFFFFFFFF) {
    return "#" + std::to_string(static_cast<int32_t>(static_cast<uint32_t>(bits)));
  }
  double d;
  std::memcpy(&d, &bits, 8);
  char buf[40];
  if (std::isfinite(d)) {
    std::snprintf(buf, sizeof buf, "%.17g", d);
    std::string s = buf;
    uint64_t back = 0;
    // The shortest text that reads back to the same bits is the friendliest.
    for (int precision = 1; precision <= 17; ++precision) {
      std::snprintf(buf, sizeof buf, "%.*g", precision, d);
      double r = std::strtod(buf, nullptr);
      std::memcpy(&back, &r, 8);
      if (back == bits) {
        s = buf;
        break;
      }
    }
    // Without the suffix 2.0 would print as 2 and be read back as an integer, which has different
    // bits.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return "#" + s;
  }
  // Infinities and NaNs are written as raw bits, which keeps a NaN's payload; positive infinity
  // gives #x7FF0000000000000.
  std::snprintf(buf, sizeof buf, "#x%016llX", static_cast<unsigned long long>(bits));
  return buf;
}

const std::vector<std::string>& directiveNames() {
  static const std::vector<std::string> names = {
      ".block",         ".start",    ".builtin",     ".header",          ".region2",   ".region3",
      ".const",         ".messages", ".end",         ".numbers",         ".strings",   ".entry",
      ".byte",          ".table",    ".calls",       ".shared_channels", ".linetable", ".line",
      ".protect",       ".handler",  ".handler_alt", ".line_nop",        ".construct", ".construct_check",
      ".construct_end", ".name",     ".inner",       ".frame",           ".num",       ".str",
      ".strlen",        ".numarray", ".strarray",    ".param",           ".ref",       ".out",
      ".channel",       ".reserve",  ".pad",         ".finish"};
  return names;
}

std::vector<std::string> formatMessages(const std::string& file, std::vector<std::pair<int, std::string>> messages) {
  std::stable_sort(messages.begin(), messages.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (const auto& [line, what] : messages) out.push_back(printable(file + ":" + std::to_string(line) + ": " + what));
  return out;
}

namespace {

class Parser {
 public:
  Parser(const std::string& file) { result_.program.file = file; }
  ParseResult run(const std::string& text);

 private:
  void parseLine(LineReader& in);
  void parseDirective(const std::string& d, LineReader& in);
  void parseInstruction(LineReader& in);
  void messageLine(const std::string& line, int number);
  void finishMessages(LineReader& in);
  void addConst(NamedConst c, LineReader& in);
  void parseHeader(LineReader& in);
  void parseSharedChannels(LineReader& in);
  bool imageDirective(const std::string& d, LineReader& in);
  bool blockDirective(const std::string& d, LineReader& in);
  bool lineDirective(const std::string& d, LineReader& in);
  Block& block(LineReader& in);
  void closeTemplate(LineReader& in);
  // Takes no reader, so it uses the current line's one to report a missing block. It may be called
  // only while run has current_ set.
  void addStatement(Statement s) { block(lastIn()).statements.push_back(std::move(s)); }
  LineReader& lastIn() { return *current_; }

  void error(int line, const std::string& what) { errors_.emplace_back(line, what); }

  ParseResult result_;
  std::vector<std::pair<int, std::string>> errors_;
  LineReader* current_ = nullptr;
  std::optional<size_t> openEntry_;  // entry whose template is still being declared
  bool templateFailed_ = false;      // a line of the open template was wrong
  // Inside .messages ... .end: the constant being filled.
  std::optional<size_t> openMessages_;
  // Pairs of code and message, both as text, kept until .end sorts and joins them.
  std::vector<std::pair<std::string, std::string>> messageLines_;
  // The line of the .messages directive, used when the source ends before .end.
  int messagesLine_ = 0;
};

// The last block in the list is the current one, so .block switches blocks simply by appending.
// in.fail must not return here, since back() needs a non-empty list.
Block& Parser::block(LineReader& in) {
  if (result_.program.blocks.empty()) in.fail("code and tables belong to a block: write .block NAME first");
  return result_.program.blocks.back();
}

// A template left open is reported once, where code follows it; not when a mistake in one of its
// own lines (a .finish that failed) is what left it open.
void Parser::closeTemplate(LineReader& in) {
  if (!openEntry_) return;
  Entry& e = result_.program.entries[*openEntry_];
  openEntry_.reset();
  if (!e.raw && !e.templates.back().finished() && !templateFailed_) {
    in.fail("the template of entry '" + e.name + "' (line " + std::to_string(e.line) + ") has no .finish");
  }
}

ParseResult Parser::run(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();  // sources saved with CRLF endings
    try {
      if (openMessages_) {
        messageLine(line, number);
        continue;
      }
      LineReader in(tokenizeLine(line, number), number);
      current_ = &in;
      if (!in.atEnd()) parseLine(in);
    } catch (const SourceError& e) {
      error(e.line(), e.what());
      if (openEntry_) templateFailed_ = true;
    }
    current_ = nullptr;
  }
  if (openMessages_) error(messagesLine_, ".messages has no .end");
  if (openEntry_) {
    const Entry& e = result_.program.entries[*openEntry_];
    if (!e.raw && !e.templates.back().finished() && !templateFailed_) {
      error(e.line, "the template of entry '" + e.name + "' has no .finish");
    }
  }
  result_.errors = formatMessages(result_.program.file, std::move(errors_));
  return std::move(result_);
}

void Parser::parseLine(LineReader& in) {
  const Token& first = in.peek();
  if (first.kind == Token::Kind::Directive) {
    std::string d = in.next().text;
    parseDirective(d, in);
    return;
  }
  if (first.kind != Token::Kind::Word) in.fail("a line starts with a label, an instruction or a directive");
  parseInstruction(in);
}

// A word followed by ':' is a label and may share its line with a directive or an instruction:
// 'loop: add 1' gives a Label statement and then an Instruction statement.
void Parser::parseInstruction(LineReader& in) {
  std::string word = in.next().text;
  if (in.acceptPunct(':')) {
    // This happens before the rest of the line is read, so a template directive behind a label on
    // the same line is refused.
    closeTemplate(in);
    Statement s{Statement::Kind::Label, in.line(), word, {}, 0, {}, {}};
    addStatement(std::move(s));
    if (in.atEnd()) return;
    if (in.peek().kind == Token::Kind::Directive) {
      std::string d = in.next().text;
      parseDirective(d, in);
      return;
    }
    word = in.word("an instruction");
  }
  closeTemplate(in);
  Statement s{Statement::Kind::Instruction, in.line(), word, parseTerms(in), 0, {}, {}};
  addStatement(std::move(s));
}

void Parser::parseDirective(const std::string& d, LineReader& in) {
  if (isTemplateDirective(d)) {
    const Entry* e = openEntry_ ? &result_.program.entries[*openEntry_] : nullptr;
    if (!e || (!e->raw && e->templates.back().finished())) {
      in.fail(d + " belongs to a frame template, right after .entry");
    }
    parseTemplateDirective(d, in, result_.program.entries[*openEntry_]);
    return;
  }
  closeTemplate(in);
  if (imageDirective(d, in) || blockDirective(d, in) || lineDirective(d, in)) return;
  std::optional<std::string> near = nearestName(d, directiveNames());
  in.fail("unknown directive " + d + (near ? "; did you mean " + *near + "?" : ""));
}

bool Parser::imageDirective(const std::string& d, LineReader& in) {
  Program& p = result_.program;
  if (d == ".block") {
    Block b;
    b.name = in.word("a block name");
    b.line = in.line();
    in.expectEnd();
    for (const Block& other : p.blocks) {
      if (other.name == b.name) in.fail("block '" + b.name + "' is already defined");
    }
    p.blocks.push_back(std::move(b));
  } else if (d == ".start") {
    p.start = parseTerm(in);
    in.expectEnd();
  } else if (d == ".builtin") {
    int64_t n = in.integer("a built-in number");
    if (n < 0 || n > 511) in.fail("built-in numbers lie in 0..511");
    p.builtins.emplace_back(static_cast<uint32_t>(n), parseTerm(in));
    in.expectEnd();
  } else if (d == ".header") {
    parseHeader(in);
  } else if (d == ".region2" || d == ".region3") {
    uint32_t v = checkedUnsigned(in, in.integer("an offset"), UINT32_MAX, "an offset");
    (d == ".region2" ? p.region2Offset : p.region3BackOffset) = v;
    in.expectEnd();
  } else if (d == ".const") {
    NamedConst c;
    c.line = in.line();
    c.name = in.word("a constant name");
    c.value = parseTerm(in);
    in.expectEnd();
    if (c.value.form != Term::Form::NumericConst && c.value.form != Term::Form::StringConst) {
      in.fail(".const takes a numeric constant (#...) or a string");
    }
    // Added only after the name, value and line end have been checked, so a bad .const leaves
    // nothing behind.
    addConst(std::move(c), in);
  } else if (d == ".messages") {
    NamedConst c;
    c.line = in.line();
    c.name = in.word("a constant name");
    in.expectEnd();
    c.value.form = Term::Form::StringConst;
    c.value.line = in.line();
    addConst(std::move(c), in);
    // addConst has just appended the constant, so it is the last one. Its text stays unset until
    // finishMessages fills it in, and from the next line on run sends lines to messageLine.
    openMessages_ = p.consts.size() - 1;
    messagesLine_ = in.line();
    messageLines_.clear();
  } else if (d == ".numbers" || d == ".strings") {
    for (Term& t : parseTerms(in)) {
      bool numeric = d == ".numbers";
      if (t.form != (numeric ? Term::Form::NumericConst : Term::Form::StringConst)) {
        in.fail(d + (numeric ? " lists numeric constants (#...)" : " lists strings"));
      }
      (numeric ? p.numbers : p.strings).push_back(std::move(t));
    }
  } else {
    return false;
  }
  return true;
}

void Parser::addConst(NamedConst c, LineReader& in) {
  for (const NamedConst& other : result_.program.consts) {
    if (other.name == c.name) in.fail("constant '" + c.name + "' is already defined");
  }
  result_.program.consts.push_back(std::move(c));
}

void Parser::parseHeader(LineReader& in) {
  std::string field = in.word("a header field");
  const auto& names = headerFieldNames();
  if (std::find(names.begin(), names.end(), field) == names.end()) {
    std::optional<std::string> near = nearestName(field, names);
    in.fail("unknown header field '" + field + "'" + (near ? "; did you mean " + *near + "?" : ""));
  }
  HeaderOverride h;
  h.line = in.line();
  if (field == "magic") {
    h.magic = parseByteList(in);
    if (h.magic.size() != 4) in.fail("the magic is 4 bytes");
  } else {
    bool wide = field != "startOffset" && field != "startRoutine";
    h.value = checkedUnsigned(in, in.integer("a value"), wide ? UINT32_MAX : 0xFFFF, "the value");
    in.expectEnd();
  }
  result_.program.header[field] = h;
}

bool Parser::blockDirective(const std::string& d, LineReader& in) {
  if (d == ".entry") {
    Entry e;
    e.name = in.word("an entry name");
    e.line = in.line();
    e.block = result_.program.blocks.size() - 1;
    block(in);
    if (in.peekWord("raw")) {
      in.word("raw");
      e.raw = true;
    }
    in.expectEnd();
    for (const Entry& other : result_.program.entries) {
      if (other.name == e.name) in.fail("entry '" + e.name + "' is already defined");
    }
    e.templates.emplace_back();
    e.templates.back().line = in.line();
    result_.program.entries.push_back(std::move(e));
    size_t index = result_.program.entries.size() - 1;
    Statement s{Statement::Kind::EntryStart, in.line(), "", {}, index, {}, {}};
    addStatement(std::move(s));
    openEntry_ = index;
    templateFailed_ = false;
  } else if (d == ".byte") {
    Statement s{Statement::Kind::RawBytes, in.line(), "", {}, 0, parseByteList(in), {}};
    addStatement(std::move(s));
  } else if (d == ".table") {
    std::string kind = in.word("num, str, numarray or strarray");
    auto k = kind == "num"        ? TableKind::Numeric
             : kind == "str"      ? TableKind::String
             : kind == "numarray" ? TableKind::NumericArray
             : kind == "strarray" ? TableKind::StringArray
                                  : std::optional<TableKind>();
    if (!k) in.fail(".table takes num, str, numarray or strarray");
    auto terms = parseTerms(in);
    auto& table = block(in).tables[static_cast<int>(*k)];
    table.insert(table.end(), terms.begin(), terms.end());
  } else if (d == ".calls") {
    auto terms = parseTerms(in);
    auto& calls = block(in).calls;
    calls.insert(calls.end(), terms.begin(), terms.end());
  } else if (d == ".shared_channels") {
    parseSharedChannels(in);
  } else if (d == ".linetable") {
    Block& b = block(in);
    Bytes bytes = parseByteList(in);
    if (!b.lineTable) b.lineTable.emplace();
    b.lineTable->insert(b.lineTable->end(), bytes.begin(), bytes.end());
    b.lineTableLine = in.line();
  } else {
    return false;
  }
  return true;
}

// .shared_channels KIND FIRST: CHANNEL, ...
void Parser::parseSharedChannels(LineReader& in) {
  SharedChannels sc;
  sc.line = in.line();
  sc.kind = static_cast<uint8_t>(checkedUnsigned(in, in.integer("a shared-area kind"), 255, "the kind"));
  int64_t first = in.integer("the first shared number");
  if (first < INT16_MIN || first > INT16_MAX) in.fail("the first number is a 16-bit number");
  sc.first = static_cast<int16_t>(first);
  in.expectPunct(':');
  // The list may be empty and may end in a comma. A missing comma leaves the loop, and expectEnd
  // then rejects what is left, as in '1 2'.
  while (!in.atEnd()) {
    int64_t ch = in.integer("a channel number");
    if (ch < INT16_MIN || ch > INT16_MAX) in.fail("channel numbers are 16-bit numbers");
    sc.channels.push_back(static_cast<int16_t>(ch));
    if (!in.acceptPunct(',')) break;
  }
  in.expectEnd();
  if (sc.channels.size() > 127) in.fail("at most 127 channels can be shared");
  Block& b = block(in);
  if (b.sharedChannels) in.fail("block '" + b.name + "' already has .shared_channels");
  b.sharedChannels = std::move(sc);
}

bool Parser::lineDirective(const std::string& d, LineReader& in) {
  static const std::map<std::string, uint8_t> markers = {{".protect", linecode::kHandlerBlockBegin},
                                                         {".handler", linecode::kHandlerBlockEnd},
                                                         {".handler_alt", linecode::kHandlerBlockEndAlt},
                                                         {".line_nop", linecode::kNoEffect},
                                                         {".construct", linecode::kConstructBegin},
                                                         {".construct_check", linecode::kConstructCheck},
                                                         {".construct_end", linecode::kConstructEnd},
                                                         {".name", linecode::kRoutineName},
                                                         {".inner", linecode::kInnerName}};
  Statement s{Statement::Kind::LineTable, in.line(), "", {}, 0, {}, {}};
  if (d == ".line") {
    s.event.lineNumber = checkedUnsigned(in, in.integer("a line number"), UINT32_MAX, "a line number");
  } else {
    auto it = markers.find(d);
    if (it == markers.end()) return false;
    s.event.code = it->second;
    if (s.event.code == linecode::kRoutineName || s.event.code == linecode::kInnerName) {
      s.event.name = in.string("a name");
      // The line scan walks over a name as line-delta codes, which are the bytes below 0x80.
      for (unsigned char c : s.event.name) {
        if (c == 0 || c >= 0x80) in.fail("a name holds bytes 0x01..0x7F only");
      }
    }
  }
  in.expectEnd();
  addStatement(std::move(s));
  return true;
}

// A line inside .messages ... .end: "CODE TEXT" taken as it stands (the text may hold ';'), a
// blank line, a comment line starting with ';', or .end.
void Parser::messageLine(const std::string& line, int number) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos || line[start] == ';') return;
  // An empty reader that holds just the line number, so that fail can report the right line.
  LineReader in({}, number);
  // Only blanks may follow .end. A line such as .endx goes on to the code check below and is
  // refused there.
  if (line.compare(start, 4, ".end") == 0 && line.find_first_not_of(" \t", start + 4) == std::string::npos) {
    finishMessages(in);
    return;
  }
  // Only a space ends the code. In '12  Hi' the code is 12 and the message keeps the second space;
  // '12' alone gives an empty message, and a tab after the code is an error.
  size_t space = line.find(' ', start);
  std::string code = line.substr(start, space == std::string::npos ? std::string::npos : space - start);
  char* end = nullptr;
  // The number itself is dropped; the call only shows whether the whole word is one. The code
  // stays text, so 7 and 07 are different codes.
  std::strtol(code.c_str(), &end, 10);
  if (code.empty() || *end != 0) in.fail("a message line is CODE TEXT, and '" + code + "' is not a code");
  messageLines_.emplace_back(code, space == std::string::npos ? "" : line.substr(space + 1));
}

void Parser::finishMessages(LineReader& in) {
  size_t constant = *openMessages_;
  openMessages_.reset();
  std::sort(messageLines_.begin(), messageLines_.end());
  for (size_t i = 1; i < messageLines_.size(); ++i) {
    if (messageLines_[i].first == messageLines_[i - 1].first) {
      in.fail("message code " + messageLines_[i].first + " is listed twice");
    }
  }
  std::string text = "\" \" ";
  for (const auto& [code, message] : messageLines_) text += "\n" + code + " " + message;
  result_.program.consts[constant].value.text = text;
}

}  // namespace

ParseResult parseSource(const std::string& text, const std::string& fileName) { return Parser(fileName).run(text); }

}  // namespace korvel::kbc
