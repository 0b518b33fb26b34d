#include "setup/SummaryLog.h"

#include "profile/Text.h"

namespace velkor::setup {

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Text without a byte-order mark that is UTF-16 all the same: ASCII in
// UTF-16 has a NUL in every other byte. Counted over the first bytes.
bool LooksLikeUtf16(const std::string& bytes, bool& little_endian) {
  const std::size_t span = bytes.size() < 1024 ? bytes.size() : 1024;
  std::size_t even_nuls = 0, odd_nuls = 0;
  for (std::size_t at = 0; at < span; ++at)
    if (bytes[at] == '\0') ++(at % 2 ? odd_nuls : even_nuls);
  const std::size_t pairs = span / 2;
  if (pairs < 2) return false;
  if (odd_nuls * 2 >= pairs && even_nuls * 8 < pairs) {
    little_endian = true;
    return true;
  }
  if (even_nuls * 2 >= pairs && odd_nuls * 8 < pairs) {
    little_endian = false;
    return true;
  }
  return false;
}

bool HasHighBytes(const std::string& bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// Control characters (a NUL, a tab, a form feed) become spaces; the line
// breaks stay.
std::string Printable(std::string text) {
  for (char& c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && c != '\n' && c != '\r') || b == 0x7F) c = ' ';
  }
  return text;
}

// At most kLongestField bytes, never ending inside a character.
std::string Capped(std::string text) {
  if (text.size() <= kLongestField) return text;
  std::size_t end = kLongestField;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// A line of dashes, stars or equals signs (at least three, nothing else).
bool IsRule(const std::string& line) {
  if (line.size() < 3) return false;
  for (char c : line)
    if (c != '-' && c != '*' && c != '=') return false;
  return true;
}

// The key of a "Key : Value" line, lower-cased with its spaces run together.
std::string KeyOf(const std::string& raw) {
  std::string key;
  for (char c : profile::LowerCaseText(profile::TrimText(raw))) {
    if (c == ' ' || c == '\t') {
      if (!key.empty() && key.back() != ' ') key += ' ';
    } else {
      key += c;
    }
  }
  return key;
}

enum class Field {
  None,
  Machine,
  Product,
  Version,
  Outcome,
  LogFile,
  LastAction,
  ErrorText,
  ErrorNumber,
  ExitCode
};

Field FieldOf(const std::string& key) {
  if (key == "machine") return Field::Machine;
  if (key == "product") return Field::Product;
  if (key == "product version") return Field::Version;
  if (key == "install" || key == "installation" || key == "status") return Field::Outcome;
  if (key == "log file") return Field::LogFile;
  if (key == "last action") return Field::LastAction;
  if (key == "error string" || key == "error description" || key == "error")
    return Field::ErrorText;
  if (key == "error number") return Field::ErrorNumber;
  if (key == "exit code returned") return Field::ExitCode;
  return Field::None;
}

bool Empty(const SummaryBlock& block) {
  return block.machine.empty() && block.product.empty() && block.product_version.empty() &&
         block.outcome.empty() && block.log_file.empty() && block.last_action.empty() &&
         block.error_text.empty() && block.error_number.empty();
}

class Reader {
 public:
  explicit Reader(SummaryLog& log) : log_(log) {}

  void Line(const std::string& raw) {
    const std::string line = profile::TrimText(raw);
    if (line.empty()) return;
    if (IsRule(line)) return Close();
    const auto colon = line.find(':');
    const Field field =
        colon == std::string::npos ? Field::None : FieldOf(KeyOf(line.substr(0, colon)));
    if (field == Field::None) {
      // A long error text that went on to the next line; anything else
      // (titles, "Summary", the header's lines) is no field of a block.
      if (last_ == Field::ErrorText) Append(block_.error_text, line);
      return;
    }
    const std::string value = profile::TrimText(line.substr(colon + 1));
    // A product's block starts with its machine, or with its product where
    // the machine is not written: one already named starts the next.
    if ((field == Field::Machine && (!block_.machine.empty() || !block_.product.empty())) ||
        (field == Field::Product && !block_.product.empty()))
      Close();
    last_ = field;
    switch (field) {
      case Field::Machine:
        block_.machine = Capped(value);
        break;
      case Field::Product:
        block_.product = Capped(value);
        break;
      case Field::Version:
        block_.product_version = Capped(value);
        break;
      case Field::Outcome:
        block_.outcome = Capped(value);
        break;
      case Field::LogFile:
        block_.log_file = Capped(value);
        break;
      case Field::LastAction:
        block_.last_action = Capped(value);
        break;
      case Field::ErrorText:
        block_.error_text = Capped(value);
        break;
      case Field::ErrorNumber:
        block_.error_number = Capped(value);
        break;
      case Field::ExitCode:
        log_.exit_code = Capped(value);
        break;
      case Field::None:
        break;
    }
  }

  void Close() {
    if (!Empty(block_) && log_.blocks.size() < kMostBlocks) log_.blocks.push_back(block_);
    block_ = {};
    last_ = Field::None;
  }

 private:
  static void Append(std::string& text, const std::string& more) {
    text = Capped(text.empty() ? more : text + " " + more);
  }

  SummaryLog& log_;
  SummaryBlock block_;
  Field last_ = Field::None;
};

}  // namespace

