#include "platform/BrowserAnswer.h"

#include <cstddef>

#include "profile/Messages.h"
#include "profile/PortNumber.h"

namespace velkor::platform {

namespace {

constexpr unsigned char kAnswerType = 0x05;
constexpr std::size_t kHeaderSize = 3;  // the type and the 16-bit length

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

BrowserListing Unreadable(std::string problem) {
  BrowserListing listing;
  listing.problem = std::move(problem);
  return listing;
}

// One instance's fields, "key;value;" pairs as `fields` holds them, in
// order (the reader closes an instance only where a name is due).
bool ReadInstance(const std::vector<std::string>& fields, BrowserInstance& instance,
                  std::string& problem) {
  bool named = false;
  for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
    const std::string& key = fields[i];
    const std::string& value = fields[i + 1];
    if (SameIgnoringCase(key, "ServerName")) {
      instance.server_name = value;
    } else if (SameIgnoringCase(key, "InstanceName")) {
      instance.name = value;
      named = !value.empty();
    } else if (SameIgnoringCase(key, "Version")) {
      instance.version = value;
    } else if (SameIgnoringCase(key, "IsClustered")) {
      // Nothing here depends on it.
    } else {
      instance.protocols.push_back(key);
      if (SameIgnoringCase(key, "tcp")) {
        if (!profile::ReadPortNumber(value, instance.tcp_port)) {
          problem = profile::Say(profile::Msg::AnswerPortNotANumber);
          return false;
        }
        instance.has_tcp = true;
      }
    }
  }
  if (!named) {
    problem = profile::Say(profile::Msg::AnswerInstanceWithoutName);
    return false;
  }
  return true;
}

}  // namespace

std::string BrowserRequestForAllInstances() { return std::string(1, '\x03'); }

BrowserListing ReadBrowserAnswer(const std::string& datagram) {
  if (datagram.size() < kHeaderSize) return Unreadable(profile::Say(profile::Msg::AnswerShorterThanHeader));
  if (static_cast<unsigned char>(datagram[0]) != kAnswerType)
    return Unreadable(profile::Say(profile::Msg::AnswerWrongStart));
  const std::size_t declared = static_cast<unsigned char>(datagram[1]) |
                               (static_cast<std::size_t>(static_cast<unsigned char>(datagram[2])) << 8);
  const std::size_t held = datagram.size() - kHeaderSize;
  if (declared != held)
    return Unreadable(profile::Say(profile::Msg::AnswerWrongLength, declared, held));
  const std::string data = datagram.substr(kHeaderSize);
  if (data.empty()) return Unreadable(profile::Say(profile::Msg::AnswerEmpty));

  BrowserListing listing;
  // Each instance is a run of "field;" closed by an empty field (";;").
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (start < data.size()) {
    const std::size_t end = data.find(';', start);
    if (end == std::string::npos) return Unreadable(profile::Say(profile::Msg::AnswerEndsInField));
    std::string field = data.substr(start, end - start);
    start = end + 1;
    if (field.find('\0') != std::string::npos) return Unreadable(profile::Say(profile::Msg::AnswerFieldWithNul));
    // Where a name is due, an empty field closes the instance; a value may
    // be empty.
    const bool name_due = fields.size() % 2 == 0;
    if (!name_due || !field.empty()) {
      fields.push_back(std::move(field));
      continue;
    }
    // The empty field that closes an instance.
    BrowserInstance instance;
    std::string problem;
    if (!ReadInstance(fields, instance, problem)) return Unreadable(problem);
    listing.instances.push_back(std::move(instance));
    fields.clear();
  }
  if (!fields.empty()) return Unreadable(profile::Say(profile::Msg::AnswerLastNotClosed));
  if (listing.instances.empty()) return Unreadable(profile::Say(profile::Msg::AnswerNoInstance));
  listing.readable = true;
  return listing;
}

const BrowserInstance* FindInstance(const BrowserListing& listing, const std::string& name) {
  for (const auto& instance : listing.instances)
    if (SameIgnoringCase(instance.name, name)) return &instance;
  return nullptr;
}

}  // namespace velkor::platform
