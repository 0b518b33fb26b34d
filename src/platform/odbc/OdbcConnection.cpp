#include "platform/odbc/OdbcConnection.h"

#ifdef _WIN32
#include <windows.h>  // sql.h needs the Windows types first
#endif
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <atomic>

#include "platform/AppError.h"
#include "platform/ConnectionString.h"
#include "platform/DbError.h"
#include "profile/Messages.h"
#include "profile/Text.h"

namespace velkor::platform::odbc {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters are UTF-16");

// Held only around a few instructions or one SQLCancel, so it spins.
class OdbcConnection::HandleLock {
 public:
  void lock() {
    while (flag_.test_and_set(std::memory_order_acquire)) {
    }
  }
  void unlock() { flag_.clear(std::memory_order_release); }

 private:
  std::atomic_flag flag_ = ATOMIC_FLAG_INIT;
};

struct OdbcConnection::Statement {
  explicit Statement(std::shared_ptr<HandleLock> guard) : lock(std::move(guard)) {}
  std::shared_ptr<HandleLock> lock;
  SQLHSTMT handle = SQL_NULL_HSTMT;  // changed under `lock`
  void Free() {
    lock->lock();
    const SQLHSTMT freed = handle;
    handle = SQL_NULL_HSTMT;
    lock->unlock();
    if (freed != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, freed);
  }
  ~Statement() { Free(); }
};

namespace {

std::basic_string<SQLWCHAR> ToSql(const std::string& utf8) {
  const std::u16string units = profile::Utf8ToUtf16(utf8);
  return std::basic_string<SQLWCHAR>(units.begin(), units.end());
}

std::string FromSql(const SQLWCHAR* text, std::size_t length) {
  return profile::Utf16ToUtf8(std::u16string(text, text + length));
}

// The driver's own diagnostic records. Only driver text goes in here, never
// the connection string; what the server echoes of a login (its name, which
// may be the password itself) is taken out with `secret`.
std::vector<DbDiagnostic> Records(SQLSMALLINT type, SQLHANDLE handle, const std::string& secret) {
  std::vector<DbDiagnostic> records;
  if (handle == SQL_NULL_HANDLE) return records;
  for (SQLSMALLINT record = 1; record <= 20; ++record) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    std::basic_string<SQLWCHAR> message(1024, 0);
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, &message[0],
                                  static_cast<SQLSMALLINT>(message.size()), &length);
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
      message.assign(static_cast<std::size_t>(length) + 1, 0);
      rc = SQLGetDiagRecW(type, handle, record, state, &native, &message[0],
                          static_cast<SQLSMALLINT>(message.size()), &length);
    }
    if (!SQL_SUCCEEDED(rc)) break;
    const auto used = std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)),
                                            message.size() - 1);
    std::size_t state_length = 0;
    while (state_length < 5 && state[state_length]) ++state_length;
    records.push_back({FromSql(state, state_length), static_cast<long>(native),
                       profile::WithoutSecrets(FromSql(message.data(), used), {secret})});
  }
  return records;
}

// The records' messages, one a line.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle, profile::Msg fallback) {
  return DbError(DbCall::Statement, Records(type, handle, ""), profile::Say(fallback)).what();
}

[[noreturn]] void Fail(SQLSMALLINT type, SQLHANDLE handle, profile::Msg fallback,
                       const std::string& secret = "") {
  throw DbError(DbCall::Statement, Records(type, handle, secret), profile::Say(fallback));
}

// The password of a connection string in the product's form.
std::string PasswordOf(const std::string& text) {
  std::string password;
  for (const auto& [keyword, value] : ParseConnectionString(text))
    if (profile::LowerCaseText(keyword) == "password" || profile::LowerCaseText(keyword) == "pwd")
      password = value;
  return password;
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && profile::LowerCaseText(a) == profile::LowerCaseText(b);
}

// The value of one column of the current row, read piece by piece so that
// values longer than the buffer arrive whole.
std::string ReadColumn(SQLHSTMT stmt, SQLUSMALLINT column) {
  std::u16string value;
  SQLWCHAR buffer[64];
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(stmt, column, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) Fail(SQL_HANDLE_STMT, stmt, profile::Msg::OdbcColumnUnreadable);
    if (indicator == SQL_NULL_DATA) return "";
    const std::size_t room = sizeof buffer / sizeof buffer[0] - 1;  // one for the terminator
    std::size_t got = room;
    if (indicator != SQL_NO_TOTAL && static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR) < room)
      got = static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR);
    value.append(buffer, buffer + got);
    if (rc == SQL_SUCCESS) break;  // SQL_SUCCESS_WITH_INFO: truncated, more to come
  }
  return profile::Utf16ToUtf8(value);
}

class OdbcRowSet : public RowSet {
 public:
  OdbcRowSet(std::shared_ptr<OdbcConnection::Statement> statement,
             std::vector<std::string> columns)
      : statement_(std::move(statement)), columns_(std::move(columns)) {}

