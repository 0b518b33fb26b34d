// A database connection with what the wizard needs: open with a connection
// string of the product's form, close, is-open, a listing walked by column name
// and a statement without rows. Every failure raises AppError with the data
// access layer's text.
#pragma once
#include <memory>
#include <string>

namespace velkor::platform {

class RowSet {
 public:
  virtual ~RowSet() = default;
  // Moves to the next row; false at the end. The first call moves to the first row.
  virtual bool Next() = 0;
  // The current row's value of the named column as text (NULL gives "").
  virtual std::string Field(const std::string& column) = 0;
};

class DbConnection {
 public:
  virtual ~DbConnection() = default;
  // Product form: "Provider=SQLNCLI.1;Password=...;User ID=...;..."
  virtual void SetConnectionString(const std::string& text) = 0;
  virtual std::string ConnectionString() const = 0;
  virtual void SetTimeouts(int connect_seconds, int command_seconds) = 0;
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual std::unique_ptr<RowSet> Query(const std::string& sql) = 0;
  virtual void Execute(const std::string& sql) = 0;
  // Asks the driver to end the statement that another thread is running on
  // this connection (a query, or the reading of its rows). The only call
  // that may be made while another thread uses the connection; nothing
  // happens when no statement runs.
  virtual void Cancel() = 0;
};

class DbConnectionFactory {
 public:
  virtual ~DbConnectionFactory() = default;
  virtual std::unique_ptr<DbConnection> Create() = 0;
};

}  // namespace velkor::platform
