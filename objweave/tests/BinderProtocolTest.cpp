/*
 * Runs small records through the binding protocol in both directions: each record lists its
 * members in one setBind, and the implementation behind the Binder decides whether that call reads
 * JSON, writes it or does nothing. Reading cases compare whole error texts, made of the key path,
 * a blank and the reason. Other cases look at state that outlives a single bind call, namely the
 * visited and written key lists and the decoder's current class register. The scoped register
 * cases depend on two file-level pointers that must be set before a ScopedOuter is bound. The last
 * cases check how a key is looked up.
 */
#include "BindTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using objweave::Binder;
using objweave::ClassRegister;
using objweave::JsonDecodeBinder;
using objweave::JsonEncodeBinder;
using objweave::Object;
using objweave::ParseErrorException;
using namespace objweavetest;

namespace {

// The texts are in enumerator order, so Backward, with value 1, is written as "backward". Matching
// is case-sensitive: "Forward" is refused in the error cases below.
struct Mode {
  enum Type { Forward, Backward };
  static const char* enum_str_info[];
  // Must equal the number of strings, because the array is declared here without a bound and its
  // size can't be taken from this declaration.
  static const int enum_str_info_len = 2;
};
const char* Mode::enum_str_info[] = {"forward", "backward"};

struct Inner {
  std::string name;
  int count = 1;
  boost::shared_ptr<Object> child;
  void setBind(Binder* binder, bool) {
    // A null default makes the key required: absent or null, it raises "name not found".
    binder->bind("name", name, nullptr);
    // The default is the member itself, so an absent or null key leaves the current value in
    // place.
    binder->bind("count", count, &count);
    // With an empty pointer as default, child may be absent when reading, and an empty child
    // writes no key at all.
    binder->bindDynamicTypeImp("child", child, boost::shared_ptr<Object>());
  }
};

// Covers the scalar kinds, an enum, raw JSON and a nested record. Only name is required and it is
// bound first, so the error cases aimed at another member have to supply a name as well.
struct Settings {
  std::string name = "n";
  int count = 1;
  unsigned int width = 2;
  unsigned long big = 3;
  float scale = 0.5f;
  double ratio = 0.25;
  bool flag = false;
  objweave::EnumHelper<Mode> mode;
  Json::Value extra;
  Inner inner;
  void setBind(Binder* binder, bool) {
    binder->bind("name", name, nullptr);
    binder->bind("count", count, &count);
    binder->bind("width", width, &width);
    binder->bind("big", big, &big);
    binder->bind("scale", scale, &scale);
    binder->bind("ratio", ratio, &ratio);
    binder->bind("flag", flag, &flag);
    binder->bind("mode", mode, &mode);
    binder->bind("extra", extra, &extra);
    // Inner's own required name is checked only when this key is present: {"name": "x"} reads,
    // while {"name": "x", "inner": {}} fails with "inner.name not found".
    binder->bind("inner", inner, &inner);
  }
};

struct Gadget : Object {
  void setBind(Binder*, bool) {}
};

struct ErrorCase {
  const char* json;
  bool lenient;
  std::string expected;  // what() of the error, or "<no error>"
};

}  // namespace

