// Summary logs as SQL Server 2005 Express's setup writes them (Setup
// Bootstrap\LOG\Summary.txt, and a service pack's LOG\Hotfix\Summary.txt), in
// the layouts seen on failed setups; and their bytes in the encodings a
// machine may hold them in.
#pragma once
#include <string>

namespace velkor::samples {

// The setup's header, then one block a product: the support files installed,
// the native client failed with 1706 (an older one in the way).
inline const std::string kNativeClientFailed =
    "Microsoft SQL Server 2005 9.00.3042.00\r\n"
    "==============================\r\n"
    "OS Version      : Microsoft Windows XP Professional Service Pack 3 (Build 2600)\r\n"
    "Time            : Tue Mar 12 10:21:40 2024\r\n"
    "\r\n"
    "\r\n"
    "Machine         : MAGAZA-PC\r\n"
    "Product         : Microsoft SQL Server Setup Support Files (English)\r\n"
    "Product Version : 9.00.3042.00\r\n"
    "Install         : Successful\r\n"
    "Log File        : C:\\Program Files\\Microsoft SQL Server\\90\\Setup Bootstrap\\LOG\\Files\\SQLSetup0003_MAGAZA-PC_SQLSupport_1.log\r\n"
    "--------------------------------------------------------------------------------\r\n"
    "Machine         : MAGAZA-PC\r\n"
    "Product         : Microsoft SQL Server Native Client\r\n"
    "Product Version : 9.00.3042.00\r\n"
    "Install         : Failed\r\n"
    "Log File        : C:\\Program Files\\Microsoft SQL Server\\90\\Setup Bootstrap\\LOG\\Files\\SQLSetup0003_MAGAZA-PC_SQLNCLI_1.log\r\n"
    "Last Action     : InstallFinalize\r\n"
    "Error String    : An installation package for the product Microsoft SQL Native Client cannot be found. Try the installation again using a valid copy of the installation package 'sqlncli.msi'.\r\n"
    "Error Number    : 1706\r\n"
    "--------------------------------------------------------------------------------\r\n"
    "Machine         : MAGAZA-PC\r\n"
    "Product         : SQL Server Database Services\r\n"
    "Product Version : 9.00.3042.00\r\n"
    "Install         : Failed\r\n"
    "Log File        : C:\\Program Files\\Microsoft SQL Server\\90\\Setup Bootstrap\\LOG\\Files\\SQLSetup0003_MAGAZA-PC_SQL.log\r\n"
    "Error Number    : 1603\r\n"
    "--------------------------------------------------------------------------------\r\n";

// The database engine's service did not start (29503).
inline const std::string kServiceDidNotStart =
    "Machine         : MAGAZA-PC\r\n"
    "Product         : Microsoft SQL Server Setup Support Files (English)\r\n"
    "Product Version : 9.00.4035.00\r\n"
    "Install         : Successful\r\n"
    "Log File        : C:\\Program Files\\Microsoft SQL Server\\90\\Setup Bootstrap\\LOG\\Files\\SQLSetup0001_MAGAZA-PC_SQLSupport_1.log\r\n"
    "--------------------------------------------------------------------------------\r\n"
    "Machine         : MAGAZA-PC\r\n"
    "Product         : SQL Server Database Services\r\n"
    "Product Version : 9.00.4035.00\r\n"
    "Install         : Failed\r\n"
    "Log File        : C:\\Program Files\\Microsoft SQL Server\\90\\Setup Bootstrap\\LOG\\Files\\SQLSetup0001_MAGAZA-PC_SQL.log\r\n"
    "Last Action     : InstallFinalize\r\n"
    "Error String    : The SQL Server service failed to start. For more information, see the SQL Server Books Online topics, \"How to: View SQL Server 2005 Setup Log Files\" and \"Starting SQL Server Manually.\"\r\n"
    "Error Number    : 29503\r\n"
    "--------------------------------------------------------------------------------\r\n";

// A failed block with only its error number.
inline const std::string kOnlyErrorNumber =
    "Machine         : MAGAZA-PC\r\n"
    "Product         : Microsoft SQL Server 2005 Express Edition\r\n"
    "Error Number    : 1603\r\n"
    "--------------------------------------------------------------------------------\r\n";

// Every product installed, "Installation" written where others write "Install".
inline const std::string kAllSuccessful =
    "Machine         : SUNUCU\r\n"
    "Product         : Microsoft SQL Server Setup Support Files (English)\r\n"
    "Product Version : 9.00.5000.00\r\n"
    "Installation    : Successful\r\n"
    "Log File        : C:\\Program Files\\Microsoft SQL Server\\90\\Setup Bootstrap\\LOG\\Files\\SQLSetup0002_SUNUCU_SQLSupport_1.log\r\n"
    "--------------------------------------------------------------------------------\r\n"
    "Machine         : SUNUCU\r\n"
    "Product         : SQL Server Database Services\r\n"
    "Product Version : 9.00.5000.00\r\n"
    "Installation    : Successful\r\n"
    "Log File        : C:\\Program Files\\Microsoft SQL Server\\90\\Setup Bootstrap\\LOG\\Files\\SQLSetup0002_SUNUCU_SQL.log\r\n"
    "--------------------------------------------------------------------------------\r\n";

// The short "Error :" form before a block, with no line of dashes between.
inline const std::string kShortErrorForm =
    "Machine         : MAGAZA-PC\r\n"
    "Product         : Microsoft SQL Server 2005\r\n"
    "Error           : SQL Server Setup failed to obtain system account information for the ASPNET account.\r\n"
    "Machine         : MAGAZA-PC\r\n"
    "Product         : Microsoft SQL Server Setup Support Files (English)\r\n"
    "Product Version : 9.00.3042.00\r\n"
    "Install         : Successful\r\n"
    "--------------------------------------------------------------------------------\r\n";

// A service pack's layout: MSXML 6 failed (on XP SP3), the engine updated.
inline const std::string kServicePack =
    "**********************************************************************************\r\n"
    "Prerequisites Check & Status\r\n"
    "SQLSupport: Passed\r\n"
    "\r\n"
    "**********************************************************************************\r\n"
    "Product Installation Status\r\n"
    "Product                   : MSXML 6.0 Parser\r\n"
    "Product Version (Previous): 1200\r\n"
    "Product Version (Final)   :\r\n"
    "Status                    : Failure\r\n"
    "Log File                  : C:\\Program Files\\Microsoft SQL Server\\90\\Setup Bootstrap\\LOG\\Hotfix\\Redist9_Hotfix_KB921896_msxml6.msi.log\r\n"
    "Error Number              : 1622\r\n"
    "Error Description         : Unable to install Windows Installer MSI file\r\n"
    "----------------------------------------------------------------------------------\r\n"
    "Product                   : SQL Server Database Services 2005 (VELKOR2010)\r\n"
    "Product Version (Previous): 1399\r\n"
    "Product Version (Final)   : 3042\r\n"
    "Status                    : Success\r\n"
    "Log File                  : C:\\Program Files\\Microsoft SQL Server\\90\\Setup Bootstrap\\LOG\\Hotfix\\SQL9_Hotfix_KB921896_sqlrun_sql.msp.log\r\n"
    "Error Number              : 0\r\n"
    "Error Description         :\r\n"
    "----------------------------------------------------------------------------------\r\n"
    "\r\n"
    "**********************************************************************************\r\n"
    "Summary\r\n"
    "     One or more products failed to install, see above for details\r\n"
    "     Exit Code Returned: 1622\r\n";

// The sa password refused by the Windows policy (the text the setup quotes).
inline const std::string kWeakPassword =
    "Machine         : MAGAZA-PC\r\n"
    "Product         : SQL Server Database Services\r\n"
    "Product Version : 9.00.3042.00\r\n"
    "Install         : Failed\r\n"
    "Log File        : C:\\Program Files\\Microsoft SQL Server\\90\\Setup Bootstrap\\LOG\\Files\\SQLSetup0004_MAGAZA-PC_SQL.log\r\n"
    "Last Action     : InstallFinalize\r\n"
    "Error String    : SQL Server Setup has encountered the following error: [Microsoft][SQL Native Client][SQL Server]Password validation failed. The password does not meet Windows policy requirements because it is too short..\r\n"
    "Error Number    : 1603\r\n"
    "--------------------------------------------------------------------------------\r\n";

// UTF-16LE, as Windows writes text with a byte-order mark or without.
inline std::string Utf16Le(const std::string& ascii, bool mark) {
  std::string bytes = mark ? std::string("\xFF\xFE", 2) : std::string();
  for (char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

}  // namespace velkor::samples
