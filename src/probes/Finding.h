// What a probe found when it answers yes or no: the answer, and when it is
// no, why, as one line of plain English naming what was looked at.
#pragma once
#include <string>
#include <utility>

namespace velkor::probes {

struct Finding {
  bool ok = false;
  std::string reason;  // empty when ok
  // A stable code for tools, where the row has one (the connecting rows):
  // "port_refused", "login_refused", ...; empty otherwise.
  std::string cause = {};
};

inline Finding Found() { return {true, {}}; }
inline Finding NotFound(std::string reason, std::string cause = {}) {
  return {false, std::move(reason), std::move(cause)};
}

}  // namespace velkor::probes
