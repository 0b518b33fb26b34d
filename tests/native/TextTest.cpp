// The text conversions at the system boundary (WTF-8, so that every UTF-16
// name goes through the program unchanged) and the visible form of text.
#include <gtest/gtest.h>

#include <string>

#include "profile/Text.h"

namespace velkor {
namespace {

using profile::Utf16ToUtf8;
using profile::Utf8ToUtf16;
using profile::VisibleText;

TEST(Wtf8, EveryUtf16NameComesBackUnchanged) {
  const struct {
    const char* name;
    std::u16string units;
    std::string bytes;
  } cases[] = {
      {"ASCII", u"C:\\VELKOR\\", "C:\\VELKOR\\"},
      {"Turkish letters", u"\u015eube \u0130\u011f\u0131", "\xC5\x9E" "ube \xC4\xB0\xC4\x9F\xC4\xB1"},
      {"a pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {"lone high in the middle", u"C:\\VEL\xD800KOR\\", "C:\\VEL\xED\xA0\x80KOR\\"},
      {"lone low at the start", u"\xDC00x", "\xED\xB0\x80x"},
      {"lone high at the end", u"r\xDBFF", "r\xED\xAF\xBF"},
      {"low then high: two lone ones", u"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},
      {"two highs", u"\xD800\xD800", "\xED\xA0\x80\xED\xA0\x80"},
      {"a pair after a lone high", u"\xD800\xD800\xDC00", "\xED\xA0\x80\xF0\x90\x80\x80"},
      {"NUL inside", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
      {"U+FFFD itself", u"\xFFFD", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf16ToUtf8(c.units), c.bytes) << c.name;
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.units) << c.name;
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(c.units)), c.units) << c.name;
  }
}

TEST(Wtf8, BytesThatAreNotWtf8BecomeTheReplacementCharacter) {
  const struct {
    const char* name;
    std::string bytes;
    std::u16string units;
  } cases[] = {
      {"stray continuation", "a\x80" "b", u"a\xFFFD" "b"},
      {"cut two-byte form", "a\xC5", u"a\xFFFD"},
      {"cut four-byte form", "\xF0\x9F\x98", u"\xFFFD"},
      {"overlong slash", "\xC0\xAF", u"\xFFFD"},
      {"overlong three-byte", "\xE0\x80\xAF", u"\xFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", u"\xFFFD"},
      {"five-byte lead", "\xF8\x88\x80\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD"},
      {"Latin-1 byte", "\xDE" "x", u"\xFFFD" "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.units) << c.name;
    EXPECT_FALSE(profile::IsValidUtf8(c.bytes)) << c.name;
  }
}

TEST(Wtf8, StrictUtf8RefusesSurrogateForms) {
  EXPECT_TRUE(profile::IsValidUtf8("\xC5\x9E" "ifre \xF0\x9F\x98\x80"));
  EXPECT_TRUE(profile::IsValidUtf8(""));
  EXPECT_FALSE(profile::IsValidUtf8("\xED\xA0\x80"));
  EXPECT_FALSE(profile::IsValidUtf8("\xED\xA0\x80\xED\xB0\x80"));  // a pair written as two forms
}

TEST(Wtf8, LowerCaseKeepsLoneSurrogates) {
  EXPECT_EQ(profile::LowerCaseText("A\xED\xA0\x80" "\xC5\x9E"), "a\xED\xA0\x80" "\xC5\x9F");
}

// Every character that needs an escape, with the escape it gets.
TEST(VisibleText, EscapesEveryControlAndSeparator) {
  struct Case {
    char32_t cp;
    std::string shown;
  };
  std::vector<Case> cases = {{U'\r', "\\r"}, {U'\n', "\\n"}, {U'\t', "\\t"}};
  const char* hex = "0123456789abcdef";
  auto escape = [&](char32_t cp) {
    std::string s = "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) s += hex[(cp >> shift) & 0xF];
    return s;
  };
  for (char32_t cp = 0; cp < 0x20; ++cp)
    if (cp != U'\r' && cp != U'\n' && cp != U'\t') cases.push_back({cp, escape(cp)});
  for (char32_t cp = 0x7F; cp <= 0x9F; ++cp) cases.push_back({cp, escape(cp)});
  for (char32_t cp : {0x2028, 0x2029, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067,
                      0x2068, 0x2069})
    cases.push_back({cp, escape(cp)});
  for (const auto& c : cases) {
    const std::string text = "a" + Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(c.cp))) + "b";
    EXPECT_EQ(VisibleText(text), "a" + c.shown + "b") << "U+" << std::hex << c.cp;
  }
}

TEST(VisibleText, KeepsWhatShowsAndEscapesLoneSurrogates) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"C:\\VELKOR\\new\\", "C:\\VELKOR\\new\\"},  // backslashes stay
      {"Bağlantı Sağlandı", "Bağlantı Sağlandı"},
      {"\xC2\xA0non-breaking", "\xC2\xA0non-breaking"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"C:\\VEL\xED\xA0\x80KOR\\", "C:\\VEL\\ud800KOR\\"},
      {"\xED\xB0\x80", "\\udc00"},
      // A high and a low form one after the other are the pair's character.
      {"\xED\xA0\x80\xED\xB0\x80", "\xF0\x90\x80\x80"},
      {"bad\xFF", "bad\xEF\xBF\xBD"},
      {"x\r\n10.  \"master\" Control: Bağlantı Sağlandı [pass]",
       "x\\r\\n10.  \"master\" Control: Bağlantı Sağlandı [pass]"},
  };
  for (const auto& c : cases) EXPECT_EQ(VisibleText(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace velkor
