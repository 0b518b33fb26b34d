#include "profile/Text.h"

#include <algorithm>

namespace velkor::profile {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

// UTF-8's encoding, applied to any code point up to U+10FFFF; a surrogate
// code point gets its three-byte form (WTF-8).
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one code point at text[i] and advances i. A surrogate's three-byte
// form gives the surrogate code point; anything that is not WTF-8 (a stray or
// missing continuation byte, an overlong form, a value past U+10FFFF) gives
// U+FFFD and advances past the bytes that were read.
char32_t DecodeWtf8(const std::string& text, std::size_t& i, bool& valid) {
  valid = true;
  const auto b0 = static_cast<unsigned char>(text[i++]);
  if (b0 < 0x80) return b0;
  int extra = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) { extra = 1; cp = b0 & 0x1F; min = 0x80; }
  else if ((b0 & 0xF0) == 0xE0) { extra = 2; cp = b0 & 0x0F; min = 0x800; }
  else if ((b0 & 0xF8) == 0xF0) { extra = 3; cp = b0 & 0x07; min = 0x10000; }
  else { valid = false; return kReplacement; }
  for (int k = 0; k < extra; ++k) {
    if (i >= text.size()) { valid = false; return kReplacement; }
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) { valid = false; return kReplacement; }
    cp = (cp << 6) | (b & 0x3F);
    ++i;
  }
  if (cp < min || cp > 0x10FFFF) { valid = false; return kReplacement; }
  return cp;
}

char32_t DecodeWtf8(const std::string& text, std::size_t& i) {
  bool valid = true;
  return DecodeWtf8(text, i, valid);
}

char32_t LowerCodePoint(char32_t cp) {
  if (cp >= U'A' && cp <= U'Z') return cp + 32;
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;  // Latin-1: Ç Ö Ü ...
  switch (cp) {
    case 0x011E: return 0x011F;  // Ğ
    case 0x0130: return U'i';    // İ
    case 0x015E: return 0x015F;  // Ş
    default: return cp;
  }
}

// Characters that would break a line, reorder what follows it on screen or
// not show at all, and so are written as escapes.
bool NeedsEscape(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || IsSurrogate(cp);
}

void AppendEscape(std::string& out, char32_t cp) {
  switch (cp) {
    case U'\r': out += "\\r"; return;
    case U'\n': out += "\\n"; return;
    case U'\t': out += "\\t"; return;
    default: break;
  }
  static const char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0xF];
}

}  // namespace

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = DecodeWtf8(text, i);
    if (cp >= 0x10000) {
      const char32_t v = cp - 0x10000;
      out += static_cast<char16_t>(0xD800 + (v >> 10));
      out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::u16string Utf16UnitsOf(const std::string& bytes, std::size_t from, bool big_endian) {
  std::u16string units;
  if (from < bytes.size()) units.reserve((bytes.size() - from) / 2);
  for (std::size_t at = from; at + 1 < bytes.size(); at += 2) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    units += static_cast<char16_t>(big_endian ? (first << 8) | second : (second << 8) | first);
  }
  return units;
}

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, cp);  // a lone surrogate keeps its own three-byte form
  }
  return out;
}

bool IsValidUtf8(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    bool valid = true;
    const char32_t cp = DecodeWtf8(bytes, i, valid);
    if (!valid || IsSurrogate(cp)) return false;
  }
  return true;
}

std::string LowerCaseText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    AppendUtf8(out, LowerCodePoint(DecodeWtf8(text, i)));
  }
  return out;
}

std::string TrimText(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

std::string VisibleText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    bool valid = true;
    const char32_t cp = DecodeWtf8(text, i, valid);
    if (!valid) {
      AppendUtf8(out, kReplacement);
    } else if (IsSurrogate(cp) && cp <= 0xDBFF && i < text.size()) {
      // A high surrogate's form followed by a low one's (two names joined
      // as UTF-8) is the pair's character, as the system would see it.
      std::size_t next = i;
      bool next_valid = true;
      const char32_t low = DecodeWtf8(text, next, next_valid);
      if (next_valid && low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00));
        i = next;
      } else {
        AppendEscape(out, cp);
      }
    } else if (NeedsEscape(cp)) {
      AppendEscape(out, cp);
    } else {
      out.append(text, start, i - start);
    }
  }
  return out;
}

}  // namespace velkor::profile

namespace velkor::profile {

namespace {

std::string Doubled(const std::string& text, char c) {
  std::string out;
  for (char x : text) {
    out += x;
    if (x == c) out += x;
  }
  return out;
}

void ReplaceAll(std::string& text, const std::string& what) {
  const std::string marker = kRemovedSecret;
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + marker.size())) {
    text.replace(at, what.size(), marker);
  }
}

}  // namespace

std::string WithoutSecrets(std::string text, const std::vector<std::string>& secrets) {
  std::vector<std::string> forms;
  for (const auto& secret : secrets) {
    if (secret.empty()) continue;
    for (const std::string& form :
         {secret, Doubled(secret, '}'), Doubled(secret, '"'), Doubled(secret, '\'')})
      forms.push_back(form);
  }
  // The quoted forms are at least as long as the secret itself and hold it
  // only when nothing was doubled, so longest first removes each whole.
  std::stable_sort(forms.begin(), forms.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const auto& form : forms) ReplaceAll(text, form);
  return text;
}

}  // namespace velkor::profile
