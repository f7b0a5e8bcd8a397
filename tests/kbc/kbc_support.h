// Helpers shared by kbc's tests: assembling snippets and reading pieces of the image back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "assembler.h"
#include "image_reader.h"
#include "numbers.h"

namespace korvel::kbc::test {

inline Bytes assembleOk(const std::string& text) {
  AsmResult r = assembleText(text, "t.kbs");
  std::string all;
  for (const std::string& e : r.errors) all += e + "\n";
  EXPECT_TRUE(r.ok()) << all << "in:\n" << text;
  return r.image;
}

inline std::string hexList(const Bytes& bytes, size_t from = 0, size_t to = SIZE_MAX) {
  std::string out;
  for (size_t i = from; i < bytes.size() && i < to; ++i) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
    out += (out.empty() ? "" : " ") + std::string(buf);
  }
  return out;
}

// The code bytes of a block: from the end of the section words to the first table.
inline Bytes codeOf(const Bytes& image, size_t block = 0) {
  ImageView v = readImage(image);
  const BlockView& b = v.blocks.at(block);
  return Bytes(image.begin() + b.base + 14, image.begin() + b.base + b.codeEnd);
}

inline Bytes lineTableOf(const Bytes& image, size_t block = 0) {
  ImageView v = readImage(image);
  const BlockView& b = v.blocks.at(block);
  return Bytes(image.begin() + b.base + b.sections[5], image.begin() + b.base + b.lineTableEnd);
}

}  // namespace korvel::kbc::test
