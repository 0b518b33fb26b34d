// The database connection over ODBC with the driver "SQL Native Client".
// Only the wide (W) ODBC functions are used: Wine's odbc32 has no ANSI
// SQLDriverConnectA and aborts the process when it is called. The same source
// builds for Windows (odbc32) and natively against unixODBC.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/Database.h"

namespace velkor::platform::odbc {

class OdbcConnection : public DbConnection {
 public:
  OdbcConnection();
  ~OdbcConnection() override;
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  // Takes the product's connection string; it is turned into the ODBC form
  // (every value braced) only when the connection opens. Refused while open.
  void SetConnectionString(const std::string& text) override;
  std::string ConnectionString() const override { return text_; }
  void SetTimeouts(int connect_seconds, int command_seconds) override;
  // Does nothing when already open; never prompts for a login.
  void Open() override;
  // Ends every listing still held and frees the connection; nothing when closed.
  void Close() override;
  bool IsOpen() const override { return dbc_ != nullptr; }
  std::unique_ptr<RowSet> Query(const std::string& sql) override;
  // Runs a statement without rows, reading every result so that an error in
  // a later one is not lost.
  void Execute(const std::string& sql) override;

  struct Statement;  // a statement handle that Close can end under a listing

 private:
  void* AllocStatement();  // SQLHSTMT with the command time-out set
  void FreeEnvironment();

  std::string text_;
  int connect_seconds_ = 15;
  int command_seconds_ = 30;
  void* env_ = nullptr;  // SQLHENV
  void* dbc_ = nullptr;  // SQLHDBC while open
  std::vector<std::weak_ptr<Statement>> listings_;
};

class OdbcConnectionFactory : public DbConnectionFactory {
 public:
  std::unique_ptr<DbConnection> Create() override;
};

}  // namespace velkor::platform::odbc
