// What scripts/fuzz.sh gives the fuzzers beside the seeds it assembles from the program tests:
//   make_inputs bcode-dict FILE   a dictionary of the bytes images are made of: every opcode,
//                                 every binding code of frame templates, every operand mode code
//                                 (as its two little-endian bytes), the image magic and version
//   make_inputs kbc-dict FILE     the words of kbc's text: instruction names and mode names
//   make_inputs object-dict FILE  every attribute name of every object family
//   make_inputs object-seeds DIR  runs of object calls in the object_call target's form
//   make_inputs images DIR        small BMP, PNG and JPEG files of every kind the decoders take,
//                                 made with the test suite's fixtures (JPEG files behind the
//                                 colour class byte the JPEG target reads first)
// Everything comes from the run-time's own tables, so that the dictionaries cannot fall behind the
// instruction set.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/image_fixtures.h"
#include "image/image_format.h"
#include "objects/attribute_tables.h"
#include "vm/frame_template.h"
#include "vm/opcodes.h"
#include "vm/operand_modes.h"

namespace {

using korvel::testing::Bytes;

std::string escaped(const std::vector<uint8_t>& bytes) {
  std::string text;
  char hex[5];
  for (uint8_t b : bytes) {
    std::snprintf(hex, sizeof hex, "\\x%02X", b);
    text += hex;
  }
  return text;
}

void entry(std::ofstream& out, const std::string& name, const std::vector<uint8_t>& bytes) {
  out << name << "=\"" << escaped(bytes) << "\"\n";
}

int bcodeDictionary(const char* file) {
  std::ofstream out(file);
#define KORVEL_DICT_OPCODE(code, name, shape) entry(out, "op_" #name, {code});
  KORVEL_OPCODES(KORVEL_DICT_OPCODE)
#undef KORVEL_DICT_OPCODE
  for (const korvel::BindingInfo& info : korvel::kBindingInfo)
    entry(out, std::string("bind_") + info.name, {info.code});
  for (const korvel::OperandModeInfo& mode : korvel::kOperandModeInfo) {
    entry(out, std::string("mode_") + mode.name,
          {static_cast<uint8_t>(mode.code), static_cast<uint8_t>(mode.code >> 8)});
  }
  entry(out, "magic", {std::begin(korvel::kImageMagic), std::end(korvel::kImageMagic)});
  uint32_t v = korvel::kImageVersion;
  entry(out, "version",
        {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
         static_cast<uint8_t>(v >> 24)});
  entry(out, "line_table_end", {0xA3});
  return out ? 0 : 1;
}

int kbcDictionary(const char* file) {
  std::ofstream out(file);
#define KORVEL_DICT_NAME(code, name, shape) out << "\"" #name "\"\n";
  KORVEL_OPCODES(KORVEL_DICT_NAME)
#undef KORVEL_DICT_NAME
  for (const korvel::OperandModeInfo& mode : korvel::kOperandModeInfo) out << "\"[" << mode.name << " 8]\"\n";
  return out ? 0 : 1;
}

int objectDictionary(const char* file) {
  using korvel::AttributeFamily;
  std::ofstream out(file);
  for (AttributeFamily family : {AttributeFamily::window, AttributeFamily::graphic, AttributeFamily::control,
                                 AttributeFamily::menu, AttributeFamily::group}) {
    std::string_view table = korvel::attributeTable(family);
    // name|number|name|number|...: every other piece is a name.
    for (size_t at = 0, piece = 0; at < table.size(); piece++) {
      size_t bar = table.find('|', at);
      if (bar == std::string_view::npos) bar = table.size();
      if (piece % 2 == 0 && bar > at) out << "\"" << table.substr(at, bar - at) << "\"\n";
      at = bar + 1;
    }
  }
  return out ? 0 : 1;
}

// One call in the object_call target's form (fuzz/object_call_fuzzer.cpp): small integers only.
void call(Bytes& to, uint8_t method, uint8_t idByte, const std::string& names, const std::string& texts,
          const std::vector<int8_t>& numbers) {
  to.push_back(method);
  to.push_back(idByte);
  to.push_back(static_cast<uint8_t>(names.size()));
  to.insert(to.end(), names.begin(), names.end());
  to.push_back(static_cast<uint8_t>(texts.size()));
  to.insert(to.end(), texts.begin(), texts.end());
  to.push_back(static_cast<uint8_t>(numbers.size()));
  for (int8_t n : numbers) to.push_back(static_cast<uint8_t>(n));
}

void write(const std::string& path, const Bytes& bytes) { korvel::testing::writeFile(path, bytes); }

int objectSeeds(const std::string& dir) {
  // Methods: 0 CREATE, 1 COPY, 2 SET, 3 GET, 6 FREE; id byte 0 is object 101.
  Bytes graphic;
  call(graphic, 0, 0, "graphic type", "", {0, 2});
  call(graphic, 2, 0, "pen color|pen width", "", {4, 3});
  call(graphic, 3, 0, "graphic type|pen color|pen width|position", "", {});
  call(graphic, 1, 0, "", "", {});
  call(graphic, 6, 1, "", "", {});
  write(dir + "/graphic", graphic);
  Bytes texts;
  call(texts, 0, 0, "", "", {2});
  call(texts, 2, 0, "text", "a|b|c", {});
  call(texts, 3, 0, "text|name", "", {});
  write(dir + "/texts", texts);
  Bytes control;
  call(control, 0, 0, "control type|title", "Button", {3});
  call(control, 3, 0, "control type|title|size", "", {});
  write(dir + "/control", control);
  return 0;
}

int images(const std::string& dir) {
  using namespace korvel::testing;
  const std::vector<uint32_t> two = {0x000000, 0xFFFFFF};
  const std::vector<uint32_t> sixteen(16, 0x804020);
  write(dir + "/mono.bmp", bmpOf(makeRecord(9, 1, two, {{0xAA, 0x80}, {0x55, 0x00}})));
  write(dir + "/nibbles.bmp", bmpOf(makeRecord(3, 4, sixteen, {{0x12, 0x30}, {0xF0, 0x10}})));
  write(dir + "/bytes.bmp", bmpOf(makeRecord(2, 8, two, {{0, 1}, {1, 0}, {0, 0}})));
  write(dir + "/rgb.bmp", bmpOf(makeRecord(2, 24, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}})));
  write(dir + "/topdown.bmp", bmpOf(makeRecord(2, 24, {}, {{1, 2, 3, 4, 5, 6}}, true)));

  writePngFile(dir + "/rgb.png", PngFixture(2, 2, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}));
  writePngFile(dir + "/grey16.png", PngFixture(2, 1, PNG_COLOR_TYPE_GRAY, 16, {{0x12, 0x34, 0xFF, 0xFF}}));
  writePngFile(dir + "/grey1.png", PngFixture(9, 1, PNG_COLOR_TYPE_GRAY, 1, {{0xA5, 0x80}}));
  PngFixture alpha(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {{1, 2, 3, 0, 4, 5, 6, 255}});
  alpha.background = png_color_16{0, 10, 20, 30, 0};
  writePngFile(dir + "/alpha.png", alpha);
  PngFixture palette(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {{0, 1, 2}});
  palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  palette.transparency = {0, 128};
  writePngFile(dir + "/palette.png", palette);
  PngFixture interlaced(3, 3, PNG_COLOR_TYPE_GRAY_ALPHA, 8,
                        {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}, {13, 14, 15, 16, 17, 18}});
  interlaced.interlaced = true;
  writePngFile(dir + "/interlaced.png", interlaced);

  const uint8_t colour[3] = {200, 100, 50};
  for (uint8_t colourClass = 0; colourClass < 6; colourClass++) {
    Bytes rgb = {colourClass};
    Bytes file = jpegOf(9, 5, 3, colour, colourClass % 2 == 0);
    rgb.insert(rgb.end(), file.begin(), file.end());
    write(dir + "/rgb-class" + std::to_string(colourClass) + ".jpg", rgb);
  }
  Bytes grey = {5};
  Bytes file = jpegOf(4, 4, 1, colour);
  grey.insert(grey.end(), file.begin(), file.end());
  write(dir + "/grey.jpg", grey);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "bcode-dict") return bcodeDictionary(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "kbc-dict") return kbcDictionary(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "object-dict") return objectDictionary(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "object-seeds") return objectSeeds(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "images") return images(argv[2]);
  std::fputs("usage: make_inputs bcode-dict FILE | kbc-dict FILE | object-dict FILE | object-seeds DIR | images DIR\n",
             stderr);
  return 2;
}
