#include "platform/ConnectionString.h"

namespace velkor::platform {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool SameKeyword(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return i == a.size() && b[i] == 0;
}

}  // namespace

std::string QuoteConnectionValue(const std::string& value) {
  const bool hasDouble = value.find('"') != std::string::npos;
  const bool hasSingle = value.find('\'') != std::string::npos;
  // A leading '=' would read as the keyword's escaped "==".
  const bool needs = hasDouble || hasSingle || value.find(';') != std::string::npos ||
                     (!value.empty() && (IsSpace(value.front()) || IsSpace(value.back()) ||
                                         value.front() == '='));
  if (!needs) return value;
  if (!hasDouble) return "\"" + value + "\"";
  if (!hasSingle) return "'" + value + "'";
  std::string out = "\"";
  for (char c : value) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

std::string ProductConnectionString(const std::string& password, const std::string& login,
                                    const std::string& catalog, const std::string& dataSource) {
  return "Provider=SQLNCLI.1;Password=" + QuoteConnectionValue(password) +
         ";Persist Security Info=True;User ID=" + QuoteConnectionValue(login) +
         ";Initial Catalog=" + QuoteConnectionValue(catalog) +
         ";Data Source=" + QuoteConnectionValue(dataSource);
}

ConnectionAttributes ParseConnectionString(const std::string& text) {
  ConnectionAttributes out;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    // Keyword, up to '=' ("==" stands for a literal '=').
    std::string keyword;
    while (i < n && text[i] != ';') {
      if (text[i] == '=') {
        if (i + 1 < n && text[i + 1] == '=') {
          keyword += '=';
          i += 2;
          continue;
        }
        break;
      }
      keyword += text[i++];
    }
    keyword = Trim(keyword);
    if (i >= n || text[i] == ';') {  // a part without '=' carries nothing
      ++i;
      continue;
    }
    ++i;  // '='
    while (i < n && IsSpace(text[i])) ++i;
    std::string value;
    if (i < n && (text[i] == '"' || text[i] == '\'')) {
      const char quote = text[i++];
      while (i < n) {
        if (text[i] == quote) {
          if (i + 1 < n && text[i + 1] == quote) {
            value += quote;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += text[i++];
      }
      while (i < n && text[i] != ';') ++i;  // anything after the closing quote is ignored
    } else {
      while (i < n && text[i] != ';') value += text[i++];
      value = Trim(value);
    }
    ++i;  // ';'
    if (keyword.empty()) continue;
    bool replaced = false;
    for (auto& entry : out) {
      if (SameKeyword(entry.first, keyword.c_str())) {
        entry.second = value;
        replaced = true;
      }
    }
    if (!replaced) out.emplace_back(keyword, value);
  }
  return out;
}

std::string OdbcBraced(const std::string& value) {
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

std::string OdbcConnectionString(const ConnectionAttributes& attributes) {
  std::string out = "DRIVER={SQL Native Client};";
  for (const auto& [keyword, value] : attributes) {
    if (SameKeyword(keyword, "Password")) out += "PWD=" + OdbcBraced(value) + ";";
    else if (SameKeyword(keyword, "User ID")) out += "UID=" + OdbcBraced(value) + ";";
    else if (SameKeyword(keyword, "Initial Catalog")) out += "DATABASE=" + OdbcBraced(value) + ";";
    else if (SameKeyword(keyword, "Data Source")) out += "SERVER=" + OdbcBraced(value) + ";";
    else if (SameKeyword(keyword, "Integrated Security") && SameKeyword(value, "SSPI"))
      out += "Trusted_Connection=Yes;";
  }
  return out;
}

}  // namespace velkor::platform
