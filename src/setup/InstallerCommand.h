// The unattended-setup command line of SQL Server 2005 Express for the
// product's instance.
#pragma once
#include <string>

namespace velkor::setup {

// The setup program shipped beside the wizard, relative to its folder.
inline constexpr const char* kInstallerRel = "SQLServer\\SQLEXPR.EXE";

// "\"<exeDir>SQLServer\SQLEXPR.EXE\" /qb ADDLOCAL=ALL instancename=VELKOR2010
// SQLAUTOSTART=1 DISABLENETWORKPROTOCOLS=2 SQLBROWSERAUTOSTART=1
// SECURITYMODE=SQL SAPWD=\"<saPassword>\" SQLACCOUNT=\"NT AUTHORITY\SYSTEM\" "
// (one line, one space after the last part). Raises AppError when the folder
// or the password holds a double quote, which would end the quoted text early
// and let the rest be read as further switches.
std::string InstallerCommandLine(const std::string& exeDir, const std::string& saPassword);

}  // namespace velkor::setup
