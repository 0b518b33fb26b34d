// Any datagram read as a SQL Server Browser answer: a listing whose every
// instance has a name and a usable port, or "unreadable" with a reason;
// never a crash, never a read past the datagram, whatever the length field.
#include <cstdint>
#include <string>

#include "platform/BrowserAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velkor::platform;
  const std::string datagram(reinterpret_cast<const char*>(data), size);
  const BrowserListing listing = ReadBrowserAnswer(datagram);
  if (!listing.readable) {
    if (listing.problem.empty() || !listing.instances.empty()) __builtin_trap();
    return 0;
  }
  // Readable: the header was right and said exactly what the datagram holds.
  if (size < 3 || data[0] != 0x05) __builtin_trap();
  if ((static_cast<std::size_t>(data[1]) | (static_cast<std::size_t>(data[2]) << 8)) != size - 3)
    __builtin_trap();
  if (listing.instances.empty()) __builtin_trap();
  for (const auto& instance : listing.instances) {
    if (instance.name.empty()) __builtin_trap();
    if (instance.has_tcp && instance.tcp_port == 0) __builtin_trap();
    if (FindInstance(listing, instance.name) == nullptr) __builtin_trap();
  }
  return 0;
}
