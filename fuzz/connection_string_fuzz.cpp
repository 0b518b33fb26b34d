// The connection strings: any value written into the product's string comes
// back unchanged as that one attribute, and any braced ODBC value reads back
// as itself; any text at all parses without fault.
#include <cstdint>
#include <string>

#include "platform/ConnectionString.h"

namespace {

// Reads a braced ODBC value the way the driver manager does: "}}" is one "}".
std::string UnbraceOdbc(const std::string& text, std::size_t& at) {
  std::string out;
  if (at >= text.size() || text[at] != '{') __builtin_trap();
  ++at;
  while (at < text.size()) {
    if (text[at] == '}') {
      if (at + 1 < text.size() && text[at + 1] == '}') {
        out += '}';
        at += 2;
        continue;
      }
      ++at;
      return out;
    }
    out += text[at++];
  }
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velkor::platform;
  const std::string input(reinterpret_cast<const char*>(data), size);
  ParseConnectionString(input);

  // Split the input into a password and a login at the first 0x01 byte.
  const auto cut = input.find('\x01');
  const std::string password = input.substr(0, cut);
  const std::string login = cut == std::string::npos ? "sa" : input.substr(cut + 1);
  const std::string product = ProductConnectionString(password, login, "VELKOR", "host\\VELKOR2010");
  const auto attributes = ParseConnectionString(product);
  if (attributes.size() != 6) __builtin_trap();
  const std::string trimmed_password = password;
  if (attributes[1].first != "Password" || attributes[1].second != password) __builtin_trap();
  if (attributes[3].first != "User ID" || attributes[3].second != login) __builtin_trap();
  if (attributes[5].second != "host\\VELKOR2010") __builtin_trap();

  const std::string odbc = OdbcConnectionString(attributes);
  const auto pwd = odbc.find(";PWD=");
  if (pwd == std::string::npos) __builtin_trap();
  std::size_t at = pwd + 5;
  if (UnbraceOdbc(odbc, at) != password) __builtin_trap();
  if (odbc.compare(at, 5, ";UID=") != 0) __builtin_trap();
  at += 5;
  if (UnbraceOdbc(odbc, at) != login) __builtin_trap();
  if (odbc.back() != ';') __builtin_trap();
  return 0;
}
