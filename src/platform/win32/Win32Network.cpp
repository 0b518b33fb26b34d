#include "platform/win32/Win32Network.h"

// Winsock 2 before windows.h, which would otherwise bring the old winsock.h.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/LateFunctions.h"
#include "platform/win32/SystemErrorText.h"
#include "platform/win32/Wide.h"
#include "profile/Messages.h"

namespace velkor::platform::win32 {

namespace {

// A UDP datagram holds at most 65,535 bytes, its headers among them; a buffer
// larger than that never cuts one (recvfrom drops what does not fit).
constexpr int kDatagramBuffer = 65536 + 512;

// The wide resolver came with Windows XP SP2 and Server 2003; it is looked up
// so that a ws2_32.dll without it cannot stop the program from loading.
struct WideResolver {
  using Get = int(WSAAPI*)(PCWSTR, PCWSTR, const ADDRINFOW*, PADDRINFOW*);
  using Free = void(WSAAPI*)(PADDRINFOW);
  Get get;
  Free free;
};

const WideResolver& TheWideResolver() {
  static const WideResolver resolver{
      LateFunction<WideResolver::Get>(L"ws2_32.dll", "GetAddrInfoW"),
      LateFunction<WideResolver::Free>(L"ws2_32.dll", "FreeAddrInfoW")};
  return resolver;
}

// Closes its socket when it goes, whichever way the call returns.
class Socket {
 public:
  explicit Socket(SOCKET handle) : handle_(handle) {}
  ~Socket() {
    if (handle_ != INVALID_SOCKET) closesocket(handle_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  SOCKET get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_SOCKET; }

 private:
  SOCKET handle_;
};

// The time left of a call's `timeout_ms`, by the tick count (which wraps
// after 49.7 days: the difference of two ticks stays right across it).
class Deadline {
 public:
  explicit Deadline(std::uint32_t timeout_ms) : start_(GetTickCount()), total_(timeout_ms) {}
  DWORD LeftMs() const {
    const DWORD spent = GetTickCount() - start_;
    return spent >= total_ ? 0 : total_ - spent;
  }

 private:
  DWORD start_;
  DWORD total_;
};

timeval TimeValOf(DWORD milliseconds) {
  timeval value;
  value.tv_sec = static_cast<long>(milliseconds / 1000);
  value.tv_usec = static_cast<long>((milliseconds % 1000) * 1000);
  return value;
}

// A numeric address and a port as a socket address of its family; the
// resolver's error number when `address` is not a numeric address.
int SocketAddressOf(const std::string& address, std::uint16_t port, int socket_type,
                    sockaddr_storage* out, int* out_length) {
  if (address.empty() || address.find('\0') != std::string::npos) return WSAHOST_NOT_FOUND;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = socket_type;
  hints.ai_flags = AI_NUMERICHOST;
  addrinfo* found = nullptr;
  const int error = getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (error != 0) return error;
  if (!found) return WSAHOST_NOT_FOUND;
  if (found->ai_addrlen > sizeof(*out)) {
    freeaddrinfo(found);
    return WSAEFAULT;
  }
  *out = sockaddr_storage{};
  std::copy_n(reinterpret_cast<const char*>(found->ai_addr), found->ai_addrlen,
              reinterpret_cast<char*>(out));
  *out_length = static_cast<int>(found->ai_addrlen);
  freeaddrinfo(found);
  return 0;
}

// Whether a datagram came from the address and port asked: the answer of
// the service asked, not of another program on that host (nor of another host).
bool FromPeerAsked(const sockaddr_storage& from, const sockaddr_storage& asked) {
  if (from.ss_family != asked.ss_family) return false;
  if (from.ss_family == AF_INET) {
    const sockaddr_in& a = reinterpret_cast<const sockaddr_in&>(from);
    const sockaddr_in& b = reinterpret_cast<const sockaddr_in&>(asked);
    return a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
  }
  if (from.ss_family == AF_INET6) {
    const sockaddr_in6& a = reinterpret_cast<const sockaddr_in6&>(from);
    const sockaddr_in6& b = reinterpret_cast<const sockaddr_in6&>(asked);
    return a.sin6_port == b.sin6_port &&
           std::equal(a.sin6_addr.s6_addr, a.sin6_addr.s6_addr + 16, b.sin6_addr.s6_addr);
  }
  return false;
}

// The resolver's list as numeric texts, in its order, each once.
template <class Info>
HostLookup AddressesOf(const Info* first) {
  HostLookup lookup;
  for (const Info* at = first; at; at = at->ai_next) {
    if (!at->ai_addr) continue;
    char text[NI_MAXHOST];
    if (getnameinfo(at->ai_addr, static_cast<socklen_t>(at->ai_addrlen), text, sizeof text,
                    nullptr, 0, NI_NUMERICHOST) != 0)
      continue;
    const std::string address(text);
    if (std::find(lookup.addresses.begin(), lookup.addresses.end(), address) ==
        lookup.addresses.end())
      lookup.addresses.push_back(address);
  }
  lookup.found = !lookup.addresses.empty();
  if (!lookup.found) lookup.error = SystemErrorText(WSANO_DATA);
  return lookup;
}

HostLookup NotFound(int error) {
  HostLookup lookup;
  lookup.error = SystemErrorText(static_cast<unsigned long>(error));
  return lookup;
}

// Each address once: a stream socket's entries, not one per socket type.
template <class Info>
Info LookUpHints() {
  Info hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  return hints;
}

// The host in the ANSI code page; empty when a character has no place in it.
std::string AnsiOf(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                                         static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                         nullptr);
  if (length <= 0) return {};
  std::string ansi(static_cast<std::size_t>(length), '\0');
  BOOL lossy = FALSE;
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                      &ansi[0], length, nullptr, &lossy);
  return lossy ? std::string() : ansi;
}

// An empty host would ask the resolver for this machine's own addresses, and
// a NUL would cut the name short: neither is a host the caller meant.
bool Nameable(const std::string& host) {
  return !host.empty() && host.find('\0') == std::string::npos;
}

TcpAttempt AttemptEndedWith(int error) {
  TcpAttempt attempt;
  if (error == WSAECONNREFUSED) {
    attempt.kind = TcpAttempt::Refused;
  } else if (error == WSAETIMEDOUT) {
    attempt.kind = TcpAttempt::Silent;  // the system gave up waiting before we did
  } else {
    attempt.kind = TcpAttempt::Failed;
    attempt.error = SystemErrorText(static_cast<unsigned long>(error));
  }
  return attempt;
}

DatagramAnswer AskFailed(int error) {
  DatagramAnswer answer;
  answer.kind = DatagramAnswer::Failed;
  answer.error = SystemErrorText(static_cast<unsigned long>(error));
  return answer;
}

}  // namespace

