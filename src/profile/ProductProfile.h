// The fixed names of the product: registration keys, value names, files,
// the SQL Server instance and database. None of them is configurable.
#pragma once

namespace velkor::profile {

enum class RegRoot { LocalMachine, CurrentUser, ClassesRoot };

struct RegKeyName {
  RegRoot root;
  const char* path;
};

inline constexpr const char* kProductWord = "VELKOR";

inline constexpr RegKeyName kZuvKey{
    RegRoot::LocalMachine,
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache\\ZUV"};
inline constexpr RegKeyName kVelkorKey{
    RegRoot::LocalMachine,
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache\\VELKOR"};
inline constexpr RegKeyName kKavrisoKey{RegRoot::CurrentUser, "\\KAVRISOV2"};

// Server flag in the ZUV key: read as "SERVER", switched as "Server"/"SERVER".
inline constexpr const char* kServerValueRead = "SERVER";
inline constexpr const char* kServerValueSwitchRead = "Server";
inline constexpr const char* kServerValueWrite = "SERVER";
inline constexpr const char* kServerValueCreate = "Server";
inline constexpr const char* kServerFlagOn = "1";
inline constexpr const char* kServerFlagOff = "0";

// Installation folder in the VELKOR key: read as "Path", written as "PATH".
inline constexpr const char* kPathValueRead = "Path";
inline constexpr const char* kPathValueWrite = "PATH";

inline constexpr const char* kInstanceName = "VELKOR2010";
inline constexpr const char* kDatabaseName = "VELKOR";
inline constexpr const char* kSystemDatabase = "master";
inline constexpr const char* kAdminLogin = "sa";
inline constexpr const char* kOleDbProvider = "SQLNCLI.1";
// The instance's service and the SQL Server Browser's, by their key names,
// and where SQL Server keeps its instances, under HKEY_LOCAL_MACHINE.
inline constexpr const char* kInstanceService = "MSSQL$VELKOR2010";
inline constexpr const char* kBrowserService = "SQLBrowser";
inline constexpr const char* kSqlServerKey = "SOFTWARE\\Microsoft\\Microsoft SQL Server";

inline constexpr const char* kExeFile = "VELKOR.EXE";
inline constexpr const char* kDataFileRel = "\\Data\\VELKOR_Data.mdf";
inline constexpr const char* kLogFileRel = "\\Data\\VELKOR_Log.ldf";

inline constexpr const char* kConnectionIni = "ACILIS.INI";
inline constexpr const char* kConnectionSection = "BAGLANTI_STRINGI";
inline constexpr const char* kConnectionServerKey = "SERVER";

}  // namespace velkor::profile
