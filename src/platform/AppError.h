// An error that ends the running handler and is shown in the default error
// report; it carries the message text that the report shows.
#pragma once
#include <stdexcept>
#include <string>

namespace velkor::platform {

class AppError : public std::runtime_error {
 public:
  explicit AppError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace velkor::platform
