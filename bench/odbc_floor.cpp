// The floor of a connected run under the same Wine: four ODBC logins to the
// test server, one after the other, by the smallest program that makes them.
//   odbc_floor ADDRESS   (the sa password in BENCH_SA_PASSWORD)
// Exit code 0 when all four logged in.
#include <windows.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const char* password = std::getenv("BENCH_SA_PASSWORD");
  std::wstring pwd;
  for (const char* p = password ? password : ""; *p; ++p) pwd += static_cast<wchar_t>(*p);
  const std::wstring databases[] = {L"master", L"VELKOR", L"VELKOR", L"master"};
  SQLHENV env = SQL_NULL_HENV;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  int failed = 0;
  for (const auto& database : databases) {
    std::wstring text = L"DRIVER={SQL Native Client};SERVER={" + std::wstring(argv[1]) +
                        L"\\VELKOR2010};UID={sa};PWD={" + pwd + L"};DATABASE={" + database + L"};";
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, &text[0], SQL_NTS, nullptr, 0, nullptr,
                                           SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(rc)) SQLDisconnect(dbc);
    else ++failed;
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  }
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return failed == 0 ? 0 : 1;
}
