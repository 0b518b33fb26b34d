// Threads of the system behind platform::Threads, started through the C
// runtime so that the work may use it; the tick count of the system.
#pragma once
#include "platform/Threads.h"

namespace velkor::platform::win32 {

class Win32Threads : public Threads {
 public:
  Win32Threads();
  ~Win32Threads() override;
  Win32Threads(const Win32Threads&) = delete;
  Win32Threads& operator=(const Win32Threads&) = delete;

  bool Start(std::function<void()> work) override;
  std::uint32_t TickMs() override;
  UtcTime UtcNow() override;
  void SleepMs(std::uint32_t milliseconds) override;
  void WaitForAnEnd(std::uint32_t milliseconds) override;

 private:
  void* ended_;  // an auto-reset event, set each time a work ends
};

}  // namespace velkor::platform::win32
