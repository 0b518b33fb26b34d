// JSON text (RFC 8259) for the reports that tools read: strings escaped so
// that any text, even invalid UTF-8, gives a document a parser accepts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace velkor::profile {

// `text` as a JSON string, quotes included. The quote and the backslash are
// escaped with a backslash, control characters (and DEL, U+2028, U+2029) as
// \uXXXX; other UTF-8 passes through. A byte that does not belong to a valid
// UTF-8 sequence (an overlong form, a surrogate, past U+10FFFF, cut short)
// becomes U+FFFD.
std::string JsonString(const std::string& text);

// Writes one JSON document, indented by two spaces a level. Calls must nest
// as the document does (a Key before each value inside an object).
class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(const std::string& name);
  JsonWriter& String(const std::string& text);
  JsonWriter& Number(std::int64_t number);
  JsonWriter& Null();
  JsonWriter& Bool(bool value);
  // The document, ending with a line break once the outermost value is closed.
  std::string Text() const { return out_ + "\n"; }

 private:
  void BeforeValue();
  void Open(char bracket);
  void Close(char bracket);

  std::string out_;
  std::vector<int> counts_;  // values written so far in each open object or array
  bool after_key_ = false;
};

}  // namespace velkor::profile