// Every error path of the binding protocol and of the scalar kinds: the exact
// text, which is the key path joined by "." and the reason.
TEST(BinderProtocol, ErrorPathsCarryTheirKeyPath) {
  // These reasons come from the JSON library, so they are captured at run time instead of being
  // spelled out, and the expected texts follow the wording of the library in use.
  const std::string asIntOfObject = libraryMessage([] { Json::Value(Json::objectValue).asInt(); });
  const std::string asUIntOfNegative = libraryMessage([] { Json::Value(-4).asUInt(); });
  const std::string asStringOfArray = libraryMessage([] { Json::Value(Json::arrayValue).asString(); });
  // The spelling of typeid names depends on the compiler, so it can't be a literal here.
  const std::string modeType = typeid(Mode::Type).name();

  // An error at the top level has an empty path, so its text starts with the blank. An unknown key
  // is named in the reason and not in the path, and the smallest one is reported: "b" stands first
  // in the text, yet [a] is named. " -4" is a text that the C conversion to unsigned long would
  // accept and wrap to a huge number; here it must be refused.
  const std::vector<ErrorCase> cases = {
      {"{}", false, "name not found"},
      {R"({"name": null})", false, "name not found"},
      {R"({"name": "x", "b": 1, "a": 2})", false, " unknown json key:[a]"},
      {R"({"name": "x", "b": 1, "a": 2})", true, "<no error>"},
      {R"({"name": "x", "inner": {"name": "i", "zz": 1}})", false, "inner unknown json key:[zz]"},
      {R"({"name": "x", "inner": {"name": "i", "zz": {"deep": 1}}})", true, "<no error>"},
      {R"({"name": "x", "inner": {}})", false, "inner.name not found"},
      // A record read from a text fails as a whole, under its own key.
      {R"({"name": "x", "inner": "text"})", false, "inner should be a object"},
      {R"({"name": "x", "inner": [1]})", false, "inner should be a object"},
      {R"({"name": "x", "count": {}})", false, "count " + asIntOfObject},
      {R"({"name": "x", "count": "abc"})", false, "count cant not parse [abc] as int"},
      {R"({"name": "x", "count": "99999999999"})", false, "count cant not parse [99999999999] as int"},
      {R"({"name": "x", "ratio": ""})", false, "ratio cant not parse [] as double"},
      {R"({"name": "x", "scale": "x1"})", false, "scale cant not parse [x1] as float"},
      {R"({"name": "x", "width": "-4"})", false, "width cant not parse [-4] as unsigned int"},
      {R"({"name": "x", "big": " -4"})", false, "big cant not parse [ -4] as unsigned long"},
      {R"({"name": "x", "width": -4})", false, "width " + asUIntOfNegative},
      {R"({"name": "x", "mode": "Forward"})", false, "mode " + modeType + " value is [Forward]"},
      {R"({"name": ["a"]})", false, "name " + asStringOfArray},
      {R"({"name": "x", "inner": {"name": "i", "child": {"Nope": {}}}})", false, "inner.child Nope miss register"},
      {R"({"name": "x", "inner": {"name": "i", "child": {}}})", false,
       "inner.child DynamicType object must have a unique key as it's type"},
  };
  // Holds one class under another name, so looking up "Nope" misses in a register that is present
  // and not empty.
  ClassRegister reg;
  reg.regClass<Gadget>("gadget");
  for (const ErrorCase& c : cases) {
    // Made anew for each case, since a read that fails on a later key may already have assigned
    // the earlier members.
    Settings settings;
    // A missed class prints a line. The capture has to end before the next round, because
    // googletest allows only one stdout capture at a time.
    testing::internal::CaptureStdout();
    EXPECT_EQ(parseErrorOf([&] { decodeInto(parseJson(c.json), settings, c.lenient, &reg); }), c.expected)
        << c.json << (c.lenient ? " (lenient)" : "");
    testing::internal::GetCapturedStdout();
  }
}

// The failure starts two levels down, in inner.child, and must arrive as exactly
// ParseErrorException, with its path listed from the outermost key inwards.
TEST(BinderProtocol, DerivedErrorKindsAreNotKeptPastTheFirstBinder) {
  ClassRegister reg;
  Settings settings;
  testing::internal::CaptureStdout();
  const testsupport::Thrown thrown = testsupport::thrownBy([&] {
    decodeInto(parseJson(R"({"name": "x", "inner": {"name": "i", "child": {"Nope": {}}}})"), settings, false, &reg);
  });
  EXPECT_EQ(thrown.type, "objweave::ParseErrorException");
  // A failed EXPECT does not end the test, so the pointer is checked before use in case another
  // type was thrown.
  if (const auto* error = thrown.as<ParseErrorException>()) {
    EXPECT_EQ(error->getKeyPath(), (std::vector<std::string>{"inner", "child"}));
    EXPECT_EQ(error->getReason(), "Nope miss register");
  }
  // The exact text also shows that the line is printed once, though the error passes through two
  // enclosing keys.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR can not find class 'Nope'\n");
}

