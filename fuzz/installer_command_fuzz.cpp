// Any wizard folder and sa password in the installer's command line: either
// refused, or the line still splits into exactly the ten expected parts with
// the folder and the password inside their quotes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/AppError.h"
#include "profile/Messages.h"
#include "setup/InstallerCommand.h"

namespace {

// Splits at spaces outside double quotes; quotes group and are removed.
std::vector<std::string> Parts(const std::string& line) {
  std::vector<std::string> parts;
  std::string current;
  bool quoted = false;
  bool any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) parts.push_back(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) parts.push_back(current);
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto cut = input.find('\x01');
  const std::string folder = cut == std::string::npos ? "C:\\Kurulum\\" : input.substr(0, cut);
  const std::string password = cut == std::string::npos ? input : input.substr(cut + 1);
  std::string line;
  try {
    line = velkor::setup::InstallerCommandLine(folder, password);
  } catch (const velkor::platform::AppError& error) {
    // Refused only for a double quote, and never naming the password.
    if (folder.find('"') == std::string::npos && password.find('"') == std::string::npos)
      __builtin_trap();
    using velkor::profile::Msg;
    using velkor::profile::Say;
    const std::string message = error.what();
    if (message != Say(Msg::SaPasswordHoldsQuote) && message != Say(Msg::WizardFolderHoldsQuote))
      __builtin_trap();
    return 0;
  }
  if (line.empty() || line.back() != ' ') __builtin_trap();
  const std::vector<std::string> expected = {folder + "SQLServer\\SQLEXPR.EXE",
                                             "/qb",
                                             "ADDLOCAL=ALL",
                                             "instancename=VELKOR2010",
                                             "SQLAUTOSTART=1",
                                             "DISABLENETWORKPROTOCOLS=2",
                                             "SQLBROWSERAUTOSTART=1",
                                             "SECURITYMODE=SQL",
                                             "SAPWD=" + password,
                                             "SQLACCOUNT=NT AUTHORITY\\SYSTEM"};
  if (Parts(line) != expected) __builtin_trap();
  return 0;
}
