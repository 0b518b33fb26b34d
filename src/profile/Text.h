// Text helpers: the program keeps its texts as UTF-8 and converts to UTF-16 only
// at the system boundary.
#pragma once
#include <string>

namespace velkor::profile {

// Invalid sequences become U+FFFD; nothing is dropped silently.
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);

// Lower case for letters A-Z and the upper-case Turkish and Latin-1 letters,
// as the window system lowers a file name; other characters stay as they are.
std::string LowerCaseText(const std::string& text);

// Removes leading and trailing spaces and control characters (code <= 32).
std::string TrimText(const std::string& text);

}  // namespace velkor::profile
