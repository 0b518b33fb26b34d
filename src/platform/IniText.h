// Reading an INI file's text ourselves, by the rules of the system's private
// profile reader (GetPrivateProfileString), for the settings file: the system
// reader takes a file without a BOM in the ANSI code page, so a UTF-8 file
// (what most editors write today) would lose its non-ASCII letters.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace velkor::platform {

// The text of an INI file: UTF-16 (little or big endian) after a UTF-16 BOM;
// UTF-8 after a UTF-8 BOM, or without one when the bytes are valid UTF-8;
// otherwise the ANSI code page, through `from_ansi` (bytes to UTF-8).
std::u16string DecodeIniBytes(const std::string& bytes,
                              const std::function<std::string(const std::string&)>& from_ansi);

// The entry `key` of `section`, by the private-profile rules (pinned against
// the system's reader in tests/win/files_test.cpp): lines end at LF; ASCII
// white space around a line, a name and a value does not count; "[name]"
// runs to the line's last "]"; names match without regard to the case of
// ASCII letters; only the first section of that name, and in it the first
// line naming the key, is read (a line without "=" has no value); one pair
// of enclosing quotes (" or ') is dropped; at most 2047 UTF-16 units; a value
// ends at a NUL. nullopt when there is no such entry or it has no value.
std::optional<std::string> IniValue(const std::u16string& text, const std::string& section,
                                    const std::string& key);

}  // namespace velkor::platform
