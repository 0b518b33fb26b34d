// The message catalog: every message whole in both languages with the same
// inserts, inserts placed in one pass, and the process's language.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "profile/Messages.h"
#include "profile/Text.h"

namespace velkor {
namespace {

using profile::Language;
using profile::Msg;

// The placeholder numbers a text holds.
std::set<int> Inserts(const std::string& text) {
  std::set<int> found;
  for (std::size_t i = 0; i + 2 < text.size(); ++i)
    if (text[i] == '{' && text[i + 1] >= '1' && text[i + 1] <= '9' && text[i + 2] == '}')
      found.insert(text[i + 1] - '0');
  return found;
}

TEST(MessageCatalog, EveryMessageIsWholeInBothLanguagesWithTheSameInserts) {
  const auto& catalog = profile::Catalog();
  ASSERT_FALSE(catalog.empty());
  std::set<std::string> names;
  for (std::size_t i = 0; i < catalog.size(); ++i) {
    const auto& entry = catalog[i];
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(static_cast<std::size_t>(entry.id), i) << "ids follow the table";
    EXPECT_TRUE(names.insert(entry.name).second) << "a name used twice";
    const std::string turkish = entry.turkish;
    const std::string english = entry.english;
    EXPECT_FALSE(turkish.empty());
    EXPECT_FALSE(english.empty());
    EXPECT_TRUE(profile::IsValidUtf8(turkish));
    EXPECT_TRUE(profile::IsValidUtf8(english));
    // The same inserts, each of 1..n used, none skipped.
    const std::set<int> inserts = Inserts(turkish);
    EXPECT_EQ(inserts, Inserts(english));
    for (int n = 1; n <= static_cast<int>(inserts.size()); ++n) EXPECT_TRUE(inserts.count(n)) << n;
    // No stray braces: every '{' opens a placeholder.
    for (const std::string* text : {&turkish, &english})
      for (std::size_t at = text->find('{'); at != std::string::npos; at = text->find('{', at + 1))
        EXPECT_TRUE(at + 2 < text->size() && (*text)[at + 2] == '}') << *text;
    // Whole texts: nothing glued at their ends.
    EXPECT_NE(turkish.front(), ' ');
    EXPECT_NE(turkish.back(), ' ');
    EXPECT_NE(english.front(), ' ');
    EXPECT_NE(english.back(), ' ');
    // English words left in the Turkish text (a message not translated).
    for (const char* word : {" the ", " is ", " not ", " could ", " and "})
      EXPECT_EQ((" " + turkish + " ").find(word), std::string::npos) << word;
  }
}

TEST(MessageCatalog, InsertsArePlacedOnceAndNeverReadAsPlaceholders) {
  const struct {
    const char* name;
    Language language;
    Msg id;
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {"Turkish order", Language::Turkish, Msg::ValueEmpty, {"Path", "HKCU\\K"},
       "HKCU\\K kayıt defteri anahtarındaki Path değeri boş"},
      {"English order", Language::English, Msg::ValueEmpty, {"Path", "HKCU\\K"},
       "value Path of registry key HKCU\\K is empty"},
      {"an insert holding a placeholder", Language::English, Msg::FileUnreachable,
       {"C:\\{2}", "{1} denied"}, "file C:\\{2} could not be looked at: {1} denied"},
      {"an insert used twice", Language::Turkish, Msg::PathInstanceNotListed,
       {"h", "VELKOR2010", "A, B"},
       "h üzerindeki SQL Server Browser VELKOR2010 örneğini listelemiyor (listelediği: A, B). "
       "VELKOR2010 örneğini o makineye kurun (Kur) ya da ACILIS.INI'ye bu örneğin kurulu olduğu "
       "sunucunun adını yazın."},
  };
  for (const auto& c : cases) EXPECT_EQ(profile::SayIn(c.language, c.id, c.args), c.said) << c.name;
}

TEST(MessageCatalog, NumbersAreWrittenAsTheyAre) {
  profile::LanguageForTest english(Language::English);
  EXPECT_EQ(profile::Say(Msg::CheckingRow, 5, 13, "Path"), "Checking row 5 of 13: Path");
  EXPECT_EQ(profile::SayIn(Language::Turkish, Msg::CheckingRow, 5, 13, "Path"),
            "Satır 5/13 denetleniyor: Path");
}

// A label that starts a reason takes a capital in Turkish, by Turkish rules;
// the English texts keep the words scripts were written against.
TEST(MessageCatalog, ALabelStartingASentenceTakesATurkishCapital) {
  const struct {
    const char* text;
    const char* turkish;
  } cases[] = {
      {"iptal edildi", "\xC4\xB0ptal edildi"},  // İ
      {"\xC4\xB1s\xC4\xB1", "Is\xC4\xB1"},          // ı to I
      {"\xC3\xA7ok", "\xC3\x87ok"},                 // Ç
      {"\xC3\xBCst", "\xC3\x9Cst"},                 // Ü
      {"a\xC4\x9F hatas\xC4\xB1", "A\xC4\x9F hatas\xC4\xB1"},
      {"HKEY_LOCAL_MACHINE\\X", "HKEY_LOCAL_MACHINE\\X"},
      {"C:\\VELKOR", "C:\\VELKOR"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(profile::AtSentenceStart(c.text), c.turkish) << c.text;
    profile::LanguageForTest english(Language::English);
    EXPECT_EQ(profile::AtSentenceStart(c.text), c.text) << c.text;
  }
}

TEST(ProcessLanguage, TurkishUnlessSetAndPutBackAfterATest) {
  EXPECT_EQ(profile::CurrentLanguage(), Language::Turkish);
  {
    profile::LanguageForTest english(Language::English);
    EXPECT_EQ(profile::Say(Msg::ErrorLine, "x"), "Error: x");
  }
  EXPECT_EQ(profile::Say(Msg::ErrorLine, "x"), "Hata: x");
  Language language = Language::Turkish;
  const struct {
    const char* name;
    bool known;
    Language language;
  } names[] = {{"en", true, Language::English}, {"EN", true, Language::English},
               {"tr", true, Language::Turkish}, {"Tr", true, Language::Turkish},
               {"de", false, Language::Turkish}, {"", false, Language::Turkish},
               {"english", false, Language::Turkish}};
  for (const auto& n : names) {
    language = Language::Turkish;
    EXPECT_EQ(profile::LanguageNamed(n.name, language), n.known) << n.name;
    EXPECT_EQ(language, n.language) << n.name;
  }
}

}  // namespace
}  // namespace velkor