Win32Network::Win32Network() {
  WSADATA data;
  startup_error_ = WSAStartup(MAKEWORD(2, 2), &data);
}

Win32Network::~Win32Network() {
  if (startup_error_ == 0) WSACleanup();
}

HostLookup Win32Network::LookUp(const std::string& host) {
  const WideResolver& wide = TheWideResolver();
  if (!wide.get || !wide.free) return LookUpAnsi(host);
  if (startup_error_ != 0) return NotFound(startup_error_);
  if (!Nameable(host)) return NotFound(WSAHOST_NOT_FOUND);
  const ADDRINFOW hints = LookUpHints<ADDRINFOW>();
  PADDRINFOW found = nullptr;
  const int error = wide.get(Wide(host).c_str(), nullptr, &hints, &found);
  if (error != 0) return NotFound(error);
  HostLookup lookup = AddressesOf(found);
  wide.free(found);
  return lookup;
}

HostLookup Win32Network::LookUpAnsi(const std::string& host) {
  if (startup_error_ != 0) return NotFound(startup_error_);
  if (!Nameable(host)) return NotFound(WSAHOST_NOT_FOUND);
  const std::string ansi = AnsiOf(Wide(host));
  if (ansi.empty()) return NotFound(WSAHOST_NOT_FOUND);
  const addrinfo hints = LookUpHints<addrinfo>();
  addrinfo* found = nullptr;
  const int error = getaddrinfo(ansi.c_str(), nullptr, &hints, &found);
  if (error != 0) return NotFound(error);
  HostLookup lookup = AddressesOf(found);
  freeaddrinfo(found);
  return lookup;
}

