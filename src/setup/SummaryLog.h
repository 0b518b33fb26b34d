// The summary log SQL Server 2005's setup writes (Setup Bootstrap\LOG\Summary.txt,
// and its service packs' LOG\Hotfix\Summary.txt), read from its
// bytes: one block a product, the blocks parted by lines of dashes (or
// stars), lines "Key : Value" with padded keys. Blocks may lack fields; a
// short "Machine / Product / Error : text" may stand before a block without
// a line between. Whatever the bytes hold (any encoding, a cut or enormous
// file, fields missing or strange) is read as far as it makes sense; the
// reading never fails.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace velkor::setup {

// How the bytes were taken as text.
enum class LogEncoding {
  Utf16Le,  // a UTF-16LE byte-order mark, or NULs in the odd places
  Utf16Be,  // the same, big-endian
  Utf8,     // a UTF-8 byte-order mark, or valid UTF-8 beyond ASCII
  Ansi,     // anything else: the system's ANSI code page
};

// Text in the system's ANSI code page to UTF-8 (the platform's converter:
// Windows-1254 on a Turkish machine).
using AnsiDecoder = std::function<std::string(const std::string&)>;

// The bytes as UTF-8 text, line ends as they were. Bytes that are not text
// in the encoding taken become U+FFFD.
std::string DecodeLogText(const std::string& bytes, const AnsiDecoder& ansi,
                          LogEncoding* taken = nullptr);

// One product's block. Fields are as written, trimmed, control characters
// made spaces, each cut at kLongestField bytes; empty when not written.
struct SummaryBlock {
  std::string machine;
  std::string product;
  std::string product_version;
  std::string outcome;   // "Install", "Installation" or "Status": Successful, Failed, ...
  std::string log_file;  // the product's detailed log
  std::string last_action;
  std::string error_text;    // "Error String", "Error Description" or the short "Error"
  std::string error_number;  // as written ("1603")
  // Failed: its outcome says so, or it names an error (a number other than
  // 0, or only a text), and its outcome does not say it succeeded.
  bool Failed() const;
};

struct SummaryLog {
  LogEncoding encoding = LogEncoding::Ansi;
  std::vector<SummaryBlock> blocks;  // in the file's order, at most kMostBlocks
  std::string exit_code;             // a service pack's "Exit Code Returned", as written
};

inline constexpr std::size_t kLongestField = 1024;
inline constexpr std::size_t kMostBlocks = 256;

// Reads the log. `cut`: the bytes are the start of a longer file, so their
// last line may be cut short and is not read.
SummaryLog ReadSummaryLog(const std::string& bytes, const AnsiDecoder& ansi, bool cut = false);

// The first block that failed, or nullptr.
const SummaryBlock* FirstFailedBlock(const SummaryLog& log);

}  // namespace velkor::setup