  bool Next() override {
    values_.clear();
    if (columns_.empty()) return false;  // no rows, or all read
    if (statement_->handle == SQL_NULL_HSTMT)
      throw AppError("Operation is not allowed when the object is closed.");
    const SQLRETURN rc = SQLFetch(statement_->handle);
    if (rc == SQL_NO_DATA) {
      statement_->Free();  // the cursor is done; the connection is free for others
      columns_.clear();
      return false;
    }
    if (!SQL_SUCCEEDED(rc)) Fail(SQL_HANDLE_STMT, statement_->handle, profile::Msg::OdbcRowUnreadable);
    // Every column in order: drivers need not allow going back to an earlier one.
    for (std::size_t i = 0; i < columns_.size(); ++i)
      values_.push_back(ReadColumn(statement_->handle, static_cast<SQLUSMALLINT>(i + 1)));
    return true;
  }

  std::string Field(const std::string& column) override {
    if (values_.empty()) throw AppError("Either BOF or EOF is True, or the current record has been deleted.");
    for (std::size_t i = 0; i < columns_.size(); ++i)
      if (SameName(columns_[i], column)) return values_[i];
    throw AppError("Field '" + column + "' not found");
  }

 private:
  std::shared_ptr<OdbcConnection::Statement> statement_;
  std::vector<std::string> columns_;
  std::vector<std::string> values_;
};

std::vector<std::string> ColumnNames(SQLHSTMT stmt, SQLSMALLINT count) {
  std::vector<std::string> names;
  for (SQLSMALLINT i = 1; i <= count; ++i) {
    SQLWCHAR name[256] = {};
    SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    const SQLRETURN rc = SQLDescribeColW(stmt, static_cast<SQLUSMALLINT>(i), name,
                                         static_cast<SQLSMALLINT>(sizeof name / sizeof name[0]),
                                         &length, &type, &size, &digits, &nullable);
    if (!SQL_SUCCEEDED(rc)) Fail(SQL_HANDLE_STMT, stmt, profile::Msg::OdbcColumnsUndescribed);
    const auto used = std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)),
                                            sizeof name / sizeof name[0] - 1);
    names.push_back(FromSql(name, used));
  }
  return names;
}

const char kClosed[] = "Operation is not allowed when the object is closed.";

}  // namespace

class OdbcEnvironment::Lock : public OdbcConnection::HandleLock {};

OdbcEnvironment::OdbcEnvironment() : lock_(std::make_unique<Lock>()) {}

OdbcEnvironment::~OdbcEnvironment() {
  if (env_) SQLFreeHandle(SQL_HANDLE_ENV, static_cast<SQLHENV>(env_));
}

void* OdbcEnvironment::Handle() {
  // The first opens of a run may come from several threads at once.
  struct Hold {
    Lock& lock;
    explicit Hold(Lock& l) : lock(l) { lock.lock(); }
    ~Hold() { lock.unlock(); }
  } hold(*lock_);
  if (env_) return env_;
  SQLHENV env = SQL_NULL_HENV;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
    throw AppError(profile::Say(profile::Msg::OdbcEnvironmentNotCreated));
  if (!SQL_SUCCEEDED(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION,
                                   reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
    const std::string message =
        Diagnostics(SQL_HANDLE_ENV, env, profile::Msg::OdbcEnvironmentNotSetUp);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    throw AppError(message);
  }
  env_ = env;
  return env_;
}

OdbcConnection::OdbcConnection() : OdbcConnection(std::make_shared<OdbcEnvironment>()) {}

OdbcConnection::OdbcConnection(std::shared_ptr<OdbcEnvironment> environment)
    : environment_(std::move(environment)), lock_(std::make_shared<HandleLock>()) {}

OdbcConnection::~OdbcConnection() {
  try {
    Close();
  } catch (const AppError&) {
    // Nothing can report it any more; the handles are freed all the same.
  }
}

void OdbcConnection::SetConnectionString(const std::string& text) {
  if (IsOpen()) throw AppError("Operation is not allowed when the object is open.");
  text_ = text;
}

void OdbcConnection::SetTimeouts(int connect_seconds, int command_seconds) {
  connect_seconds_ = connect_seconds;
  command_seconds_ = command_seconds;
}

void OdbcConnection::Open() {
  if (IsOpen()) return;
  const auto env = static_cast<SQLHENV>(environment_->Handle());
  SQLHDBC dbc = SQL_NULL_HDBC;
  const std::string password = PasswordOf(text_);
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)))
    throw DbError(DbCall::Open, Records(SQL_HANDLE_ENV, env, password),
                  profile::Say(profile::Msg::OdbcConnectionNotCreated));
  const auto fail = [&](profile::Msg fallback) {
    DbError error(DbCall::Open, Records(SQL_HANDLE_DBC, dbc, password), profile::Say(fallback));
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    throw error;
  };
  if (!SQL_SUCCEEDED(SQLSetConnectAttrW(
          dbc, SQL_ATTR_LOGIN_TIMEOUT,
          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(std::max(connect_seconds_, 0))),
          SQL_IS_UINTEGER)))
    fail(profile::Msg::OdbcConnectTimeoutNotSet);
  std::basic_string<SQLWCHAR> odbc = ToSql(OdbcConnectionString(ParseConnectionString(text_)));
  const SQLRETURN rc =
      SQLDriverConnectW(dbc, nullptr, &odbc[0], SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) fail(profile::Msg::OdbcConnectionNotOpened);
  dbc_ = dbc;
}

