#include "builtin_shapes.h"

namespace korvel::kbc {
namespace {

struct ShapeRow {
  uint16_t number;
  const char* shape;
};

// Numeric built-ins read x and write a result; frame, error and polling built-ins of the
// interpreter core take the operands listed with them; so do the conversions 13 and 14, the
// traceback reader 35, running a program (356) and the system request (437).
constexpr ShapeRow kShapes[] = {
    {13, "NS"},   {14, "SN"},   {35, "NS"},   {356, "SSN"}, {437, "SSN"},
    {3, "NN"},    {5, "NN"},    {26, "NN"},   {27, "NIN"},  {32, "NNNN"}, {64, "N"},
    {65, "NN"},   {67, "NN"},   {68, "NN"},   {69, "NN"},   {70, "NN"},   {71, "NN"},
    {72, "NN"},   {73, "NN"},   {74, "NN"},   {94, "II*"},  {100, "INN"}, {101, "IN"},
    {102, "I"},   {114, "I"},   {240, ""},    {304, "NN"},  {305, "NN"},  {306, "NN"},
    {307, "NN"},  {308, "NN"},  {345, ""},    {346, ""},    {347, ""},    {354, "I"},
    {373, ""},    {374, "NN"},  {405, ""},    {452, "I"},   {454, "NN"},  {483, "AAAIIIIII"},
    {484, "AIAA"}, {485, "AAIII"},
};

}  // namespace

const char* builtinShape(uint32_t number) {
  for (const ShapeRow& row : kShapes) {
    if (row.number == number) return row.shape;
  }
  return nullptr;
}

}  // namespace korvel::kbc