DatagramAnswer Win32Network::Ask(const std::string& address, std::uint16_t port,
                                 const std::string& request, std::uint32_t timeout_ms) {
  const Deadline deadline(timeout_ms);
  if (startup_error_ != 0) return AskFailed(startup_error_);
  sockaddr_storage asked;
  int asked_length = 0;
  if (const int error = SocketAddressOf(address, port, SOCK_DGRAM, &asked, &asked_length))
    return AskFailed(error);
  const Socket udp(socket(asked.ss_family, SOCK_DGRAM, IPPROTO_UDP));
  if (!udp.valid()) return AskFailed(WSAGetLastError());
  if (sendto(udp.get(), request.data(), static_cast<int>(request.size()), 0,
             reinterpret_cast<const sockaddr*>(&asked), asked_length) == SOCKET_ERROR)
    return AskFailed(WSAGetLastError());

  DatagramAnswer answer;  // Silent until the service asked answers
  std::vector<char> buffer(kDatagramBuffer);
  for (;;) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(udp.get(), &readable);
    timeval wait = TimeValOf(deadline.LeftMs());
    const int ready = select(0, &readable, nullptr, nullptr, &wait);
    if (ready == SOCKET_ERROR) return AskFailed(WSAGetLastError());
    if (ready == 0) return answer;
    sockaddr_storage from{};
    int from_length = sizeof from;
    const int received = recvfrom(udp.get(), buffer.data(), kDatagramBuffer, 0,
                                  reinterpret_cast<sockaddr*>(&from), &from_length);
    if (received == SOCKET_ERROR) {
      const int error = WSAGetLastError();
      // Windows reports the host's "port unreachable" to a UDP socket this
      // way: nothing listens there.
      if (error == WSAECONNRESET) return answer;
      return AskFailed(error);
    }
    if (FromPeerAsked(from, asked)) {
      answer.kind = DatagramAnswer::Answered;
      answer.data.assign(buffer.data(), static_cast<std::size_t>(received));
      return answer;
    }
    // Another's datagram: wait on for the rest of the time, but never past
    // it, however many more come.
    if (deadline.LeftMs() == 0) return answer;
  }
}

TcpAttempt Win32Network::Reach(const std::string& address, std::uint16_t port,
                               std::uint32_t timeout_ms) {
  const Deadline deadline(timeout_ms);
  if (startup_error_ != 0) return AttemptEndedWith(startup_error_);
  sockaddr_storage target;
  int target_length = 0;
  if (const int error = SocketAddressOf(address, port, SOCK_STREAM, &target, &target_length))
    return AttemptEndedWith(error);
  const Socket tcp(socket(target.ss_family, SOCK_STREAM, IPPROTO_TCP));
  if (!tcp.valid()) return AttemptEndedWith(WSAGetLastError());
  u_long non_blocking = 1;
  if (ioctlsocket(tcp.get(), FIONBIO, &non_blocking) == SOCKET_ERROR)
    return AttemptEndedWith(WSAGetLastError());

  TcpAttempt attempt;
  if (connect(tcp.get(), reinterpret_cast<const sockaddr*>(&target), target_length) == 0) {
    attempt.kind = TcpAttempt::Connected;
    return attempt;
  }
  const int started = WSAGetLastError();
  if (started != WSAEWOULDBLOCK) return AttemptEndedWith(started);

  // Writable: connected. In the exception set: the connection failed, and
  // SO_ERROR says why.
  fd_set writable;
  fd_set failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(tcp.get(), &writable);
  FD_SET(tcp.get(), &failed);
  timeval wait = TimeValOf(deadline.LeftMs());
  const int ready = select(0, nullptr, &writable, &failed, &wait);
  if (ready == SOCKET_ERROR) return AttemptEndedWith(WSAGetLastError());
  if (ready == 0) return attempt;  // Silent
  int error = 0;
  int error_length = sizeof error;
  if (getsockopt(tcp.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                 &error_length) == SOCKET_ERROR)
    return AttemptEndedWith(WSAGetLastError());
  if (error != 0) return AttemptEndedWith(error);
  if (FD_ISSET(tcp.get(), &failed)) {
    attempt.kind = TcpAttempt::Failed;
    attempt.error = profile::Say(profile::Msg::ConnectionFailedNoReason);
    return attempt;
  }
  attempt.kind = TcpAttempt::Connected;
  return attempt;
}

}  // namespace velkor::platform::win32

namespace velkor::platform::win32 {

namespace {

std::string ComputerName(COMPUTER_NAME_FORMAT format) {
  DWORD size = 0;
  GetComputerNameExW(format, nullptr, &size);
  if (size == 0) return {};
  std::wstring name(size, L'\0');
  if (!GetComputerNameExW(format, name.data(), &size)) return {};
  name.resize(size);
  return Narrow(name);
}

void AddOnce(std::vector<std::string>& list, const std::string& text) {
  if (text.empty()) return;
  for (const auto& have : list)
    if (_stricmp(have.c_str(), text.c_str()) == 0) return;
  list.push_back(text);
}

}  // namespace

LocalMachine Win32Network::ThisMachine() {
  LocalMachine me;
  AddOnce(me.names, ComputerName(ComputerNameNetBIOS));
  AddOnce(me.names, ComputerName(ComputerNameDnsHostname));
  AddOnce(me.names, ComputerName(ComputerNameDnsFullyQualified));
  for (const auto& name : me.names) {
    const HostLookup own = LookUp(name);
    for (const auto& address : own.addresses) AddOnce(me.addresses, address);
  }
  return me;
}

}  // namespace velkor::platform::win32
