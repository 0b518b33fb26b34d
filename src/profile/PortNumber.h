// A TCP or UDP port written as text, as the settings, the SQL Server Browser
// and the instance's registry write one.
#pragma once
#include <cstdint>
#include <string>

namespace velkor::profile {

// `text` as a port: 1 to 5 decimal digits and nothing else, 1 to 65535.
// False, and `port` untouched, for anything else (empty, a sign, spaces, 0,
// too large).
bool ReadPortNumber(const std::string& text, std::uint16_t& port);

}  // namespace velkor::profile
