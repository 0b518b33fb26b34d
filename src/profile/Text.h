// Text helpers: the program keeps its texts as UTF-8 and converts to UTF-16 only
// at the system boundary.
//
// Names that come from the system (paths, registry names, arguments) are UTF-16
// that need not be valid: a lone surrogate is a legal part of a Windows file
// or key name. So the conversions use WTF-8, the generalisation of UTF-8 that
// writes a lone surrogate as its own three-byte form: every UTF-16 string goes
// to UTF-8 and back unchanged, and the system is asked about exactly the name
// it gave. Text that is shown goes through VisibleText first.
#pragma once
#include <string>
#include <vector>

namespace velkor::profile {

// WTF-8 to UTF-16: the three-byte form of a surrogate gives that unit back.
// Bytes that are not WTF-8 become U+FFFD; nothing is dropped silently.
std::u16string Utf8ToUtf16(const std::string& text);
// UTF-16 to WTF-8: a surrogate pair is one four-byte character, a lone
// surrogate its three-byte form. Utf8ToUtf16 undoes it exactly.
std::string Utf16ToUtf8(const std::u16string& text);
// The UTF-16 code units of `bytes` from byte `from` on, in the byte order
// given (as a file holds them); an odd last byte is left out.
std::u16string Utf16UnitsOf(const std::string& bytes, std::size_t from, bool big_endian);

// Whether `bytes` are valid UTF-8 in the strict sense (no surrogate forms, no
// overlong forms, nothing past U+10FFFF).
bool IsValidUtf8(const std::string& bytes);

// Lower case for letters A-Z and the upper-case Turkish and Latin-1 letters,
// as the window system lowers a file name; other characters stay as they are.
std::string LowerCaseText(const std::string& text);

// Removes leading and trailing spaces and control characters (code <= 32).
std::string TrimText(const std::string& text);

// The text as one line that shows what it holds: CR, LF and TAB become \r, \n
// and \t; the other C0 controls, DEL, the C1 controls, the line and paragraph
// separators (U+2028, U+2029), the bidirectional embedding, override and
// isolate controls and lone surrogates become \uXXXX; bytes that are not
// WTF-8 become U+FFFD. Everything else, backslashes included, stays as it is.
std::string VisibleText(const std::string& text);

// What stands in a text for a secret that was removed from it.
inline constexpr const char* kRemovedSecret = "***";

// `text` with every occurrence of each secret replaced by kRemovedSecret:
// the secret as it is and as the connection strings quote it (a '}', '"'
// or '\'' doubled). Longer secrets go first, so that a secret holding another
// is removed whole. Empty secrets are ignored.
std::string WithoutSecrets(std::string text, const std::vector<std::string>& secrets);

}  // namespace velkor::profile
