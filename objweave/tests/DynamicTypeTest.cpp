/*
 * Decodes JSON in which an object's single key names the class to create, then compares the
 * resulting objects, the exact error text and the lines printed to stdout. A decoder looks the
 * name up in the register that steps() fills, creates the object and passes the value under that
 * key to the object's setBind, so nested steps repeat the same path one level deeper. The register
 * has to be set before decoding, since even a known class fails without one. Lists, keyless lists
 * and single members are covered, in strict and lenient mode, and the encoder is checked by
 * reading its output back.
 */
#include "BindTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using objweave::Binder;
using objweave::ClassRegister;
using objweave::JsonDecodeBinder;
using objweave::Object;
using objweave::ParseErrorException;
using namespace objweavetest;

namespace {

// The null default makes the key required: a solve step with an empty limit object fails with
// "limit.name not found".
struct Limit {
  std::string name;
  void setBind(Binder* binder, bool) { binder->bind("name", name, nullptr); }
};

struct Step : Object {};

struct Load : Step {
  std::string file = "in.json";
  // The member serves as its own default, so an absent key leaves "in.json" in place.
  void setBind(Binder* binder, bool) { binder->bind("file", file, &file); }
};

struct Solve : Step {
  int rounds = 1;
  boost::shared_ptr<Limit> limit;
  void setBind(Binder* binder, bool) {
    binder->bind("rounds", rounds, &rounds);
    // Bound without a default, yet optional: {"solve": {}} decodes without a limit, and a null
    // limit is left out when the step is written.
    binder->bind("limit", limit);
  }
};

// A step that holds steps, which lets the tests check key paths such as modules.0.modules.0 for an
// error inside the inner list.
struct Chain : Step {
  std::vector<boost::shared_ptr<Step>> modules;
  void setBind(Binder* binder, bool) { binder->bindDynamicTypeImp("modules", modules, nullptr); }
};

// Derives from Object but not from Step. It can be registered, yet a list of Step refuses it with
// the same "miss register" error as an unknown name.
struct NotAStep : Object {
  void setBind(Binder*, bool) {}
};

// The shape of a configuration file: an ordered list of modules named by class.
struct Conf {
  std::vector<boost::shared_ptr<Step>> modules;
  void setBind(Binder* binder, bool) { binder->bindDynamicTypeImp("modules", modules, nullptr); }
};

// One register shared by the tests and filled on the first call. Being static, it outlives the
// decoders that are given its address. The names are registered in lower case, but the tests also
// find them as "SOLVE", "Chain" and "LOAD".
ClassRegister& steps() {
  static ClassRegister reg;
  static bool filled = false;
  if (!filled) {
    reg.regClass<Load>("load");
    reg.regClass<Solve>("solve");
    reg.regClass<Chain>("chain");
    reg.regClass<NotAStep>("notAStep");
    filled = true;
  }
  return reg;
}

// Collects the name stored in each object, which keeps the spelling used in the JSON: an element
// read from "SOLVE" reports "SOLVE", not the registered "solve".
std::vector<std::string> namesOf(const std::vector<boost::shared_ptr<Step>>& modules) {
  std::vector<std::string> names;
  for (const auto& module : modules) names.push_back(module->getObjGenName());
  return names;
}

}  // namespace

