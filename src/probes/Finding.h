// What a probe found when it answers yes or no: the answer, and when it is
// no, why, as one line of plain English naming what was looked at.
#pragma once
#include <string>
#include <utility>

namespace velkor::probes {

struct Finding {
  bool ok = false;
  std::string reason;  // empty when ok
};

inline Finding Found() { return {true, {}}; }
inline Finding NotFound(std::string reason) { return {false, std::move(reason)}; }

}  // namespace velkor::probes
