#include "platform/win32/Win32Threads.h"

#include <windows.h>
#include <process.h>

#include <memory>

namespace velkor::platform::win32 {

namespace {

struct Payload {
  std::function<void()> work;
  HANDLE ended;
};

unsigned __stdcall RunWork(void* argument) {
  const std::unique_ptr<Payload> payload(static_cast<Payload*>(argument));
  // Nothing thrown may leave a thread.
  try {
    payload->work();
  } catch (...) {
  }
  SetEvent(payload->ended);
  return 0;
}

}  // namespace

// The event outlives every thread: the threads of an abandoned call may end
// after this object, so it is never closed (one handle for the program).
Win32Threads::Win32Threads() : ended_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

Win32Threads::~Win32Threads() = default;

bool Win32Threads::Start(std::function<void()> work) {
  auto* payload = new Payload{std::move(work), static_cast<HANDLE>(ended_)};
  const uintptr_t thread = _beginthreadex(nullptr, 0, RunWork, payload, 0, nullptr);
  if (!thread) {
    delete payload;
    return false;
  }
  // Nobody waits on the thread itself: its work says when it is done.
  CloseHandle(reinterpret_cast<HANDLE>(thread));
  return true;
}

std::uint32_t Win32Threads::TickMs() { return GetTickCount(); }

UtcTime Win32Threads::UtcNow() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

void Win32Threads::SleepMs(std::uint32_t milliseconds) { Sleep(milliseconds); }

void Win32Threads::WaitForAnEnd(std::uint32_t milliseconds) {
  if (ended_) WaitForSingleObject(static_cast<HANDLE>(ended_), milliseconds);
  else Sleep(milliseconds < 5 ? milliseconds : 5);
}

}  // namespace velkor::platform::win32