// Each enclosing level puts its key in front of the path while the error travels up: "k" and then
// "r" gives "r.k".
TEST(BinderProtocol, KeyPathGrowsOutwards) {
  ParseErrorException error("not found");
  EXPECT_STREQ(error.what(), " not found");
  error.addParentNodeName("k");
  EXPECT_STREQ(error.what(), "k not found");
  error.addParentNodeName("r");
  EXPECT_STREQ(error.what(), "r.k not found");
  EXPECT_STREQ(ParseErrorException("key", "bad").what(), "key bad");
}

TEST(BinderProtocol, AbsentAndNullKeys) {
  // Keys bound but absent count as visited; optional nulls take their default.
  Settings settings;
  // Differs from the initial 1, so finding 9 afterwards shows that the default was taken from the
  // member as it stood when bound.
  settings.count = 9;
  decodeInto(parseJson(R"({"name": "x", "count": null, "extra": null})"), settings);
  EXPECT_EQ(settings.count, 9);
  EXPECT_TRUE(settings.extra.isNull());

  // A null JSON value reads every key as absent.
  Settings fromNull;
  EXPECT_EQ(parseErrorOf([&] { decodeInto(Json::Value(), fromNull); }), "name not found");
}

TEST(BinderProtocol, BinderWithoutAnEncoderOrDecoderBindsNothing) {
  struct OtherImp : objweave::BinderImpBase {};
  OtherImp other;
  // A number can be read into a string member, so name would become "5" if anything were decoded.
  Json::Value json = parseJson(R"({"name": 5})");
  // A null implementation and one that is neither encoder nor decoder must behave alike. The casts
  // give both list elements one type, which the loop needs to deduce the list.
  for (objweave::BinderImpBase* imp : {static_cast<objweave::BinderImpBase*>(nullptr),
                                       static_cast<objweave::BinderImpBase*>(&other)}) {
    Binder binder(imp, &json);
    Settings settings;
    EXPECT_NO_THROW(settings.setBind(&binder, true));
    EXPECT_EQ(settings.name, "n");
    EXPECT_TRUE(binder.getVisitedKeys().empty());
    EXPECT_TRUE(binder.getWrittenKeys().empty());
  }
}

TEST(BinderProtocol, EncodingWritesEveryBoundKey) {
  Settings settings;
  // Not the first enumerator, so the expected "backward" can't come from a default value.
  settings.mode.setValue(Mode::Backward);
  // Unsigned members are written as unsigned JSON numbers; compare the texts.
  EXPECT_EQ(encodeOf(settings).toStyledString(),
            parseJson(R"({"name": "n", "count": 1, "width": 2, "big": 3, "scale": 0.5, "ratio": 0.25,
                "flag": false, "mode": "backward", "extra": null, "inner": {"name": "", "count": 1}})")
                .toStyledString());

  // Binding a key twice overwrites the JSON value, leaving 2, but records the key both times. The
  // empty optional adds neither a JSON key nor an entry in the list.
  struct Twice {
    int value = 1;
    boost::shared_ptr<int> optional;
    void setBind(Binder* binder, bool) {
      binder->bind("v", value, &value);
      value = 2;
      binder->bind("v", value, &value);
      binder->bind("optional", optional);
    }
  } twice;
  JsonEncodeBinder encoder;
  Json::Value json;
  Binder binder(&encoder, &json);
  twice.setBind(&binder, false);
  EXPECT_EQ(json, parseJson(R"({"v": 2})"));
  EXPECT_EQ(binder.getWrittenKeys(), (std::vector<std::string>{"v", "v"}));
}

namespace {

// Binding functions that scope their own family's register.
ClassRegister* outerRegister = nullptr;
// setBind has no parameter for a register, so both pointers carry one to it. They refer to locals
// of the test below and are valid only while it runs.
ClassRegister* innerRegister = nullptr;

struct ScopedInner {
  boost::shared_ptr<Object> item;
  void setBind(Binder* binder, bool) {
    // The guard needs a name: a discarded temporary would roll the register back before item is
    // bound.
    auto guard = binder->getBinderImp()->regClassRegisterWithAutoRollBack(innerRegister);
    binder->bindDynamicTypeImp("item", item, nullptr);
  }
};

// The guard in ScopedInner ends when inner has been bound, so after is looked up in the outer
// register again.
struct ScopedOuter {
  ScopedInner inner;
  boost::shared_ptr<Object> after;
  void setBind(Binder* binder, bool) {
    auto guard = binder->getBinderImp()->regClassRegisterWithAutoRollBack(outerRegister);
    binder->bind("inner", inner, nullptr);
    binder->bindDynamicTypeImp("after", after, nullptr);
  }
};

struct OuterKind : Object {
  void setBind(Binder*, bool) {}
};
// Shares the name "kind" with OuterKind, so the type of the created object tells which register
// was in force.
struct InnerKind : Object {
  void setBind(Binder*, bool) {}
};

}  // namespace

