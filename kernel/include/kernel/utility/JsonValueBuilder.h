#pragma once

#include <string>
#include <vector>

#include <json/value.h>

#include "kernel/utility/JsonSink.h"

namespace aps {

// Gathers what a record routine writes into the `Json::Value` tree that the
// same pieces describe: scalars take jsoncpp's own types (unsigned integers
// stay unsigned), whole values are copied with their comments. Member order
// is jsoncpp's business here, so it accepts members in any order.
class JsonValueBuilder final : public JsonSink {
 public:
  void beginObject() override;
  void endObject() override;
  void beginArray() override;
  void endArray() override;
  void key(std::string_view name) override;

  void value(const Json::Value& value) override;
  void text(std::string_view text) override;
  void real(double number) override;
  void unsignedInteger(std::uint64_t number) override;
  void integer(std::int64_t number) override;
  void boolean(bool flag) override;
  void null() override;

  // The value written at the top; null when nothing was. Leaves the
  // builder empty.
  Json::Value take();

 private:
  Json::Value& place(Json::Value&& element);

  Json::Value root_;
  // The open containers, innermost last; map nodes keep their addresses.
  std::vector<Json::Value*> open_;
  std::string key_;
};

}  // namespace aps