TEST(DynamicType, ErrorPathsOfModuleLists) {
  // An absent list and one of the wrong type give the same text. An error inside an element
  // carries its zero-based index, so a bad rounds in the fourth element is reported at
  // modules.3.rounds. With this decoder's settings an unknown class names just the list, without
  // the index.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"{}", "modules.modules should be a object array"},
      {R"({"modules": 5})", "modules.modules should be a object array"},
      {R"({"modules": [{"load": {}}, "x"]})", "modules.modules should be a object"},
      {R"({"modules": [{"load": {}}, {"load": {}, "solve": {}}]})",
       "modules.1 DynamicType object must have a unique key as it's type"},
      {R"({"modules": [{"load": {}}, {}]})", "modules.1 DynamicType object must have a unique key as it's type"},
      {R"({"modules": [{"Nope": {}}]})", "modules Nope miss register"},
      {R"({"modules": [{"notAStep": {}}]})", "modules notAStep miss register"},
      {R"({"modules": [{"load": {}}, {"solve": {}}, {"load": {}}, {"solve": {"rounds": "x"}}]})",
       "modules.3.rounds cant not parse [x] as int"},
      {R"({"modules": [{"load": {"bogus": 1}}]})", "modules.0 unknown json key:[bogus]"},
      {R"({"modules": [{"chain": {"modules": [{"solve": {"limit": {}}}]}}]})",
       "modules.0.modules.0.limit.name not found"},
      {R"({"modules": [{"chain": {"modules": [{"Nope": {}}]}}]})", "modules.0.modules Nope miss register"},
  };
  // One decoder serves all rows, so a key path left over from a failed row would show up in the
  // error of the next one.
  JsonDecodeBinder decoder;
  decoder.setClassRegister(&steps());
  for (const auto& c : cases) {
    Conf conf;
    // Rows with an unknown class also print a line. It is captured to keep it out of the test
    // output and is compared in the next test instead.
    testing::internal::CaptureStdout();
    EXPECT_EQ(parseErrorOf([&] { JsonDecodeBinder::SetBindMemberFunctionCaller::call(parseJson(c.first), &conf, &decoder); }),
              c.second)
        << c.first;
    testing::internal::GetCapturedStdout();
  }
  Conf conf;
  // No register is passed here. The list itself is accepted, and the failure comes at its first
  // element, hence the index 0.
  EXPECT_EQ(parseErrorOf([&] { decodeInto(parseJson(R"({"modules": [{"load": {}}]})"), conf); }),
            "modules.0 no class register");
}

TEST(DynamicType, StrictListFailsOnUnknownClassLenientSkipsIt) {
  // The unknown class stands between two known ones, so the lenient run shows that decoding goes
  // on after the skipped element.
  const Json::Value json = parseJson(R"({"modules": [{"load": {"file": "a"}}, {"Missing": {}}, {"SOLVE": {"rounds": 3}}]})");
  Conf strict;
  testing::internal::CaptureStdout();
  EXPECT_EQ(parseErrorOf([&] { decodeInto(json, strict, false, &steps()); }), "modules Missing miss register");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR can not find class 'Missing'\n");

  Conf lenient;
  testing::internal::CaptureStdout();
  decodeInto(json, lenient, true, &steps());
  // Skipping is not silent: the lenient run prints the same line as the strict one.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR can not find class 'Missing'\n");
  EXPECT_EQ(namesOf(lenient.modules), (std::vector<std::string>{"load", "SOLVE"}));
  // A cast to a reference throws on the wrong class, so a mix-up fails the test instead of reading
  // through a null pointer.
  EXPECT_EQ(dynamic_cast<Load&>(*lenient.modules[0]).file, "a");
  EXPECT_EQ(dynamic_cast<Solve&>(*lenient.modules[1]).rounds, 3);

  // Lenient decoding hides no other error.
  Conf other;
  // The expected reason is taken from the JSON library at run time, so the test does not depend on
  // that library's wording.
  EXPECT_EQ(parseErrorOf([&] { decodeInto(parseJson(R"({"modules": [{"solve": {"rounds": {}}}]})"), other, true, &steps()); }),
            "modules.0.rounds " + objweavetest::libraryMessage([] { Json::Value(Json::objectValue).asInt(); }));
}

