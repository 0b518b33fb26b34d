// Any bytes written into a JSON document as a key, a string and an array
// item: a real JSON parser reads the document back, and each string is the
// bytes themselves when they are UTF-8, or the bytes with U+FFFD for each one
// that starts no valid sequence.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "profile/Json.h"

namespace {

// What the writer must keep of `text`, worked out by code point here: a
// sequence stands when its lead byte, its continuation bytes and the value
// they make (not overlong, no surrogate, at most U+10FFFF) are all right.
std::string Kept(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
    std::uint32_t cp = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool ok = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; ok && k < length; ++k) {
      const unsigned char b = static_cast<unsigned char>(text[i + k]);
      ok = (b & 0xC0) == 0x80;
      cp = (cp << 6) | (b & 0x3F);
    }
    static const std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    ok = ok && cp >= kLeast[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (!ok) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    out.append(text, i, length);
    i += length;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velkor::profile::JsonWriter;
  const std::string text(reinterpret_cast<const char*>(data), size);
  JsonWriter writer;
  // The text as a key alone in an object of its own, so that no key repeats.
  writer.BeginObject().Key("keyed").BeginObject().Key(text).String(text).EndObject();
  writer.Key("items").BeginArray().String(text).Null().Number(static_cast<std::int64_t>(size));
  writer.EndArray().EndObject();
  const std::string document = writer.Text();
  // No raw control character: only the writer's own line breaks.
  for (char c : document)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\n') __builtin_trap();
  nlohmann::json parsed;
  try {
    parsed = nlohmann::json::parse(document);
  } catch (const nlohmann::json::exception&) {
    __builtin_trap();  // the writer wrote something that is no JSON
  }
  const std::string kept = Kept(text);
  const auto items = parsed.at("items");
  const auto keyed = parsed.at("keyed");
  if (keyed.size() != 1 || !keyed.contains(kept) || keyed.at(kept) != kept) __builtin_trap();
  if (items.size() != 3 || items[0] != kept || !items[1].is_null() || items[2] != size)
    __builtin_trap();
  return 0;
}
