#pragma once

#include "objweave/Binder.h"
#include "objweave/KeyRecorder.h"

#include <json/value.h>

#include <string_view>

namespace objweave {

// A record its owner keeps as raw JSON under `key` and decodes itself (a
// setting whose kind depends on other settings): decoded by the record's
// own keys, an error naming `key` in front of its path, and its keys noted
// under `key` by the key recorder.
template <class R>
void decodeNestedRecord(JsonDecodeBinder* decoder, std::string_view key, const Json::Value& json, R& record) {
  const KeyRecorder::Node node(key);
  bindUnderNode(key, [&] { JsonDecodeBinder::SetBindMemberFunctionCaller::call(json, &record, decoder); });
}

// Where such a record is absent: the key recorder probes its keys.
template <class R>
void probeNestedRecord(JsonDecodeBinder* decoder, std::string_view key) {
  if (!KeyRecorder::isOn()) return;
  const KeyRecorder::Node node(key);
  detail::KeyProbe<R>::probe(decoder);
}

}  // namespace objweave
