#pragma once

#include "objweave/JsonBind.h"
#include "objweave/JsonFile.h"
#include "objweave/PlainJsonReader.h"

#include <json/reader.h>
#include <json/value.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace objweave {

// A file whose root is a list, handed out one record at a time. The operation
// file of a large plant parsed whole is a tree of millions of small nodes
// that lives next to everything bound from it; here the text and one
// record's tree are held at a time. A scan of the text finds where each
// record starts and ends, and each is parsed by a reader that builds the
// value jsoncpp would (jsoncpp itself where that reader is not sure), so a
// record's value is the one the whole file would give. Whatever the scan
// is not sure of (comments, deep nesting, a root that is not a list, a
// record the reader refuses or does not read to its end) goes the
// whole-file way, so a malformed file is reported in the whole-file
// reader's words, and an unreadable one as JsonBind::decodeFile reports it.
class JsonListFile {
 public:
  static JsonListFile read(const std::string& path) {
    JsonListFile file;
    file.path_ = path;
    JsonFile read = JsonFile::readText(path);
    JsonBind::refuseUnparsed(read, path);
    file.text_ = std::move(read.text);
    if (!file.split()) file.parseWhole();
    return file;
  }

  // False when the root is not a list: root() holds it then.
  bool isList() const { return whole_ ? whole_->isArray() : true; }
  const Json::Value& root() const { return *whole_; }

  Json::ArrayIndex size() const {
    return whole_ ? (whole_->isArray() ? whole_->size() : 0) : static_cast<Json::ArrayIndex>(spans_.size());
  }

  // Record `i` of the list. Throws the whole file's parse error when the
  // record turns out malformed.
  Json::Value record(Json::ArrayIndex i) {
    if (!whole_) {
      Json::Value value;
      if (parseSpan(spans_[i], value)) return value;
      parseWhole();
    }
    return (*whole_)[i];
  }

  // Record `i` read into `value`. A value that the previous call left as the
  // quick reader built it (and that its holder changed only by assigning
  // plain values) is read over, which saves building most of the tree
  // again; anything else is replaced. Throws as record(i) does.
  void readRecord(Json::ArrayIndex i, Json::Value& value) {
    const bool over = lastPlain_ == &value;
    lastPlain_ = nullptr;
    if (!whole_) {
      if (parseSpan(spans_[i], value, over)) {
        if (plainRead_) lastPlain_ = &value;
        return;
      }
      parseWhole();
    }
    value = (*whole_)[i];
  }

  // Throws the whole file's parse error when a record from `first` on is
  // malformed. A failure found while binding an earlier record must not hide
  // that the file itself cannot be read.
  void refuseMalformedFrom(Json::ArrayIndex first) {
    Json::Value value;
    for (Json::ArrayIndex i = first; !whole_ && i < spans_.size(); ++i) {
      if (!parseSpan(spans_[i], value)) parseWhole();
    }
  }

 private:
  using Span = std::pair<std::size_t, std::size_t>;

  // Nesting the scan hands over to the whole-file reader, well below the
  // depth at which that reader gives up.
  static constexpr int kMaxScannedDepth = 256;

  static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

  // The characters a record's scan has to look at outside strings; the
  // stretches between them (names' colons, numbers, literals, blanks) are
  // passed over unread.
  struct ScanStops {
    bool stops[256] = {};
    constexpr ScanStops() {
      for (const char* c = "\"{}[],/"; *c; ++c) stops[static_cast<unsigned char>(*c)] = true;
    }
  };
  static bool stopsScan(char c) {
    static constexpr ScanStops kStops{};
    return kStops.stops[static_cast<unsigned char>(c)];
  }

  // Where the string whose opening quote is just before `pos` closes, or
  // `end` when it does not. A quote closes it unless an odd number of
  // backslashes runs up to it: each backslash takes the character after it,
  // and a run starts after a character that is not one.
  static const char* closingQuote(const char* pos, const char* end) {
    const char* const content = pos;
    while (pos < end) {
      const char* quote = static_cast<const char*>(std::memchr(pos, '"', static_cast<std::size_t>(end - pos)));
      if (!quote) return end;
      const char* run = quote;
      while (run > content && run[-1] == '\\') --run;
      if ((quote - run) % 2 == 0) return quote;
      pos = quote + 1;
    }
    return end;
  }

  // Finds the records of a root list; false when the text is not plainly
  // one (the whole-file reader then judges it).
  bool split() {
    const char* const text = text_.data();
    const std::size_t end = text_.size();
    std::size_t pos = 0;
    while (pos < end && isBlank(text[pos])) ++pos;
    if (pos == end || text[pos] != '[') return false;
    ++pos;
    while (pos < end && isBlank(text[pos])) ++pos;
    if (pos < end && text[pos] == ']') return onlyBlanksAfter(pos + 1);
    while (pos < end) {
      const std::size_t begin = pos;
      int depth = 0;
      for (;; ++pos) {
        while (pos < end && !stopsScan(text[pos])) ++pos;
        if (pos == end) return false;
        const char c = text[pos];
        if (c == '"') {
          pos = static_cast<std::size_t>(closingQuote(text + pos + 1, text + end) - text);
          if (pos == end) return false;
        } else if (c == '{' || c == '[') {
          if (++depth > kMaxScannedDepth) return false;
        } else if (c == '}' || c == ']') {
          if (depth == 0) break;
          --depth;
        } else if (c == ',') {
          if (depth == 0) break;
        } else {
          return false;  // a comment
        }
      }
      if (text[pos] == '}') return false;
      spans_.emplace_back(begin, pos);
      if (text[pos] == ']') return onlyBlanksAfter(pos + 1);
      ++pos;
    }
    return false;
  }

  bool onlyBlanksAfter(std::size_t pos) const {
    for (; pos < text_.size(); ++pos) {
      if (!isBlank(text_[pos])) return false;
    }
    return true;
  }

  // Parses one record's text; false unless the reader takes it whole.
  // Plain records take the quick reader; what it refuses, jsoncpp judges.
  bool parseSpan(const Span& span, Json::Value& value, bool over = false) {
    const char* begin = text_.data() + span.first;
    const char* end = text_.data() + span.second;
    plainRead_ = over ? plain_.parseOver(begin, end, value) : plain_.parse(begin, end, value);
    if (plainRead_) return true;
    value = Json::Value();
    if (!reader_.parse(begin, end, value, true)) return false;
    for (const char* rest = begin + value.getOffsetLimit(); rest < end; ++rest) {
      if (!isBlank(*rest)) return false;
    }
    return true;
  }

  void parseWhole() {
    spans_.clear();
    spans_.shrink_to_fit();
    JsonFile file = JsonFile::fromText(std::move(text_));
    JsonBind::refuseUnparsed(file, path_);
    whole_.reset(new Json::Value(std::move(file.value)));
  }

  std::string path_;
  std::string text_;
  std::vector<Span> spans_;
  std::unique_ptr<Json::Value> whole_;
  // One reader for every record: each parse starts it afresh, and making
  // one per record cost an allocation of its own on the input's hot path.
  Json::Reader reader_;
  PlainJsonReader plain_;
  // Whether the last parseSpan took the quick reader's value.
  bool plainRead_ = false;
  // The value readRecord last left as the quick reader built it.
  const Json::Value* lastPlain_ = nullptr;
};

}  // namespace objweave