TEST(DynamicType, ADecoderThatRefusesUnknownClassesFailsUnderTheElementsIndex) {
  // A configuration is read leniently, yet a class no register holds must
  // not vanish from it: the refusal names the element at every depth, strict
  // or lenient, and the line of the register is printed as for a strict one.
  struct Case {
    const char* json;
    std::string error;
    const char* missing;
  };
  // The second row leaves missing empty: notAStep is in the register, so no "can not find class"
  // line is printed although the element is still refused.
  const std::vector<Case> cases = {
      {R"({"modules": [{"load": {}}, {"Missing": {}}, {"solve": {}}]})", "modules.1 Missing miss register", "Missing"},
      {R"({"modules": [{"notAStep": {}}]})", "modules.0 notAStep miss register", ""},
      {R"({"modules": [{"load": {}}, {"chain": {"modules": [{"solve": {}}, {"Gone": {}}]}}]})",
       "modules.1.modules.1 Gone miss register", "Gone"},
  };
  // Both modes must give the same error and output, because the refusal set below takes precedence
  // over lenient skipping.
  for (const bool lenient : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.json) + (lenient ? " (lenient)" : " (strict)"));
      JsonDecodeBinder decoder;
      decoder.setLenient(lenient);
      decoder.setRefusesUnknownClasses(true);
      decoder.setClassRegister(&steps());
      Conf conf;
      testing::internal::CaptureStdout();
      EXPECT_EQ(parseErrorOf([&] { JsonDecodeBinder::SetBindMemberFunctionCaller::call(parseJson(c.json), &conf, &decoder); }),
                c.error);
      const std::string printed = testing::internal::GetCapturedStdout();
      EXPECT_EQ(printed, *c.missing ? "ERROR can not find class '" + std::string(c.missing) + "'\n" : std::string());
    }
  }

  // The list without a key refuses the same way.
  JsonDecodeBinder decoder;
  decoder.setLenient(true);
  decoder.setRefusesUnknownClasses(true);
  decoder.setClassRegister(&steps());
  std::vector<boost::shared_ptr<Step>> keyless;
  testing::internal::CaptureStdout();
  // Without a key the path starts at the element's index, so the second element is reported as
  // plain 1.
  EXPECT_EQ(parseErrorOf([&] { decoder.bindDynamicTypeWithoutKey(parseJson(R"([{"load": {}}, {"Missing": {}}])"), keyless, nullptr); }),
            "1 Missing miss register");
  testing::internal::GetCapturedStdout();
}

TEST(DynamicType, ListsAppendAndWriteBackInOrder) {
  Conf conf;
  // Already in the list before decoding, which must append to it: one element here plus two from
  // the JSON makes the three asserted below.
  conf.modules.push_back(boost::make_shared<Load>());
  decodeInto(parseJson(R"({"modules": [{"Chain": {"modules": [{"load": {"file": "b"}}]}}, {"solve": {"limit": {"name": "l"}}}]})"),
             conf, false, &steps());
  ASSERT_EQ(conf.modules.size(), 3u);
  conf.modules.erase(conf.modules.begin());  // a plain object has no JSON form

  const Json::Value written = encodeOf(conf);
  // The written form spells the class as it was read, "Chain", and includes rounds with its
  // default 1 although the input left it out.
  EXPECT_EQ(written, parseJson(R"({"modules": [{"Chain": {"modules": [{"load": {"file": "b"}}]}},
                                               {"solve": {"rounds": 1, "limit": {"name": "l"}}}]})"));
  Conf again;
  decodeInto(written, again, false, &steps());
  // The steps define no equality, so the two configurations are compared through their encoded
  // forms.
  EXPECT_EQ(encodeOf(again), written);

  Conf empty;
  decodeInto(parseJson(R"({"modules": []})"), empty, false, &steps());
  EXPECT_TRUE(empty.modules.empty());
  // An empty list writes no key at all, so the result is a null value rather than an object with
  // an empty array.
  EXPECT_EQ(encodeOf(empty), Json::Value());
}