TEST(BinderProtocol, ScopedRegistersAreRestoredInOrder) {
  ClassRegister outer, inner, caller;
  outer.regClass<OuterKind>("kind");
  inner.regClass<InnerKind>("kind");
  outerRegister = &outer;
  innerRegister = &inner;

  JsonDecodeBinder decoder;
  // This register stays empty, so "kind" can be found only through the registers that the binding
  // functions set.
  decoder.setClassRegister(&caller);
  ScopedOuter object;
  JsonDecodeBinder::SetBindMemberFunctionCaller::call(
      parseJson(R"({"inner": {"item": {"kind": {}}}, "after": {"kind": {}}})"), &object, &decoder);
  EXPECT_NE(dynamic_cast<InnerKind*>(object.inner.item.get()), nullptr);
  EXPECT_NE(dynamic_cast<OuterKind*>(object.after.get()), nullptr);
  EXPECT_EQ(decoder.getClassRegister(), &caller);

  // Also restored when the binding throws.
  ScopedOuter failing;
  testing::internal::CaptureStdout();
  // Thrown while both guards are alive. Unwinding destroys the inner one first, then the outer
  // one, which brings back the caller's register.
  EXPECT_THROW(JsonDecodeBinder::SetBindMemberFunctionCaller::call(
                   parseJson(R"({"inner": {"item": {"missing": {}}}})"), &failing, &decoder),
               ParseErrorException);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(decoder.getClassRegister(), &caller);
}

// A key is found by its exact bytes whatever the object's size: near misses
// (a prefix, a longer key, one with a NUL inside) are other keys, and a
// required key among many is still missed when absent.
TEST(BinderProtocol, FindsKeysByTheirBytesInObjectsOfAnySize) {
  // Four fixed keys are added to the decoys, so 0 decoys gives 4 members and 31 gives 35; name
  // later adds one more.
  for (const int decoys : {0, 3, 29, 30, 31, 40}) {
    Json::Value object(Json::objectValue);
    for (int i = 0; i < decoys; ++i) object["decoy" + std::to_string(i)] = i;
    object["nam"] = "prefix";
    object["names"] = "longer";
    // The explicit length of 6 keeps the NUL and the x; built from the bare pointer, the string
    // would end at the NUL and be "name" itself.
    object[std::string("name\0x", 6)] = "with a NUL";
    object["count"] = 7;
    SCOPED_TRACE(object.size());
    // Lenient, because a strict read would also object to the decoys. A required key is still
    // enforced.
    EXPECT_EQ("name not found", parseErrorOf([&] {
                Inner read;
                decodeInto(object, read, true);
              }));
    object["name"] = "exact";
    Inner read;
    decodeInto(object, read, true);
    EXPECT_EQ("exact", read.name);
    EXPECT_EQ(7, read.count);
  }
}

// Short names are compared by a word built from a few of their bytes: a name
// that differs from a member's in any one byte, at any length, is absent.
TEST(BinderProtocol, ShortKeysDifferingInOneByteAreOtherKeys) {
  // Holds no 'z', so putting one at any position gives a different name. Lengths 1 to 10 make 55
  // near misses.
  const std::string letters = "abcdefghij";
  for (std::size_t length = 1; length <= letters.size(); ++length) {
    const std::string name = letters.substr(0, length);
    Json::Value object(Json::objectValue);
    object[name] = 1;
    JsonDecodeBinder decoder;
    Binder binder(&decoder, &object);
    SCOPED_TRACE(name);
    EXPECT_FALSE(binder.decodesNothingAt(name));
    for (std::size_t at = 0; at < length; ++at) {
      std::string other = name;
      other[at] = 'z';
      EXPECT_TRUE(binder.decodesNothingAt(other)) << other;
    }
  }
}
