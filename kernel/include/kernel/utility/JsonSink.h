#pragma once

#include <cstdint>
#include <string_view>

namespace Json {
class Value;
}

namespace boost {
namespace posix_time {
class ptime;
}
}  // namespace boost

namespace aps {

// Where a routine that describes a record puts it, one piece at a time:
// either straight into a file's text (`CompactJsonWriter`) or into a tree
// for the callers that inspect or merge records (`JsonValueBuilder`). A
// record described once reaches both forms with the same content.
//
// Containers are opened and closed in pairs; inside an object every value
// or container follows its `key`, and members come in ascending byte order
// of their names (the text form does not reorder them). A whole value is
// for what the record passes through as it stands (parsed extras, failure
// reasons).
class JsonSink {
 public:
  virtual ~JsonSink() = default;

  virtual void beginObject() = 0;
  virtual void endObject() = 0;
  virtual void beginArray() = 0;
  virtual void endArray() = 0;
  // The next value or container is this member's.
  virtual void key(std::string_view name) = 0;

  virtual void value(const Json::Value& value) = 0;
  virtual void text(std::string_view text) = 0;
  virtual void real(double number) = 0;
  virtual void unsignedInteger(std::uint64_t number) = 0;
  virtual void integer(std::int64_t number) = 0;
  virtual void boolean(bool flag) = 0;
  virtual void null() = 0;
  // A time point as text in the form of libkestrel::time2str.
  virtual void time(const boost::posix_time::ptime& t);
};

}  // namespace aps
