#include "setup/InstallerCommand.h"

#include "platform/AppError.h"
#include "profile/Messages.h"
#include "profile/ProductProfile.h"

namespace velkor::setup {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::string InstallerCommandLine(const std::string& exeDir, const std::string& saPassword) {
  // The message names what is wrong, never the password itself.
  if (saPassword.find('"') != std::string::npos)
    throw platform::AppError(profile::Say(profile::Msg::SaPasswordHoldsQuote));
  if (exeDir.find('"') != std::string::npos)
    throw platform::AppError(profile::Say(profile::Msg::WizardFolderHoldsQuote));

  const std::string parts[] = {
      Quoted(exeDir + kInstallerRel),
      "/qb",
      "ADDLOCAL=ALL",
      std::string("instancename=") + profile::kInstanceName,
      "SQLAUTOSTART=1",
      "DISABLENETWORKPROTOCOLS=2",
      "SQLBROWSERAUTOSTART=1",
      "SECURITYMODE=SQL",
      "SAPWD=" + Quoted(saPassword),
      "SQLACCOUNT=" + Quoted("NT AUTHORITY\\SYSTEM"),
  };
  std::string line;
  for (const auto& part : parts) line += part + " ";
  return line;
}

}  // namespace velkor::setup
