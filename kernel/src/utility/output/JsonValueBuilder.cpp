/*
 * Builds a Json::Value tree from a stream of begin, end, key and scalar calls. Each element goes
 * through place(), which makes it the root when nothing is open, appends it to the innermost open
 * array, or stores it under the latest key of the innermost open object. Begin and end calls must
 * pair up, and take() hands over the tree and leaves the builder empty.
 */
#include "kernel/utility/JsonValueBuilder.h"

#include <utility>

namespace aps {

Json::Value& JsonValueBuilder::place(Json::Value&& element) {
  if (open_.empty()) {
    root_ = std::move(element);
    return root_;
  }
  Json::Value& container = *open_.back();
  if (container.isArray()) return container.append(std::move(element));
  Json::Value& member = container[key_];
  member = std::move(element);
  return member;
}

// The stack points into the tree itself, so later elements land directly in their container.
void JsonValueBuilder::beginObject() { open_.push_back(&place(Json::Value(Json::objectValue))); }

void JsonValueBuilder::endObject() { open_.pop_back(); }

void JsonValueBuilder::beginArray() { open_.push_back(&place(Json::Value(Json::arrayValue))); }

void JsonValueBuilder::endArray() { open_.pop_back(); }

void JsonValueBuilder::key(std::string_view name) { key_.assign(name.data(), name.size()); }

void JsonValueBuilder::value(const Json::Value& value) { place(Json::Value(value)); }

void JsonValueBuilder::text(std::string_view text) { place(Json::Value(text.data(), text.data() + text.size())); }

void JsonValueBuilder::real(double number) { place(Json::Value(number)); }

void JsonValueBuilder::unsignedInteger(std::uint64_t number) { place(Json::Value(Json::UInt64(number))); }

void JsonValueBuilder::integer(std::int64_t number) { place(Json::Value(Json::Int64(number))); }

void JsonValueBuilder::boolean(bool flag) { place(Json::Value(flag)); }

void JsonValueBuilder::null() { place(Json::Value()); }

Json::Value JsonValueBuilder::take() {
  open_.clear();
  Json::Value taken = std::move(root_);
  root_ = Json::Value();
  return taken;
}

}  // namespace aps
