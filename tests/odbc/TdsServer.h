// The TDS test server for integration tests: a private ODBC set-up naming the
// FreeTDS driver "SQL Native Client", and one server process per test on a
// loopback address of its own, stopped by its PID.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace velkor::itest {

// Writes odbcinst.ini and freetds.conf into a private folder and points
// unixODBC and FreeTDS at them (ODBCSYSINI, ODBCINI, FREETDSCONF, TDSVER=7.2).
// Call before the first ODBC call of the process.
void UsePrivateOdbcSetup();

// A loopback address of its own for a test server, or for one where nothing
// answers: at random in 127.64.0.0 - 127.254.255.254, away from the 127.0.0.x
// that other software and fixed test addresses use, and one whose UDP port
// 1434 (the Browser's, which the server answers) and TCP 1433 are free now,
// tried by binding them (tests/lib/services.sh's loopback_address does the
// same for the shell). Another suite on the same machine never meets it.
std::string FreeLoopbackAddress();

class TdsServer {
 public:
  // secrets: NAME=VALUE entries of the server's environment; its config names
  // passwords by variable (password_env NAME), so none is written to a file.
  TdsServer(const std::string& config, const std::vector<std::string>& secrets);
  ~TdsServer();
  TdsServer(const TdsServer&) = delete;
  TdsServer& operator=(const TdsServer&) = delete;

  const std::string& address() const { return address_; }
  // The data source the product writes: address and instance.
  std::string DataSource() const { return address_ + "\\VELKOR2010"; }
  // The server reads its config afresh at each connection and batch.
  void Configure(const std::string& config);
  // What the server received, events named `event` only ("login", "batch", ...).
  std::vector<std::map<std::string, std::string>> Events(const std::string& event) const;
  std::string RecordText() const;

 private:
  std::string dir_;
  std::string address_;
  pid_t pid_ = -1;
};

}  // namespace velkor::itest
