#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace korvel {
namespace {

CodePage& page(int number) {
  static std::map<int, std::unique_ptr<CodePage>> pages;
  std::unique_ptr<CodePage>& slot = pages[number];
  if (!slot) slot = CodePage::open(number, "CP" + std::to_string(number));
  EXPECT_NE(slot, nullptr) << "CP" << number;
  return *slot;
}

std::string hex(std::string_view bytes) {
  std::string text;
  char digits[4];
  for (unsigned char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02X ", c);
    text += digits;
  }
  return text;
}

struct CharacterCase {
  int page;
  std::string bytes;
  std::u16string text;
};

// Both ways: the program's bytes and the characters they are.
TEST(CodePage, BytesAreTheCodePagesCharacters) {
  const CharacterCase cases[] = {
      {1252, "\x80", u"\u20AC"},                        // euro sign
      {1252, "\x93quoted\x94", u"\u201Cquoted\u201D"},  // curly quotes
      {1252,
       "1\x96"
       "2",
       u"1\u20132"},                                            // en dash
      {1252, "\x85\x99\x9F", u"\u2026\u2122\u0178"},            // ellipsis, trade mark, Y diaeresis
      {1252, "caf\xE9 \xA3 \xFF", u"caf\u00E9 \u00A3 \u00FF"},  // the upper half as Latin-1
      {1252, std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {1252, "plain ASCII ~", u"plain ASCII ~"},
      {1251, "\xC0\xE8\xFF \xB9", u"\u0410\u0438\u044F \u2116"},  // Cyrillic A, i, ya; numero
      {1251, "\x88", u"\u20AC"},
      {1250, "\x8A\xB9\xE8", u"\u0160\u0105\u010D"},  // S caron, a ogonek, c caron
      {1253, "\xC1\xE2", u"\u0391\u03B2"},            // Greek Alpha, beta
  };
  for (const CharacterCase& c : cases) {
    EXPECT_EQ(page(c.page).toUnicode(c.bytes), c.text) << c.page << ": " << hex(c.bytes);
    EXPECT_EQ(page(c.page).fromUnicode(c.text), c.bytes) << c.page << ": " << hex(c.bytes);
  }
}

// One "?" for each character, a pair of surrogates being one character, and the characters
// around it kept.
TEST(CodePage, ACharacterTheCodePageCannotHoldIsOneQuestionMark) {
  const struct {
    int page;
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {1252, u"\u65E5\u672C", "??"},
      {1252, u"a\u20AC\u65E5b", "a\x80?b"},
      {1252, u"\U0001F600!", "?!"},
      {1252, u"\u0410", "?"},                             // Cyrillic is not in Windows-1252
      {1252, u"\u0080", "?"},                             // 0x80 is the euro sign, not this control
      {1252, std::u16string(1, u'\xD800') + u"x", "?x"},  // unpaired surrogates
      {1252, u"x" + std::u16string(1, u'\xDC00'), "x?"},
      {1252, u"\u20AC" + std::u16string(1, u'\xD83D'), "\x80?"},
      {1251, u"\u00E9\u0416", "?\xC6"},
      {1250, u"\u00E0\u0159", "?\xF8"},
  };
  for (const auto& c : cases) EXPECT_EQ(page(c.page).fromUnicode(c.text), c.bytes) << c.page << ": " << hex(c.bytes);
}

// A byte the code page leaves undefined stands for the control or Latin-1 character of its own
// value, as on the original, and that character comes back as the byte.
TEST(CodePage, UndefinedBytesStandForTheCharacterOfTheirValue) {
  const CharacterCase cases[] = {
      {1252, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},
      {1252,
       "a\x81"
       "b\x80",
       u"a\u0081b\u20AC"},
      {1251, "\x98", u"\u0098"},
      {1253, "\xAA\xD2\xFF", u"\u00AA\u00D2\u00FF"},
      {1250, "\x81\x83\x88\x90\x98", u"\u0081\u0083\u0088\u0090\u0098"},
  };
  for (const CharacterCase& c : cases) {
    EXPECT_EQ(page(c.page).toUnicode(c.bytes), c.text) << c.page << ": " << hex(c.bytes);
    EXPECT_EQ(page(c.page).fromUnicode(c.text), c.bytes) << c.page << ": " << hex(c.bytes);
  }
  // Where a character does stand for a byte, the control of the same value is no stand-in.
  EXPECT_EQ(page(1252).fromUnicode(u"\u0093"), "?");
}

// Every byte, alone and in one string with all the others, comes back as it was, in every
// single-byte code page of the original.
TEST(CodePage, AllBytesRoundTripInEverySingleByteCodePage) {
  std::string all;
  for (int b = 0; b < 256; b++) all += static_cast<char>(b);
  for (int number : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
    CodePage& cp = page(number);
    const std::u16string text = cp.toUnicode(all);
    EXPECT_EQ(cp.fromUnicode(text), all) << number;
    for (int b = 0; b < 256; b++) {
      const std::string one(1, static_cast<char>(b));
      const std::u16string character = cp.toUnicode(one);
      EXPECT_EQ(character.size(), 1u) << number << ": byte " << hex(one);
      EXPECT_EQ(cp.fromUnicode(character), one) << number << ": byte " << hex(one);
    }
  }
}

TEST(CodePage, LongTextsConvertWhole) {
  std::string bytes;
  std::u16string text;
  for (int i = 0; i < 5000; i++) {
    bytes += "\x80\x93x\x94";
    text += u"\u20ACx\u201Cx\u201D";
  }
  EXPECT_EQ(page(1252).fromUnicode(page(1252).toUnicode(bytes)), bytes);
  EXPECT_EQ(page(1252).toUnicode(page(1252).fromUnicode(text)), text);
  // Windows-1258 writes these letters as base letter and combining mark: two bytes each.
  std::u16string vietnamese;
  for (int i = 0; i < 3000; i++) vietnamese += u"\u00C3\u00CC\u00D2";
  const std::string decomposed = page(1258).fromUnicode(vietnamese);
  EXPECT_EQ(decomposed.size(), 2 * vietnamese.size());
  EXPECT_EQ(decomposed.substr(0, 2), "A\xDE");
  EXPECT_EQ(page(1258).toUnicode(decomposed), vietnamese);
}

TEST(CodePage, OnlySingleByteCodePagesBasedOnAsciiOpen) {
  EXPECT_EQ(CodePage::open(932, "CP932"), nullptr) << "Shift-JIS has characters of two bytes";
  EXPECT_EQ(CodePage::open(65001, "UTF-8"), nullptr);
  EXPECT_EQ(CodePage::open(1, "NO-SUCH-CHARSET"), nullptr);
  EXPECT_EQ(CodePage::open(37, "IBM037"), nullptr) << "EBCDIC is not ASCII in its lower half";
  const std::unique_ptr<CodePage> latin1 = CodePage::open(28591, "ISO-8859-1");
  ASSERT_NE(latin1, nullptr);
  EXPECT_EQ(latin1->toUnicode("\x80\xE9"), u"\u0080\u00E9");
}

TEST(ChooseCodePage, TheSettingNumbersTheCodePageElseWindows1252WithAComplaint) {
  const struct {
    const char* setting;
    int number;
    bool complains;
  } cases[] = {
      {nullptr, 1252, false}, {"", 1252, false},      {"1252", 1252, false}, {"1251", 1251, false},
      {"1250", 1250, false},  {"01253", 1253, false}, {"874", 874, false},   {"abc", 1252, true},
      {"1251x", 1252, true},  {" 1251", 1252, true},  {"-1251", 1252, true}, {"0", 1252, true},
      {"932", 1252, true},    {"65001", 1252, true},  {"99999", 1252, true}, {"99999999999", 1252, true},
  };
  for (const auto& c : cases) {
    const std::string name = c.setting ? c.setting : "(unset)";
    const CodePageChoice choice = chooseCodePage(c.setting);
    ASSERT_NE(choice.page, nullptr) << name;
    EXPECT_EQ(choice.page->number(), c.number) << name;
    EXPECT_EQ(choice.complaint.empty(), !c.complains) << name << ": " << choice.complaint;
    if (c.complains) EXPECT_EQ(choice.complaint.find("KORVEL_CODEPAGE=" + name + ": "), 0u) << choice.complaint;
  }
}

// Host file names are UTF-8: every character both ways, and bytes that are no UTF-8 refused, so
// that a host name in another encoding is handed over as its bytes.
TEST(Utf8, CharactersOfEveryLengthBothWaysAndMalformedBytesRefused) {
  const struct {
    std::u16string text;
    std::string bytes;
  } both[] = {
      {u"plain", "plain"},
      {u"caf\u00E9", "caf\xC3\xA9"},
      {u"\u20AC", "\xE2\x82\xAC"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : both) {
    EXPECT_EQ(utf8Of(c.text), c.bytes) << hex(c.bytes);
    EXPECT_EQ(utf16OfUtf8(c.bytes), c.text) << hex(c.bytes);
  }
  EXPECT_EQ(utf8Of(u"\xD800x"), "\xEF\xBF\xBDx");  // an unpaired surrogate
  for (std::string_view refused :
       {"\xE9", "\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80", "\xF8\x88\x80\x80\x80"}) {
    EXPECT_EQ(utf16OfUtf8(refused), std::nullopt) << hex(refused);
  }
}

}  // namespace
}  // namespace korvel
