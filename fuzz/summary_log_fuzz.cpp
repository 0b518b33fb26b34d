// Any bytes read as the setup's summary log, whole and as the start of a
// longer file: never a crash, never a read past them; at most kMostBlocks
// blocks, every field one line of at most kLongestField bytes, shown as
// valid UTF-8, and the first failure one of the blocks, failed.
#include <cstdint>
#include <string>

#include "profile/Text.h"
#include "setup/SummaryLog.h"

namespace {

// A code page of one byte a character, as Latin-1 maps it: the fuzzer only
// needs some ANSI decoding, the program asks the system's.
std::string Latin1(const std::string& bytes) {
  std::u16string units;
  for (char byte : bytes) units += static_cast<char16_t>(static_cast<unsigned char>(byte));
  return velkor::profile::Utf16ToUtf8(units);
}

void Check(const velkor::setup::SummaryLog& log) {
  using namespace velkor::setup;
  if (log.blocks.size() > kMostBlocks) __builtin_trap();
  for (const auto& block : log.blocks) {
    for (const std::string* field :
         {&block.machine, &block.product, &block.product_version, &block.outcome, &block.log_file,
          &block.last_action, &block.error_text, &block.error_number}) {
      if (field->size() > kLongestField) __builtin_trap();
      if (field->find_first_of("\r\n") != std::string::npos) __builtin_trap();
      if (!velkor::profile::IsValidUtf8(velkor::profile::VisibleText(*field))) __builtin_trap();
    }
  }
  const SummaryBlock* failed = FirstFailedBlock(log);
  if (failed && (!failed->Failed() || failed < log.blocks.data() ||
                 failed >= log.blocks.data() + log.blocks.size()))
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Check(velkor::setup::ReadSummaryLog(bytes, Latin1, false));
  Check(velkor::setup::ReadSummaryLog(bytes, Latin1, true));
  return 0;
}
