// Connection strings: the product's form, its parsing and the ODBC form. A
// value of any content must come back unchanged and must never add or change
// an attribute.
#include <gtest/gtest.h>

#include <string>

#include "platform/ConnectionString.h"

namespace velkor {
namespace {

using platform::ConnectionAttributes;
using platform::OdbcBraced;
using platform::OdbcConnectionString;
using platform::ParseConnectionString;
using platform::ProductConnectionString;
using platform::QuoteConnectionValue;

std::string ValueOf(const ConnectionAttributes& attributes, const std::string& keyword) {
  std::string found = "<missing>";
  for (const auto& [k, v] : attributes)
    if (k == keyword) found = v;
  return found;
}

TEST(ProductConnectionString, PlainValuesAreJoinedAsTheyAre) {
  EXPECT_EQ(ProductConnectionString("pw1", "sa", "master", "DBHOST\\VELKOR2010"),
            "Provider=SQLNCLI.1;Password=pw1;Persist Security Info=True;User ID=sa;"
            "Initial Catalog=master;Data Source=DBHOST\\VELKOR2010");
  // Empty values stay empty: a missing setting logs in with an empty password.
  EXPECT_EQ(ProductConnectionString("", "", "VELKOR", "\\VELKOR2010"),
            "Provider=SQLNCLI.1;Password=;Persist Security Info=True;User ID=;"
            "Initial Catalog=VELKOR;Data Source=\\VELKOR2010");
}

struct QuoteCase {
  const char* name;
  std::string value;
  std::string quoted;  // as written into the product's string
};

void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.name; }

class QuotedValue : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuotedValue, IsWrittenSafelyAndParsesBackUnchanged) {
  const QuoteCase& c = GetParam();
  EXPECT_EQ(QuoteConnectionValue(c.value), c.quoted);
  // Every slot of the product's string gives the value back, and the other
  // attributes stay what they were.
  const auto parsed = ParseConnectionString(ProductConnectionString(c.value, c.value, c.value, c.value));
  ASSERT_EQ(parsed.size(), 6u);
  EXPECT_EQ(ValueOf(parsed, "Provider"), "SQLNCLI.1");
  EXPECT_EQ(ValueOf(parsed, "Persist Security Info"), "True");
  for (const char* keyword : {"Password", "User ID", "Initial Catalog", "Data Source"})
    EXPECT_EQ(ValueOf(parsed, keyword), c.value) << keyword;
}

