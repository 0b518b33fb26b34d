// A failure of the database connection as the driver reported it: its
// diagnostic records (SQLSTATE, native error number, message) and the stage
// that failed, as far as those records tell it. The message text (what())
// stays the records' messages, one a line, as every AppError of the data
// layer carries.
#pragma once
#include <string>
#include <vector>

#include "platform/AppError.h"

namespace velkor::platform {

struct DbDiagnostic {
  std::string sqlstate;  // five characters, e.g. "42000"
  long native = 0;       // the server's or the driver's own error number
  std::string message;
};

// Which call failed.
enum class DbCall { Open, Statement };

// The stage that failed, as far as the driver tells it.
enum class DbStage {
  Unknown,          // nothing in the records says which
  NoDriver,         // the driver is not installed or cannot be loaded
  InstanceLookup,   // the instance name could not be resolved to a port
  ServerNotFound,   // no answer from the address or the instance: the driver cannot tell which
  Network,          // the host is not known, or it refused or dropped the connection
  LoginRefused,     // the server refused the login (user or password)
  DatabaseRefused,  // the database does not exist or the login may not open it
  TimedOut,         // the driver's own time-out ran out
  Cancelled,        // the statement was cancelled (we cancel only at our command time-out)
  StatementFailed,  // the server refused or failed the statement
};

// Reads the stage from the records of a failed call. The numbers are those
// seen from FreeTDS against our test server and those SQL Server and its
// native client document for the same cases.
DbStage StageOf(DbCall call, const std::vector<DbDiagnostic>& records);

// A few words for the stage ("login refused"), a label before what it
// concerns; "failed" for Unknown.
std::string StageWords(DbStage stage);

// The records on one line: "SQLSTATE 42000, native error 18456: <message>",
// joined with " / ".
std::string DescribeRecords(const std::vector<DbDiagnostic>& records);

class DbError : public AppError {
 public:
  DbError(DbCall call, std::vector<DbDiagnostic> records, const std::string& fallback);
  const std::vector<DbDiagnostic>& records() const { return records_; }
  DbStage stage() const { return stage_; }

 private:
  std::vector<DbDiagnostic> records_;
  DbStage stage_;
};

}  // namespace velkor::platform