namespace {

// Binds a single step in three ways: required, with a default given as JSON, and with a default
// given as an object.
struct Members {
  Step* raw = nullptr;
  boost::shared_ptr<Step> withJsonDefault;
  boost::shared_ptr<Step> withObjectDefault;
  boost::shared_ptr<Step> objectDefault;
  Json::Value jsonDefault = parseJson(R"({"solve": {"rounds": 5}})");
  std::vector<boost::shared_ptr<Step>> keyless;
  // Decoding allocates the step behind raw and this struct owns it. A Members must therefore not
  // be copied, or two destructors would delete the same step.
  ~Members() { delete raw; }
  void setBind(Binder* binder, bool) {
    binder->bindDynamicTypeImp("raw", raw, nullptr);
    // The default is decoded like a value from the input, so an absent key yields a new Solve with
    // rounds 5.
    binder->bindDynamicTypeImp("withJsonDefault", withJsonDefault, &jsonDefault);
    binder->bindDynamicTypeImp("withObjectDefault", withObjectDefault, objectDefault);
  }
};

struct KeylessList {
  std::vector<boost::shared_ptr<Step>> modules;
  void setBind(Binder* binder, bool) { binder->bindDynamicTypeImpWithoutKey(modules, nullptr); }
};

}  // namespace

TEST(DynamicType, SingleMembersAndTheirDefaults) {
  Members members;
  members.objectDefault = boost::make_shared<Load>();
  // The explicit null for withObjectDefault counts as absent and selects the object default, while
  // withJsonDefault is left out altogether.
  decodeInto(parseJson(R"({"raw": {"LOAD": {"file": "r"}}, "withObjectDefault": null})"), members, false, &steps());
  ASSERT_NE(dynamic_cast<Load*>(members.raw), nullptr);
  EXPECT_EQ(members.raw->getObjGenName(), "LOAD");
  EXPECT_EQ(dynamic_cast<Solve&>(*members.withJsonDefault).rounds, 5);
  EXPECT_EQ(members.withObjectDefault, members.objectDefault);  // shared, not copied

  const std::vector<std::pair<const char*, std::string>> cases = {
      {"{}", "raw DynamicType object must have a unique key as it's type"},
      {R"({"raw": null})", "raw DynamicType object must have a unique key as it's type"},
      {R"({"raw": {"load": {}, "solve": {}}})", "raw DynamicType object must have a unique key as it's type"},
      {R"({"raw": "load"})", "raw " + objweavetest::libraryMessage([] { Json::Value("load").getMemberNames(); })},
      {R"({"raw": {"load": {}}, "withJsonDefault": {"solve": {"limit": {"name": 1, "x": 0}}}})",
       "withJsonDefault.limit unknown json key:[x]"},
  };
  for (const auto& c : cases) {
    // A fresh object for each row. In the last row raw is bound before the failure, and the
    // destructor frees that step.
    Members failing;
    EXPECT_EQ(parseErrorOf([&] { decodeInto(parseJson(c.first), failing, false, &steps()); }), c.second) << c.first;
  }

  // An empty member with an object default writes nothing but its key.
  Members empty;
  empty.raw = new Load();
  objweave::JsonEncodeBinder encoder;
  Json::Value json;
  // The binder is driven by hand because its list of written keys is needed as well as the JSON. A
  // key is recorded there even when its member wrote nothing.
  Binder binder(&encoder, &json);
  empty.setBind(&binder, false);
  EXPECT_FALSE(json.isMember("withObjectDefault"));
  EXPECT_EQ(binder.getWrittenKeys(), (std::vector<std::string>{"raw", "withJsonDefault", "withObjectDefault"}));
}

TEST(DynamicType, KeylessListIsTheWholeValue) {
  KeylessList list;
  decodeInto(parseJson(R"([{"load": {}}, {"solve": {"rounds": 2}}])"), list, false, &steps());
  EXPECT_EQ(namesOf(list.modules), (std::vector<std::string>{"load", "solve"}));
  EXPECT_EQ(encodeOf(list), parseJson(R"([{"load": {"file": "in.json"}}, {"solve": {"rounds": 2}}])"));
  KeylessList failing;
  // An element that is not an object is reported with an empty key path, hence the leading blank.
  // An error inside an element does carry its index, as the next check shows.
  EXPECT_EQ(parseErrorOf([&] { decodeInto(parseJson(R"([{"load": {}}, 3])"), failing, false, &steps()); }),
            " should be a object");
  EXPECT_EQ(parseErrorOf([&] { decodeInto(parseJson(R"([{"load": {"x": 1}}])"), failing, false, &steps()); }),
            "0 unknown json key:[x]");
}
