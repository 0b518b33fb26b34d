// Any registry value, of any type and size, read as text: a clear result or
// one of the two read errors, never anything else.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fakes/MemoryRegistry.h"
#include "platform/AppError.h"
#include "platform/RegistryAccess.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  using namespace velkor;
  const std::uint32_t type = data[0] % 12;
  std::vector<std::uint8_t> bytes(data + 1, data + size);
  fakes::MemoryRegistry reg;
  reg.SetRaw(profile::RegRoot::CurrentUser, "K", "V", type, bytes);
  platform::RegistryAccess access(reg);
  if (!access.OpenForReading("K").key) __builtin_trap();
  try {
    const std::string text = access.ReadText("V");
    if (type != platform::kRegSz && type != platform::kRegExpandSz && !bytes.empty())
      __builtin_trap();  // other types with data must raise
    // Text is cut at the first NUL: none inside.
    if (text.find('\0') != std::string::npos) __builtin_trap();
    // Decoded text re-encodes to at most the stored units (plus terminator).
    if (platform::EncodeRegistryString(text).size() > bytes.size() + 2 &&
        text.find("\xEF\xBF\xBD") == std::string::npos)
      __builtin_trap();
  } catch (const platform::AppError& e) {
    if (std::strncmp(e.what(), "Invalid data type for 'V'", 26) != 0) __builtin_trap();
  }
  return 0;
}
