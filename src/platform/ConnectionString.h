// Connection strings: the product's OLE DB form ("Provider=SQLNCLI.1;...") as
// the probes and the restore window write it, its parsing, and the ODBC
// connection string the driver receives.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace velkor::platform {

// A value as written in the product's connection string. Plain values stay as
// they are; a value holding ';', a quote, leading/trailing spaces or a leading '=' is
// enclosed in double quotes (single quotes when it holds a double quote; with
// both, double quotes with each inner double quote doubled), so that no value
// can add or change an attribute.
std::string QuoteConnectionValue(const std::string& value);

// "Provider=SQLNCLI.1;Password=<p>;Persist Security Info=True;User ID=<l>;
// Initial Catalog=<c>;Data Source=<ds>", without a final semicolon.
std::string ProductConnectionString(const std::string& password, const std::string& login,
                                    const std::string& catalog, const std::string& dataSource);

using ConnectionAttributes = std::vector<std::pair<std::string, std::string>>;

// Parses the OLE DB form: keywords are trimmed and kept as written; quoted
// values lose their quotes (a doubled quote inside stands for one); unquoted
// values are trimmed. A later duplicate keyword replaces the earlier one.
ConnectionAttributes ParseConnectionString(const std::string& text);

// An ODBC value in braces, each '}' doubled.
std::string OdbcBraced(const std::string& value);

// The ODBC connection string for the SQL Native Client driver: Provider and
// Persist Security Info are dropped; Password, User ID, Initial Catalog and
// Data Source become PWD, UID, DATABASE and SERVER; Integrated Security=SSPI
// becomes Trusted_Connection=Yes. Every value is braced and the string ends
// with ';'. Unknown attributes are dropped.
std::string OdbcConnectionString(const ConnectionAttributes& attributes);

}  // namespace velkor::platform
