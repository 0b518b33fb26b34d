/* The program's version, in one place: the resource script's version block
   and the reports read it from here. Plain macros, so that the resource
   compiler can read this file too. */
#pragma once

#define VELKOR_VERSION_NUMBERS 1, 0, 0, 0
#define VELKOR_VERSION_TEXT "1.0.0.0"

#ifdef __cplusplus
namespace velkor::profile {
inline constexpr const char* kProgramVersion = VELKOR_VERSION_TEXT;
}  // namespace velkor::profile
#endif