void OdbcConnection::Close() {
  if (!IsOpen()) return;
  // A listing still held would keep its statement on a freed connection.
  lock_->lock();
  std::vector<std::weak_ptr<Statement>> listings;
  listings.swap(listings_);
  lock_->unlock();
  for (auto& weak : listings)
    if (auto statement = weak.lock()) statement->Free();
  const auto dbc = static_cast<SQLHDBC>(dbc_);
  dbc_ = nullptr;
  std::string error;
  if (!SQL_SUCCEEDED(SQLDisconnect(dbc)))
    error = Diagnostics(SQL_HANDLE_DBC, dbc, profile::Msg::OdbcConnectionNotClosed);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  if (!error.empty()) throw AppError(error);
}

void* OdbcConnection::AllocStatement() {
  if (!IsOpen()) throw AppError(kClosed);
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(dbc_), &stmt)))
    Fail(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc_), profile::Msg::OdbcStatementNotCreated);
  if (!SQL_SUCCEEDED(SQLSetStmtAttrW(
          stmt, SQL_ATTR_QUERY_TIMEOUT,
          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(std::max(command_seconds_, 0))),
          SQL_IS_UINTEGER))) {
    const std::string message =
        Diagnostics(SQL_HANDLE_STMT, stmt, profile::Msg::OdbcCommandTimeoutNotSet);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    throw AppError(message);
  }
  return stmt;
}

std::unique_ptr<RowSet> OdbcConnection::Query(const std::string& sql) {
  auto statement = std::make_shared<Statement>(lock_);
  statement->handle = static_cast<SQLHSTMT>(AllocStatement());
  SQLHSTMT stmt = statement->handle;
  // Known before it runs, so that Cancel reaches it while the server is slow.
  lock_->lock();
  listings_.erase(std::remove_if(listings_.begin(), listings_.end(),
                                 [](const std::weak_ptr<Statement>& w) { return w.expired(); }),
                  listings_.end());
  listings_.push_back(statement);
  lock_->unlock();
  std::basic_string<SQLWCHAR> text = ToSql(sql);
  SQLRETURN rc = SQLExecDirectW(stmt, &text[0], SQL_NTS);
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
    Fail(SQL_HANDLE_STMT, stmt, profile::Msg::OdbcQueryNotRun, PasswordOf(text_));
  // The rows are those of the first result that has columns; counts of
  // statements before it are passed over.
  SQLSMALLINT columns = 0;
  while (rc != SQL_NO_DATA) {
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt, &columns)))
      Fail(SQL_HANDLE_STMT, stmt, profile::Msg::OdbcQueryResultUnreadable);
    if (columns > 0) break;
    rc = SQLMoreResults(stmt);
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) Fail(SQL_HANDLE_STMT, stmt, profile::Msg::OdbcQueryResultUnreadable);
  }
  return std::make_unique<OdbcRowSet>(statement, ColumnNames(stmt, columns));
}

void OdbcConnection::Execute(const std::string& sql) {
  Statement statement(lock_);
  statement.handle = static_cast<SQLHSTMT>(AllocStatement());
  std::basic_string<SQLWCHAR> text = ToSql(sql);
  SQLRETURN rc = SQLExecDirectW(statement.handle, &text[0], SQL_NTS);
  while (rc != SQL_NO_DATA) {
    if (!SQL_SUCCEEDED(rc))
      Fail(SQL_HANDLE_STMT, statement.handle, profile::Msg::OdbcStatementFailed, PasswordOf(text_));
    rc = SQLMoreResults(statement.handle);
  }
}

void OdbcConnection::Cancel() {
  // Held here, so that no statement is freed under the lock by this thread
  // dropping the last reference to it.
  std::vector<std::shared_ptr<Statement>> running;
  lock_->lock();
  for (auto& weak : listings_)
    if (auto statement = weak.lock()) running.push_back(std::move(statement));
  lock_->unlock();
  for (const auto& statement : running) {
    lock_->lock();
    if (statement->handle != SQL_NULL_HSTMT) SQLCancel(statement->handle);
    lock_->unlock();
  }
}

std::unique_ptr<DbConnection> OdbcConnectionFactory::Create() {
  return std::make_unique<OdbcConnection>(environment_);
}

}  // namespace velkor::platform::odbc
