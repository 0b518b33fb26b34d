// The system's own text for an error number, as reasons quote it.
#pragma once
#include <string>

namespace velkor::platform::win32 {

// "Access is denied. (error 5)": the system's message in its language, one
// line, with the number; "error N" alone when the system has no text for it.
std::string SystemErrorText(unsigned long code);

}  // namespace velkor::platform::win32