INSTANTIATE_TEST_SUITE_P(
    Values, QuotedValue,
    ::testing::Values(
        QuoteCase{"Plain", "Abc123", "Abc123"},
        QuoteCase{"Empty", "", ""},
        QuoteCase{"InnerSpace", "a b", "a b"},
        QuoteCase{"EqualsSign", "a=b==c", "a=b==c"},
        QuoteCase{"LeadingEquals", "=x", "\"=x\""},
        QuoteCase{"OnlyEquals", "==", "\"==\""},
        QuoteCase{"ClosingBrace", "a}b}", "a}b}"},
        QuoteCase{"OpeningBrace", "{ab", "{ab"},
        QuoteCase{"Semicolon", "a;b", "\"a;b\""},
        QuoteCase{"LeadingSpace", " ab", "\" ab\""},
        QuoteCase{"TrailingSpace", "ab ", "\"ab \""},
        QuoteCase{"OnlySpaces", "   ", "\"   \""},
        QuoteCase{"SingleQuote", "it's", "\"it's\""},
        QuoteCase{"DoubleQuote", "say \"x\"", "'say \"x\"'"},
        QuoteCase{"BothQuotes", "a'b\"c", "\"a'b\"\"c\""},
        QuoteCase{"QuoteAtEdges", "\"x'", "\"\"\"x'\""},
        QuoteCase{"Everything", " p;w'd\" }x=y ", "\" p;w'd\"\" }x=y \""},
        QuoteCase{"Turkish", "Şifre;ğü", "\"Şifre;ğü\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProductConnectionString, InjectionStaysInsideItsValue) {
  const std::string password = "x;Data Source=evil;User ID=sa";
  const std::string login = "app\";Initial Catalog=master;x=\"";
  const auto parsed =
      ParseConnectionString(ProductConnectionString(password, login, "VELKOR", "DBHOST\\VELKOR2010"));
  EXPECT_EQ(ValueOf(parsed, "Password"), password);
  EXPECT_EQ(ValueOf(parsed, "User ID"), login);
  EXPECT_EQ(ValueOf(parsed, "Initial Catalog"), "VELKOR");
  EXPECT_EQ(ValueOf(parsed, "Data Source"), "DBHOST\\VELKOR2010");
  EXPECT_EQ(ValueOf(parsed, "x"), "<missing>");
  // And so in the ODBC form.
  EXPECT_EQ(OdbcConnectionString(parsed),
            "DRIVER={SQL Native Client};PWD={x;Data Source=evil;User ID=sa};"
            "UID={app\";Initial Catalog=master;x=\"};DATABASE={VELKOR};SERVER={DBHOST\\VELKOR2010};");
}

TEST(ParseConnectionString, ReadsWhatOthersWrite) {
  struct Case {
    const char* text;
    const char* keyword;
    const char* value;
  } cases[] = {
      {"Password = abc ;User ID=sa", "Password", "abc"},       // unquoted values are trimmed
      {"Password=' a;b ' ;User ID=sa", "Password", " a;b "},   // quotes keep spaces and ';'
      {"Password=\"a\"\"b\";User ID=sa", "Password", "a\"b"},  // a doubled quote is one
      {"Password='a''b'", "Password", "a'b"},
      {"Password=first;Password=second", "Password", "second"},  // a later one wins
      {"A==B=c;", "A=B", "c"},                                 // "==" in a keyword is '='
      {"junk;Password=x", "Password", "x"},                    // a part without '=' is skipped
      {"Password=", "Password", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ValueOf(ParseConnectionString(c.text), c.keyword), c.value);
  }
}

TEST(OdbcConnectionString, BracesEveryValueAndEndsWithSemicolon) {
  EXPECT_EQ(OdbcBraced(""), "{}");
  EXPECT_EQ(OdbcBraced("a}b"), "{a}}b}");
  EXPECT_EQ(OdbcBraced("}}"), "{}}}}}");
  EXPECT_EQ(OdbcBraced("{x;y=z}"), "{{x;y=z}}}");
  // The driver ends a braced value at the first single '}': a doubled one is
  // a literal brace, so "p}w;DATABASE={x" stays one password.
  EXPECT_EQ(OdbcConnectionString({{"Password", "p}w;DATABASE={x"}}),
            "DRIVER={SQL Native Client};PWD={p}}w;DATABASE={x};");

  // The product's string as the probes write it, keywords in any case; the
  // provider and Persist Security Info mean nothing to ODBC.
  EXPECT_EQ(OdbcConnectionString(ParseConnectionString(
                "Provider=SQLNCLI.1;Password=pw;Persist Security Info=True;user id=sa;"
                "Initial Catalog=master;Data Source=DBHOST\\VELKOR2010")),
            "DRIVER={SQL Native Client};PWD={pw};UID={sa};DATABASE={master};"
            "SERVER={DBHOST\\VELKOR2010};");
  // The restore window's trusted connection; unknown attributes are dropped.
  EXPECT_EQ(OdbcConnectionString(ParseConnectionString(
                "Provider=SQLNCLI.1;Integrated Security=SSPI;Initial Catalog=master;"
                "Data Source=.\\VELKOR2010;Extended Properties=Trusted_Connection=No")),
            "DRIVER={SQL Native Client};Trusted_Connection=Yes;DATABASE={master};"
            "SERVER={.\\VELKOR2010};");
}

}  // namespace
}  // namespace velkor
