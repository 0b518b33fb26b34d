#include "profile/Messages.h"

#include <atomic>
#include <cassert>

#include "profile/Text.h"

namespace velkor::profile {

namespace {

std::atomic<Language> process_language{Language::Turkish};

const std::vector<CatalogEntry>& Entries() {
  static const std::vector<CatalogEntry> entries = {
#define VELKOR_MESSAGE(id, turkish, english) {Msg::id, #id, turkish, english},
#include "profile/messages/All.inc"
#undef VELKOR_MESSAGE
  };
  return entries;
}

// The placeholder at text[i] ("{1}" to "{9}"), or 0.
int PlaceholderAt(const char* text, std::size_t i) {
  if (text[i] != '{' || text[i + 1] < '1' || text[i + 1] > '9' || text[i + 2] != '}') return 0;
  return text[i + 1] - '0';
}

}  // namespace

Language CurrentLanguage() { return process_language.load(); }

void SetLanguage(Language language) { process_language.store(language); }

bool LanguageNamed(const std::string& name, Language& language) {
  const std::string lower = LowerCaseText(name);
  if (lower == "tr") {
    language = Language::Turkish;
    return true;
  }
  if (lower == "en") {
    language = Language::English;
    return true;
  }
  return false;
}

const std::vector<CatalogEntry>& Catalog() { return Entries(); }

int PlaceholderCount(const char* text) {
  int highest = 0;
  for (std::size_t i = 0; text[i]; ++i) {
    const int n = PlaceholderAt(text, i);
    if (n > highest) highest = n;
  }
  return highest;
}

std::string SayIn(Language language, Msg id, const std::vector<std::string>& args) {
  const CatalogEntry& entry = Entries()[static_cast<std::size_t>(id)];
  const char* text = language == Language::English ? entry.english : entry.turkish;
  // A call with the wrong number of inserts is the caller's fault: the
  // native tests, built with assertions, catch it wherever a message is said.
  assert(static_cast<int>(args.size()) == PlaceholderCount(text) && "wrong number of inserts");
  std::string out;
  for (std::size_t i = 0; text[i]; ++i) {
    const int n = PlaceholderAt(text, i);
    if (n == 0) {
      out += text[i];
      continue;
    }
    if (static_cast<std::size_t>(n) <= args.size()) out += args[static_cast<std::size_t>(n) - 1];
    i += 2;
  }
  return out;
}

std::string AtSentenceStart(const std::string& text) {
  if (CurrentLanguage() != Language::Turkish || text.empty()) return text;
  static const struct {
    const char* lower;
    const char* upper;
  } kTurkish[] = {{"i", "\xC4\xB0"},  {"\xC4\xB1", "I"},        {"\xC3\xA7", "\xC3\x87"},
                  {"\xC4\x9F", "\xC4\x9E"}, {"\xC3\xB6", "\xC3\x96"}, {"\xC5\x9F", "\xC5\x9E"},
                  {"\xC3\xBC", "\xC3\x9C"}};
  for (const auto& letter : kTurkish) {
    const std::string lower = letter.lower;
    if (text.compare(0, lower.size(), lower) == 0) return letter.upper + text.substr(lower.size());
  }
  if (text[0] >= 'a' && text[0] <= 'z') return static_cast<char>(text[0] - 'a' + 'A') + text.substr(1);
  return text;
}

std::string ListOf(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : "; ") + item;
  return out;
}

}  // namespace velkor::profile
