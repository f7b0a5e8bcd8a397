// The disassembler: listings of kbc-made images assemble back to the same bytes; malformed images
// are reported with the offset of the fault; mutated images never crash it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "bind.h"
#include "disassembler.h"
#include "image/image_format.h"
#include "kbc_support.h"

namespace korvel::kbc {
namespace {

using test::assembleOk;

// Sources that between them use every kind of declaration, operand and line-table event.
const char* const kFeatureSources[] = {
    R"(.start main
.builtin 13 helper
.messages msgs
    1002 Overflow.
    -555 System error.
.end
.const unused "never used"
.block prog
.entry main
    .num a
    .finish shared 9
    .num b
    .finish shared 11
    .num i, j, total
    .str name
    .strlen line 80
    .numarray grid(1 to 10, 0 to 4)
    .strarray names(0 to 9) len 20
    .reserve e1, e2
    .finish unit
    .name "main"
    .line 10
    NumMove #1, i
    NumMove #2.5, j
    NumMove #-0.0, j
    NumMove #x7FF8000000000001, j
    StrAssignOp "hi\n\"there\"\x01", name
    NumMove #7, shared9.a
    NumMove shared11.b, outer.a
    .line 20
top:
    ForStart i, #1, #10, #1, after
    NumElementN grid, i, #0, e1
    NumMove i, e1
    ForNext top
after:
    .protect
    .line 30
    EnterHandlerBlock guarded
    OnGoto i, 1, (l1, l2, after)
l1:
    .line 40
    .construct
    Call sub, i, name, grid, names, j, line, total, #3
    Call inner
    .construct_check
    .construct_end
l2:
    Builtin 13, i, j
    Builtin 65, i, j
    Builtin 200, i, name
    Builtin 300, n:[FrameCell 8], s:"x"
    Builtin 454, #1000, total
    Builtin 94, #1, #14, i, name
    CauseException #1002, "boom"
guarded:
    .handler
    .line 50
    StrConcat name, const.msgs, line
    StrSubstring name, #1, #3, line
    StrReplaceRange name, line, #2, #3
    StrElement names, i, e2
    StrEqualTest e2, "x"
    Gosub sub2
    LeaveHandlerBlock
    .handler_alt
    .line_nop
sub2:
    GosubReturn
    Jump +0
    End #0
.entry inner
    .num k
    .finish internal
    .inner "inner"
    .line 7
    NumMove #5, k
    NumAddOp unit.i, k, unit.total
    Return
.block lib
.shared_channels 9 1: 1, 2, 3, 17
.entry sub
    .param num x
    .param str s
    .param numarray a
    .param strarray b
    .ref num y
    .ref str t
    .out num z
    .channel 1
    .pad
    .finish unit
    NumMove x, y
    StrAssignOp s, t
    NumMove #0, z
    Return
.entry helper
    .ref num p
    .out num q
    .finish unit
    NumMulOp p, #2, q
    Return
.entry ext
    .ref num v
    .finish external "myproc", "libfoo.so"
    .byte 0x81, 0x83, 0, 1
.entry unused_sub
    .frame 40
    .out str r
    .finish unit
    Return
.entry rawentry raw
    .byte 0x12, 0x00, 0x00, 0x20
    Nop2
)",
    ".header version 2199\n.header magic 0x01, 0x02, 0x03, 0x04\n.block b\n.entry main\n.finish unit\nEnd\n",
    ".start {0 0}\n.block b\n.byte 0x80\nEnd\n",
    ".start {0 0}\n",
};

// Collects the .kbs program tests that are expected to assemble. A directory iterator promises no
// order, so callers must not rely on which source comes first.
std::vector<std::string> programSources() {
  std::vector<std::string> out;
  for (const auto& file : std::filesystem::directory_iterator(KORVEL_PROGRAM_TESTS_DIR)) {
    if (file.path().extension() != ".kbs") continue;
    std::ifstream in(file.path());
    std::stringstream text;
    text << in.rdbuf();
    // Sources carrying this marker are meant to fail in the assembler, and assembleOk would report
    // them as test failures.
    if (text.str().find("; expect asm error:") == std::string::npos) out.push_back(text.str());
  }
  return out;
}

// The feature sources come first, then the program tests. Both users pass each source to
// assembleOk, so a source added to either set must assemble without errors.
std::vector<std::string> allSources() {
  std::vector<std::string> all(std::begin(kFeatureSources), std::end(kFeatureSources));
  for (const std::string& s : programSources()) all.push_back(s);
  return all;
}

TEST(KbcDisRoundTrip, EveryTestImageReassemblesToTheSameBytes) {
  auto sources = allSources();
  EXPECT_GT(sources.size(), std::size(kFeatureSources));
  for (const std::string& src : sources) {
    Bytes image = assembleOk(src);
    try {
      readImage(image);
    } catch (const FormatError&) {
      // Only a header overridden on purpose makes an image that cannot be followed.
      EXPECT_NE(src.find(".header "), std::string::npos) << src;
      continue;
    }
    DisResult canonical = disassemble(image);
    EXPECT_TRUE(canonical.reproduces) << canonical.text;
    // kbc's own images need no explicit tables: they are rebuilt from the code. Not where the
    // source writes a built-in call's bytes itself (a call kbc would refuse): the tables' order
    // then comes from code the listing shows as bytes.
    if (src.find(".byte 0x94,") == std::string::npos) {
      EXPECT_EQ(canonical.text.find("\n.table "), std::string::npos) << canonical.text;
      EXPECT_EQ(canonical.text.find("\n.numbers "), std::string::npos) << canonical.text;
    }
    DisOptions options;
    options.explicitTables = true;
    DisResult listed = disassemble(image, options);
    EXPECT_TRUE(listed.reproduces) << listed.text;
  }
}

TEST(KbcDisRoundTrip, LocalsAreNamedByOffsetAndTablesListedWhenNotRebuildable) {
  // Explicit tables in an order the code would not produce, with a duplicate entry: only the
  // listed form can give these bytes back.
  Bytes image = assembleOk(
      ".block b\n.table num [FrameCell 48], [FrameCell 56], [FrameCell 48]\n"
      ".entry main\n.num x, y\n.finish unit\nNumMove @3, @1\nNumMove y, x\n");
  DisResult r = disassemble(image);
  EXPECT_TRUE(r.reproduces) << r.text;
  EXPECT_NE(r.text.find(".num n48, n40"), std::string::npos) << r.text;
  EXPECT_NE(r.text.find(".table num [FrameCell 48]"), std::string::npos) << r.text;
  EXPECT_NE(r.text.find("NumMove @3, n48"), std::string::npos) << r.text;
}

// Bytes that make no instruction, or no valid line-table event, must still survive the round trip.
// The listing falls back to raw bytes for code and mentions the bad code for a line table.
TEST(KbcDisRoundTrip, UndecodableBytesAreListedRaw) {
  Bytes image = assembleOk(".block b\n.entry main\n.finish unit\n.byte 0x81, 0x86\nEnd\n");
  DisResult r = disassemble(image);
  EXPECT_TRUE(r.reproduces) << r.text;
  EXPECT_NE(r.text.find(".byte 0x81, 0x86"), std::string::npos) << r.text;
  // A line table with a code the scan rejects, and bytes after its end marker.
  Bytes lines = assembleOk(".block b\n.linetable 0xD2, 0xAA, 0x07, 0xA3, 0x55\n.entry main\n.finish unit\nEnd\n");
  DisResult listed = disassemble(lines);
  EXPECT_TRUE(listed.reproduces) << listed.text;
  EXPECT_NE(listed.text.find("invalid code 0xAA"), std::string::npos) << listed.text;
}

// The 5000 filler bytes stand in front of the image, so extractImage has to find its start from
// the trailer at the end.
TEST(KbcDisRoundTrip, BoundProgramsGiveTheirImageBack) {
  Bytes image = assembleOk(".block b\n.entry main\n.finish unit\nEnd\n");
  Bytes runtime(5000, 0x90);
  auto inner = extractImage(bindImage(runtime, image));
  ASSERT_TRUE(inner);
  DisResult r = disassemble(*inner);
  EXPECT_TRUE(r.reproduces);
  // The source's name main does not come back. The listing uses a made-up name containing 14, the
  // offset in the block where code begins after the section words.
  EXPECT_NE(r.text.find(".start e0_14"), std::string::npos) << r.text;
}

// A valid image and the places of its parts, for the malformation cases.
struct BaseImage {
  // Must stay declared before view: members are initialised in order, and view is read from these
  // bytes.
  Bytes bytes = assembleOk(".block b\n.entry main\n.num x\n.finish unit\n.line 10\nNumMove #1, x\nEnd #0\n");
  ImageView view = readImage(bytes);
  // Offset of the first routine entry, which lies directly behind the string table; sizes[2] is
  // the length to skip.
  uint32_t routineEntry() const { return view.stringTableOffset + view.sizes[2]; }
};

// One way to damage a valid image. mutate changes a copy, offset works out from the intact image
// where the fault must be reported, and message is a part of the expected text.
struct MalformedCase {
  const char* name;
  std::function<void(Bytes&, const BaseImage&)> mutate;
  std::function<size_t(const BaseImage&)> offset;
  const char* message;
};

TEST(KbcDisMalformed, ReportedWithWhatAndWhere) {
  const MalformedCase cases[] = {
      {"truncated header", [](Bytes& b, const BaseImage&) { b.resize(100); }, [](const BaseImage&) { return 100; },
       "an image is at least 2088 bytes; this one has 100"},
      {"sizes do not add up", [](Bytes& b, const BaseImage&) { writeLe32(&b[8], readLe32(&b[8]) + 4); },
       [](const BaseImage&) { return 8; }, "the header's area sizes add up to"},
      {"numeric area not whole cells",
       [](Bytes& b, const BaseImage&) {
         writeLe32(&b[8], 4);
         writeLe32(&b[12], readLe32(&b[12]) - 4);
       },
       [](const BaseImage&) { return 12; }, "is not a multiple of 8"},
      {"routine outside the code area", [](Bytes& b, const BaseImage& base) { writeLe32(&b[base.routineEntry()], 3); },
       [](const BaseImage& base) { return base.routineEntry(); }, "outside the code area"},
      {"body longer than the code area",
       [](Bytes& b, const BaseImage& base) { writeLe32(&b[base.view.blocks[0].lengthField], 5000); },
       [](const BaseImage& base) { return base.view.blocks[0].lengthField; }, "runs past the code area"},
      {"section beyond the body",
       [](Bytes& b, const BaseImage& base) { writeLe16(&b[base.view.blocks[0].base], 0xFFFF); },
       [](const BaseImage& base) { return base.view.blocks[0].base; }, "lies beyond the block body"},
      {"line table in the section words",
       [](Bytes& b, const BaseImage& base) { writeLe16(&b[base.view.blocks[0].base + 10], 4); },
       [](const BaseImage& base) { return base.view.blocks[0].base + 10; }, "points into the section words"},
      {"line table without its end",
       [](Bytes& b, const BaseImage& base) {
         b[base.view.blocks[0].base + base.view.blocks[0].lineTableEnd - 1] = 0x05;
       },
       [](const BaseImage& base) { return base.view.blocks[0].base + base.view.blocks[0].length; },
       "line table runs past the end of its block"},
  };
  BaseImage base;
  for (const auto& c : cases) {
    Bytes bytes = base.bytes;
    c.mutate(bytes, base);
    try {
      disassemble(bytes);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const FormatError& e) {
      EXPECT_EQ(e.offset(), c.offset(base)) << c.name;
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

// Random damage to valid images: the disassembler either reports a FormatError or prints a
// listing that assembles (to whatever bytes); it never reads out of bounds (the sanitizer build
// checks that) and never throws anything else.
TEST(KbcDisMalformed, MutatedImagesNeverCrashIt) {
  std::vector<Bytes> images;
  for (const std::string& src : allSources()) images.push_back(assembleOk(src));
  // A fixed seed, used through plain remainders: the standard fixes the output of mt19937 but not
  // that of the distribution classes, so the sequence of draws is the same everywhere.
  std::mt19937 rng(20261218);
  int rejected = 0, listed = 0;
  for (int round = 0; round < 1500; ++round) {
    // Takes the images in turn, so 1500 rounds reach each of them as long as there are no more
    // than that.
    Bytes bytes = images[round % images.size()];
    // One to four damages, applied one after another to the same bytes.
    int damage = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < damage; ++i) {
      switch (rng() % 4) {
        // The new size is anything from 0 to the present one. The image may be empty afterwards,
        // which is why the other cases check the size before taking a remainder.
        case 0: bytes.resize(rng() % (bytes.size() + 1)); break;
        case 1:
          // Hit the header and tables less often than the code, where most bytes are.
          if (!bytes.empty()) bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
          break;
        // Draws 2 and 3 both land here, so half of the damage falls at or behind the string area,
        // against a quarter spread over the whole image.
        default:
          if (bytes.size() > kStringAreaOffset) {
            bytes[kStringAreaOffset + rng() % (bytes.size() - kStringAreaOffset)] = static_cast<uint8_t>(rng());
          }
      }
    }
    // Only FormatError is caught; an exception of another type escapes and fails the test.
    try {
      DisResult r = disassemble(bytes);
      ++listed;
      // The disassembler puts this phrase in its listing when its own text fails to assemble. The
      // bytes need not match the damaged image, so reproduces is not checked here.
      EXPECT_EQ(r.text.find("does not assemble"), std::string::npos) << "round " << round << "\n" << r.text;
    } catch (const FormatError&) {
      ++rejected;
    }
  }
  // Both outcomes must occur, or the rounds would have tested only one side.
  EXPECT_GT(rejected, 0);
  EXPECT_GT(listed, 0);
}

}  // namespace
}  // namespace korvel::kbc
