// The message catalog: every sentence the wizard writes for a person, as one
// message with an id, written whole in Turkish and in English, with numbered
// placeholders ({1}, {2}, ...) for names, paths, numbers and quoted texts.
// Nothing a person reads is built by joining pieces of sentences: a text made
// of several messages joins whole sentences, or whole items of a list.
//
// The process speaks one language, Turkish unless the command line asks for
// English (/lang en), chosen once at start-up before any thread starts. The
// texts themselves are in the .inc files of messages/, a file an area.
#pragma once
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

namespace velkor::profile {

enum class Language { Turkish, English };

enum class Msg : int {
#define VELKOR_MESSAGE(id, turkish, english) id,
#include "profile/messages/All.inc"
#undef VELKOR_MESSAGE
};

// The language of every message said from now on. Set once at start-up;
// tests set it through LanguageForTest.
Language CurrentLanguage();
void SetLanguage(Language language);

// "tr" or "en" (any letter case) as a language; false for anything else.
bool LanguageNamed(const std::string& name, Language& language);

// The message's text in `language`, its placeholders {n} replaced by
// args[n-1] in one pass: what an argument holds is never read as a
// placeholder.
std::string SayIn(Language language, Msg id, const std::vector<std::string>& args);

// An argument of a message: a text or a number, as it is written.
class MessageArg {
 public:
  MessageArg(const std::string& text) : text_(text) {}  // NOLINT: implicit by design
  MessageArg(const char* text) : text_(text ? text : "") {}  // NOLINT
  template <class Number, std::enable_if_t<std::is_integral_v<Number>, int> = 0>
  MessageArg(Number number) : text_(std::to_string(number)) {}  // NOLINT
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The message in the process's language.
template <class... Args>
std::string Say(Msg id, const Args&... args) {
  return SayIn(CurrentLanguage(), id, std::vector<std::string>{MessageArg(args).text()...});
}
template <class... Args>
std::string SayIn(Language language, Msg id, const Args&... args) {
  return SayIn(language, id, std::vector<std::string>{MessageArg(args).text()...});
}

// A label said inside a sentence ("zaman aşımı") as it starts one: in
// Turkish its first letter in upper case (i to İ, ı to I); the English texts
// keep the form that scripts were written against.
std::string AtSentenceStart(const std::string& text);

// Whole items joined as a list in running text ("a; b; c"): the same in both
// languages, so that it never carries grammar of its own.
std::string ListOf(const std::vector<std::string>& items);

// For the catalog's own checks: every message, its name and its two texts.
struct CatalogEntry {
  Msg id;
  const char* name;
  const char* turkish;
  const char* english;
};
const std::vector<CatalogEntry>& Catalog();

// The highest placeholder number a text holds (0: none).
int PlaceholderCount(const char* text);

// Sets the language for a test's life and puts back the one before.
class LanguageForTest {
 public:
  explicit LanguageForTest(Language language) : before_(CurrentLanguage()) {
    SetLanguage(language);
  }
  ~LanguageForTest() { SetLanguage(before_); }
  LanguageForTest(const LanguageForTest&) = delete;
  LanguageForTest& operator=(const LanguageForTest&) = delete;

 private:
  Language before_;
};

}  // namespace velkor::profile
