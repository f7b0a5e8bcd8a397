// The notation of the built-in table's operand lists: what parses, what it means, what does not.
#include "vm/builtin_shape.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

using K = BuiltinOperandKind;
using U = BuiltinOperandUse;

TEST(BuiltinShape, ReadsKindsUsesAndNames) {
  auto shape = parseBuiltinShape("N x, I n, out N, inout S old name, NA a, SA list");
  ASSERT_TRUE(shape);
  ASSERT_EQ(shape->operands.size(), 6u);
  const struct {
    K kind;
    U use;
    const char* name;
    int table;
  } want[] = {{K::number, U::read, "x", 0},       {K::integer, U::read, "n", 0},
              {K::number, U::written, "", 0},     {K::string, U::readWritten, "old name", 1},
              {K::numericArray, U::read, "a", 2}, {K::stringArray, U::read, "list", 3}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(shape->operands[i].kind, want[i].kind) << i;
    EXPECT_EQ(shape->operands[i].use, want[i].use) << i;
    EXPECT_EQ(shape->operands[i].name, want[i].name) << i;
    EXPECT_EQ(builtinOperandTable(shape->operands[i].kind), want[i].table) << i;
  }
  EXPECT_EQ(shape->operands[3].text, "inout S old name");
  EXPECT_FALSE(shape->calleeParametersFollow);
}

TEST(BuiltinShape, EmptyListAndCalleeParameters) {
  auto none = parseBuiltinShape("");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->operands.empty());
  auto call = parseBuiltinShape("I routine, I offset, ...");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->operands.size(), 2u);
  EXPECT_TRUE(call->calleeParametersFollow);
}

TEST(BuiltinShape, MalformedListsAreRefused) {
  for (const char* text : {"Q x", "N x,", "N x,I n", ", N x", "out", "out X", "... , N", "N x, ..., I n", "N  x",
                           "N x ", "n x", "in N x"}) {
    EXPECT_FALSE(parseBuiltinShape(text)) << text;
  }
}

}  // namespace
}  // namespace korvel
