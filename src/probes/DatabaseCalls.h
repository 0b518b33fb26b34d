// What the calls of ProductDatabase share: who owns a call running on a
// thread of its own, the time left of a deadline, and what a failed call
// says (never a password). For the files of ProductDatabase only.
#pragma once
#include <atomic>
#include <cstdint>
#include <exception>
#include <string>

#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/Threads.h"

namespace velkor::probes::calls {

// Who has a call running on another thread, decided once by a single atomic
// exchange: the thread when the window gave the call up before it ended, the
// window when the call ended first.
enum Owner : int { kRunning, kEnded, kGivenUp };

// The window's last word on a call: true when the call had ended and its
// results are the window's; false when it is given up to its thread, which
// cleans up after it when it ends.
bool WindowKeeps(std::atomic<int>& state);

// The thread's last word: true when it ended before the window gave it up,
// false when it was given up meanwhile and must clean up itself.
bool ThreadEndsFirst(std::atomic<int>& state);

// Closes a connection nobody uses any more: nothing can report its error.
void CloseQuietly(platform::DbConnection& connection);

std::uint32_t Millis(int seconds);
// What is left of `total` milliseconds since `start`.
std::uint32_t Remaining(platform::Threads& threads, std::uint32_t start, std::uint32_t total);

// The value of a keyword of a product connection string.
std::string ValueOf(const std::string& connectionString, const char* keyword);
// A reason about a connection never holds its password.
std::string Secure(const std::string& reason, const std::string& connectionString);
// What the driver said of a failed call: its records, or the error's text.
std::string DriverSaid(const std::exception& error);
platform::DbStage StageOfError(const std::exception& error);

}  // namespace velkor::probes::calls
