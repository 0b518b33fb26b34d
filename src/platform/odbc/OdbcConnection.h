// The database connection over ODBC with the driver "SQL Native Client".
// Only the wide (W) ODBC functions are used: Wine's odbc32 has no ANSI
// SQLDriverConnectA and aborts the process when it is called. The same source
// builds for Windows (odbc32) and natively against unixODBC.
//
// Threads: one thread at a time uses a connection and its handles (the
// environment, the connection and its statements), whichever thread that is;
// the owner hands it over whole. The one exception is Cancel, which another
// thread may call while a statement runs: it and the freeing of statement
// handles take a short lock, so that Cancel never reaches a freed handle.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/Database.h"

namespace velkor::platform::odbc {

// One ODBC environment for every connection a factory makes, made on first
// use from whichever thread opens first, freed when the last one goes. The
// driver manager allows an environment to serve several threads.
class OdbcEnvironment {
 public:
  OdbcEnvironment();
  ~OdbcEnvironment();
  OdbcEnvironment(const OdbcEnvironment&) = delete;
  OdbcEnvironment& operator=(const OdbcEnvironment&) = delete;
  // SQLHENV; raises AppError when it cannot be made.
  void* Handle();

 private:
  class Lock;
  std::unique_ptr<Lock> lock_;
  void* env_ = nullptr;
};

class OdbcConnection : public DbConnection {
 public:
  // With an environment of its own, or one shared with other connections.
  OdbcConnection();
  explicit OdbcConnection(std::shared_ptr<OdbcEnvironment> environment);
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
  // SQLCancel on every statement of this connection that is still running or
  // being read.
  void Cancel() override;

  struct Statement;  // a statement handle that Close can end under a listing
  class HandleLock;  // guards the statement handles against Cancel

 private:
  void* AllocStatement();  // SQLHSTMT with the command time-out set

  std::string text_;
  int connect_seconds_ = 15;
  int command_seconds_ = 30;
  std::shared_ptr<OdbcEnvironment> environment_;
  void* dbc_ = nullptr;  // SQLHDBC while open
  std::shared_ptr<HandleLock> lock_;
  std::vector<std::weak_ptr<Statement>> listings_;  // under lock_
};

class OdbcConnectionFactory : public DbConnectionFactory {
 public:
  std::unique_ptr<DbConnection> Create() override;

 private:
  std::shared_ptr<OdbcEnvironment> environment_ = std::make_shared<OdbcEnvironment>();
};

}  // namespace velkor::platform::odbc