std::string DecodeLogText(const std::string& bytes, const AnsiDecoder& ansi, LogEncoding* taken) {
  LogEncoding encoding = LogEncoding::Ansi;
  std::string text;
  bool little_endian = true;
  if (StartsWith(bytes, "\xFF\xFE")) {
    encoding = LogEncoding::Utf16Le;
    text = profile::Utf16ToUtf8(profile::Utf16UnitsOf(bytes, 2, false));
  } else if (StartsWith(bytes, "\xFE\xFF")) {
    encoding = LogEncoding::Utf16Be;
    text = profile::Utf16ToUtf8(profile::Utf16UnitsOf(bytes, 2, true));
  } else if (StartsWith(bytes, "\xEF\xBB\xBF")) {
    encoding = LogEncoding::Utf8;
    // Through UTF-16 and back: whatever is not UTF-8 becomes U+FFFD.
    text = profile::Utf16ToUtf8(profile::Utf8ToUtf16(bytes.substr(3)));
  } else if (LooksLikeUtf16(bytes, little_endian)) {
    encoding = little_endian ? LogEncoding::Utf16Le : LogEncoding::Utf16Be;
    text = profile::Utf16ToUtf8(profile::Utf16UnitsOf(bytes, 0, !little_endian));
  } else if (HasHighBytes(bytes) && profile::IsValidUtf8(bytes)) {
    // A code page's letters hardly ever make valid UTF-8 by chance.
    encoding = LogEncoding::Utf8;
    text = bytes;
  } else {
    text = HasHighBytes(bytes) && ansi ? ansi(bytes) : bytes;
  }
  if (taken) *taken = encoding;
  return text;
}

SummaryLog ReadSummaryLog(const std::string& bytes, const AnsiDecoder& ansi, bool cut) {
  SummaryLog log;
  std::string text = Printable(DecodeLogText(bytes, ansi, &log.encoding));
  if (cut) {
    // The last line may stop anywhere: it is left out.
    const auto last_break = text.find_last_of("\r\n");
    text.erase(last_break == std::string::npos ? 0 : last_break);
  }
  Reader reader(log);
  std::size_t at = 0;
  while (at < text.size()) {
    const auto end = text.find_first_of("\r\n", at);
    reader.Line(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  reader.Close();
  return log;
}

bool SummaryBlock::Failed() const {
  const std::string said = profile::LowerCaseText(outcome);
  if (StartsWith(said, "fail")) return true;
  if (StartsWith(said, "success")) return false;
  const std::string number = profile::TrimText(error_number);
  if (!number.empty() && number.find_first_not_of('0') != std::string::npos) return true;
  return number.empty() && !error_text.empty();
}

const SummaryBlock* FirstFailedBlock(const SummaryLog& log) {
  for (const auto& block : log.blocks)
    if (block.Failed()) return &block;
  return nullptr;
}

}  // namespace velkor::setup
