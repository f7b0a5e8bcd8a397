/*
 * Turns the operand part of a source line into Term values, names, range-checked numbers or raw
 * bytes. Everything reads from the caller's LineReader, so each token taken here is gone for the
 * next call. parseTerm picks a form from the kind of the next token and recurses for prefixes and,
 * through parseList, for nested lists. The checks count on in.fail not returning: the code after
 * them uses the value as if it had passed.
 */
#include "line_reader.h"
#include "parser.h"

namespace korvel::kbc {
namespace {
Term parseList(LineReader& in);
}  // namespace

std::optional<TableKind> prefixKind(const std::string& w) {
  if (w == "n") return TableKind::Numeric;
  if (w == "s") return TableKind::String;
  if (w == "na") return TableKind::NumericArray;
  if (w == "sa") return TableKind::StringArray;
  return std::nullopt;
}

Term parseTerm(LineReader& in) {
  Term t;
  t.line = in.line();
  if (in.atEnd()) in.fail("expected an operand at the end of the line");
  Token tok = in.peek();
  if (tok.kind == Token::Kind::Word) {
    in.next();
    // The colon is taken only after a prefix word, so a plain n or sa with no colon falls through
    // and stays an ordinary identifier.
    if (auto kind = prefixKind(tok.text); kind && in.acceptPunct(':')) {
      Term inner = parseTerm(in);
      // The recursive call has already taken any second prefix, so n:s:x arrives here with String
      // set and is refused.
      if (inner.prefix) in.fail("an operand takes one table prefix");
      inner.prefix = kind;
      return inner;
    }
    t.form = Term::Form::Identifier;
    t.text = tok.text;
    return t;
  }
  if (tok.kind == Token::Kind::Number) {
    t.form = Term::Form::Integer;
    t.integer = in.integer("a number");
    return t;
  }
  if (tok.kind == Token::Kind::Hash) {
    in.next();
    t.form = Term::Form::NumericConst;
    if (!parseNumericLiteral(tok.text, t.bits)) in.fail("'#" + tok.text + "' is not a numeric constant");
    return t;
  }
  if (tok.kind == Token::Kind::String) {
    in.next();
    t.form = Term::Form::StringConst;
    t.text = tok.text;
    return t;
  }
  // Must come before the next() below, because parseList expects to take the opening parenthesis
  // itself.
  if (in.peekPunct('(')) return parseList(in);
  char c = tok.text.empty() ? 0 : tok.text[0];
  in.next();
  switch (c) {
    case '[': {
      t.form = Term::Form::Descriptor;
      if (!in.atEnd() && in.peek().kind == Token::Kind::Number) {
        t.integer = in.integer("a mode code");
      } else {
        t.text = in.word("a mode name");
        // -1 goes with a mode given by name, which is kept in text; a numeric mode leaves text
        // empty.
        t.integer = -1;
      }
      int64_t off = in.integer("an offset");
      if (off < 0 || off > 0xFFFF) in.fail("a descriptor offset lies in 0..65535");
      t.offset = static_cast<uint32_t>(off);
      in.expectPunct(']');
      return t;
    }
    case '@':
    case '?':
      t.form = c == '@' ? Term::Form::TableIndex : Term::Form::RawIndex;
      t.integer = in.integer("a table index");
      return t;
    case '{': {
      t.form = Term::Form::RoutineEntry;
      t.routine = static_cast<uint32_t>(in.integer("a routine index"));
      t.offset = static_cast<uint32_t>(in.integer("an entry offset"));
      in.expectPunct('}');
      return t;
    }
    default: in.fail("unexpected '" + tok.text + "'");
  }
}

std::vector<Term> parseTerms(LineReader& in) {
  std::vector<Term> terms;
  // No operands is valid here, whereas parseNames demands at least one name.
  if (in.atEnd()) return terms;
  do {
    terms.push_back(parseTerm(in));
  } while (in.acceptPunct(','));
  in.expectEnd();
  return terms;
}

std::vector<std::string> parseNames(LineReader& in) {
  std::vector<std::string> names;
  do {
    names.push_back(in.word("a name"));
  } while (in.acceptPunct(','));
  in.expectEnd();
  return names;
}

// The result is 32 bits wide, so max must not exceed UINT32_MAX or large values would pass the
// check and be truncated.
uint32_t checkedUnsigned(LineReader& in, int64_t v, uint64_t max, const char* what) {
  if (v < 0 || static_cast<uint64_t>(v) > max) {
    in.fail(std::string(what) + " must lie in 0.." + std::to_string(max));
  }
  return static_cast<uint32_t>(v);
}

Bytes parseByteList(LineReader& in) {
  Bytes bytes;
  do {
    if (!in.atEnd() && in.peek().kind == Token::Kind::String) {
      for (char c : in.string("bytes")) bytes.push_back(static_cast<uint8_t>(c));
      // In a do-while, continue jumps to the condition, so the comma after a string is still
      // consumed.
      continue;
    }
    int64_t v = in.integer("a byte value");
    if (v < -128 || v > 255) in.fail("a byte value lies in -128..255");
    // Negative values wrap to their two's complement byte: -1 and 255 both give 0xFF.
    bytes.push_back(static_cast<uint8_t>(v));
  } while (in.acceptPunct(','));
  in.expectEnd();
  return bytes;
}

namespace {
Term parseList(LineReader& in) {
  Term t;
  t.form = Term::Form::List;
  t.line = in.line();
  in.expectPunct('(');
  // () gives a List with no items; past this point every comma needs a term after it.
  if (in.acceptPunct(')')) return t;
  do {
    t.items.push_back(parseTerm(in));
  } while (in.acceptPunct(','));
  in.expectPunct(')');
  return t;
}

}  // namespace

}  // namespace korvel::kbc
