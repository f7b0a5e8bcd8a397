// Template directives: the declarations between .entry and .finish, one binding code each
// (apart from .num, .str and .frame, which fill the template's header numbers).
#include <set>

#include "frame_layout.h"
#include "line_reader.h"
#include "vm/frame_template.h"

namespace korvel::kbc {
namespace {

const std::set<std::string> kTemplateDirectives = {".frame",    ".num",   ".str",   ".strlen", ".numarray",
                                                   ".strarray", ".param", ".ref",   ".out",    ".channel",
                                                   ".reserve",  ".pad",   ".finish"};

// Parameter directives map a type word to a binding code: .param num x is 0x08, and so on.
uint8_t parameterCode(const std::string& d, const std::string& type, LineReader& in) {
  static const char* types[] = {"num", "str", "numarray", "strarray"};
  uint8_t base = d == ".param" ? 0x08 : d == ".ref" ? 0x10 : 0x18;
  int limit = d == ".out" ? 2 : 4;
  for (int i = 0; i < limit; ++i) {
    if (type == types[i]) return static_cast<uint8_t>(base + 2 * i);
  }
  in.fail(d + " takes " + (limit == 2 ? "num or str" : "num, str, numarray or strarray") + ", not '" + type + "'");
}

// NAME(lower to upper, ...) [len N]
void parseArray(LineReader& in, Binding& b) {
  b.names.push_back(in.word("an array name"));
  in.expectPunct('(');
  if (!in.acceptPunct(')')) {
    do {
      int64_t lower = in.integer("a lower bound");
      if (!in.peekWord("to")) in.fail("array bounds are written 'lower to upper'");
      in.word("to");
      int64_t upper = in.integer("an upper bound");
      // Both bounds are any 64-bit number: the extent upper - lower + 1 is formed only once the
      // lower bound is known to be a 32-bit number and the extent to lie in 0..2^32 - 1.
      if (lower < INT32_MIN || lower > INT32_MAX || upper < lower - 1 || upper > lower + int64_t{UINT32_MAX} - 1) {
        in.fail("array bounds out of range");
      }
      b.bounds.emplace_back(static_cast<int32_t>(lower), static_cast<uint32_t>(upper - lower + 1));
    } while (in.acceptPunct(','));
    in.expectPunct(')');
  }
  if (b.bounds.size() > 127) in.fail("an array shape has at most 127 dimensions");
  b.dims = static_cast<int8_t>(b.bounds.size());
  if (in.peekWord("len")) {
    in.word("len");
    b.maxLength = checkedUnsigned(in, in.integer("a maximum length"), UINT32_MAX, "a maximum length");
  }
  in.expectEnd();
}

void parseFinish(LineReader& in, Binding& b) {
  std::string how = in.word("unit, internal, shared or external");
  if (how == "unit") {
    b.code = 0x20;
  } else if (how == "internal") {
    b.code = 0x22;
  } else if (how == "shared") {
    b.code = 0x24;
    b.number = checkedUnsigned(in, in.integer("a shared-area kind"), 255, "a shared-area kind");
  } else if (how == "external") {
    b.code = 0x26;
    b.procedure = in.string("the procedure name");
    // The result is ignored on purpose of syntax: the comma between the two names is optional.
    in.acceptPunct(',');
    b.library = in.string("the library name");
    // Once resolved, the run-time overwrites the record's first 5 bytes with 0xFF and the
    // procedure's address; a shorter record would let that write run into the bytes after it.
    if (b.procedure.size() + b.library.size() + 2 < 5) {
      // Two names of one byte each make 1 + 1 + 2 = 4 and are refused; three bytes between them
      // make 5, which is just enough.
      in.fail("the procedure and library names with their NULs take fewer than the 5 bytes the resolved record needs");
    }
    if (b.procedure.find('\0') != std::string::npos || b.library.find('\0') != std::string::npos) {
      in.fail("procedure and library names cannot hold a NUL byte");
    }
  } else {
    in.fail(".finish takes unit, internal, shared KIND or external \"PROC\" \"LIB\"");
  }
  in.expectEnd();
}

}  // namespace

bool isTemplateDirective(const std::string& d) { return kTemplateDirectives.count(d) != 0; }

void parseTemplateDirective(const std::string& d, LineReader& in, Entry& entry) {
  if (entry.raw) in.fail("entry '" + entry.name + "' is raw: write its template with .byte");
  Template& t = entry.templates.back();
  Binding b;
  b.line = in.line();
  if (d == ".frame") {
    t.frameOverride = checkedUnsigned(in, in.integer("a frame size number"), kMaxUnsignedShort, "c");
    in.expectEnd();
    return;
  }
  if (d == ".num" || d == ".str") {
    auto names = parseNames(in);
    auto& list = d == ".num" ? t.numericLocals : t.stringLocals;
    list.insert(list.end(), names.begin(), names.end());
    return;
  }
  if (d == ".strlen") {
    b.code = 0x02;
    b.names.push_back(in.word("a string name"));
    b.number = checkedUnsigned(in, in.integer("a maximum length"), 0xFFFFFF, "a maximum length");
    in.expectEnd();
  } else if (d == ".numarray" || d == ".strarray") {
    b.code = d == ".numarray" ? 0x04 : 0x06;
    parseArray(in, b);
  } else if (d == ".param" || d == ".ref" || d == ".out") {
    b.code = parameterCode(d, in.word("a parameter type"), in);
    b.names.push_back(in.word("a parameter name"));
    in.expectEnd();
  } else if (d == ".channel") {
    b.code = 0x1C;
    b.number = checkedUnsigned(in, in.integer("a channel number"), kMaxUnsignedShort, "a channel number");
    in.expectEnd();
  } else if (d == ".reserve") {
    b.code = 0x1E;
    if (!in.atEnd() && in.peek().kind == Token::Kind::Number) {
      b.number = checkedUnsigned(in, in.integer("a slot count"), kMaxUnsignedShort, "a slot count");
      in.expectEnd();
    } else {
      b.names = parseNames(in);
      b.number = static_cast<uint32_t>(b.names.size());
    }
  } else if (d == ".pad") {
    b.code = 0x00;
    in.expectEnd();
  } else {
    parseFinish(in, b);
  }
  if (const char* problem = bindingOrderProblem(t, b.code)) in.fail(problem);
  appendBinding(t, std::move(b));
  if (t.finishCode() == 0x24) {
    Template next;
    next.line = in.line();
    entry.templates.push_back(std::move(next));
  }
}

}  // namespace korvel::kbc
