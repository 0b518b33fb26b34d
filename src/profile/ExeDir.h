#pragma once
#include <string>

namespace velkor::profile {

// The folder part of a full module path, keeping the final backslash:
// "C:\Setup\Wizard.exe" -> "C:\Setup\". A path without a backslash gives "".
std::string ExeDirOf(const std::string& modulePath);

// The application title: the file name without its folder, cut at its first
// dot, every letter after the first in lower case ("SIHIRBAZ.EXE" -> "Sihirbaz").
std::string ApplicationTitleOf(const std::string& modulePath);

}  // namespace velkor::profile
