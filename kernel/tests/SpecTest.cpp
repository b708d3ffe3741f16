// Specs and spec requests as the input files give them: created by registered
// class name, ordered by name and key part, and matched request against spec.
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/SpecList.h"
#include "kernel/obj/SpecReq.h"
#include "objweave/Binder.h"
#include "specs/RegisterSpecClasses.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"

namespace {

using aps::RegistersKey;
using aps::RegistersManager;
using aps::Spec;
using aps::SpecReq;
using testsupport::parseJson;

using specs::registerSpecClasses;

// The JSON has one outer key that names the class and holds its fields, as in {"numSpec": {"name":
// "w", "value": 5}}. Classes are registered before createObj looks that name up, and since this
// runs for each spec built, registering again has to do no harm.
boost::shared_ptr<Spec> spec(const std::string& json) {
  registerSpecClasses();
  return RegistersManager::createObj<boost::shared_ptr<Spec>>(RegistersKey::SPEC, json);
}

// Works as spec() does, but looks the class up under the request key. The two registers are
// separate: a list of specs that holds a numSpecReq fails with "miss register" in
// BindingErrorsNameTheKeyPath.
boost::shared_ptr<SpecReq> request(const std::string& json) {
  registerSpecClasses();
  return RegistersManager::createObj<boost::shared_ptr<SpecReq>>(RegistersKey::SPEC_REQUEST, json);
}

TEST(SpecRequest, AcceptsSpecsByNameKeyAndValue) {
  struct Case {
    const char* request;
    const char* spec;
    // The expected answer of isNeedSpec with the allowed flag already applied, so a request that
    // matches a spec but has allowed false expects false here.
    bool needed;
  };
  // A request that leaves out its key takes a spec without a key but not one with key "k", so
  // leaving it out is not the same as "*". The flag and the bounds may also come as text:
  // "allowed": "false" refuses, and "5" to "10" takes 6. An empty range differs from the range 0
  // to 0: the first refuses the value 0, the second takes it.
  const std::vector<Case> cases = {
      // wildcards: key and value "*" take every spec of the name, whatever its key and text
      {R"({"strSpecReq": {"name": "film", "key": "*", "value": "*"}})", R"({"strSpec": {"name": "film", "key": "k1", "value": "abc"}})", true},
      {R"({"strSpecReq": {"name": "film", "key": "*", "value": "*"}})", R"({"strSpec": {"name": "film", "value": ""}})", true},
      {R"({"strSpecReq": {"name": "film", "key": "*", "value": "*"}})", R"({"strSpec": {"name": "glass", "value": "abc"}})", false},
      {R"({"strSpecReq": {"name": "film", "key": "*", "value": "*", "allowed": false}})", R"({"strSpec": {"name": "film", "key": "k1", "value": "abc"}})", false},
      {R"({"strSpecReq": {"name": "film", "key": "*", "value": "*", "allowed": false}})", R"({"strSpec": {"name": "film", "value": ""}})", false},
      {R"({"strSpecReq": {"name": "*", "value": "red"}})", R"({"strSpec": {"name": "colour", "value": "red"}})", true},
      {R"({"strSpecReq": {"name": "*", "value": "red"}})", R"({"strSpec": {"name": "colour", "key": "k", "value": "red"}})", false},
      {R"({"strSpecReq": {"name": "colour", "key": "k", "value": "red"}})", R"({"strSpec": {"name": "colour", "value": "red"}})", false},
      // text values
      {R"({"strSpecReq": {"name": "colour", "value": "red"}})", R"({"strSpec": {"name": "colour", "value": "red"}})", true},
      {R"({"strSpecReq": {"name": "colour", "value": "red"}})", R"({"strSpec": {"name": "colour", "value": "Red"}})", false},
      {R"({"strSpecReq": {"name": "colour", "value": "red", "allowed": false}})", R"({"strSpec": {"name": "colour", "value": "blue"}})", true},
      {R"({"strSpecReq": {"name": "colour", "value": "red", "allowed": "false"}})", R"({"strSpec": {"name": "colour", "value": "red"}})", false},
      // a text request never holds for a number, so only its refusing form is needed
      {R"({"strSpecReq": {"name": "w", "value": "*"}})", R"({"numSpec": {"name": "w", "value": 7}})", false},
      {R"({"strSpecReq": {"name": "w", "value": "*", "allowed": false}})", R"({"numSpec": {"name": "w", "value": 7}})", true},
      // numeric ranges, bounds included, compared as doubles
      {R"({"numSpecReq": {"name": "w", "minValue": 5, "maxValue": 10}})", R"({"numSpec": {"name": "w", "value": 5}})", true},
      {R"({"numSpecReq": {"name": "w", "minValue": 5, "maxValue": 10}})", R"({"numSpec": {"name": "w", "value": 7.5}})", true},
      {R"({"numSpecReq": {"name": "w", "minValue": 5, "maxValue": 10}})", R"({"numSpec": {"name": "w", "value": 10}})", true},
      {R"({"numSpecReq": {"name": "w", "minValue": 5, "maxValue": 10}})", R"({"numSpec": {"name": "w", "value": 4.99}})", false},
      {R"({"numSpecReq": {"name": "w", "minValue": 5, "maxValue": 10}})", R"({"numSpec": {"name": "w", "value": 10.01}})", false},
      {R"({"numSpecReq": {"name": "w", "minValue": 5, "maxValue": 10}})", R"({"numSpec": {"name": "w", "value": -7}})", false},
      {R"({"numSpecReq": {"name": "w", "minValue": 5, "maxValue": 10}})", R"({"strSpec": {"name": "w", "value": "7"}})", false},
      {R"({"numSpecReq": {"name": "w", "minValue": 5, "maxValue": 10}})", R"({"numSpec": {"name": "w"}})", false},
      {R"({"numSpecReq": {"name": "w", "minValue": "5", "maxValue": "10"}})", R"({"numSpec": {"name": "w", "value": 6}})", true},
      {R"({"numSpecReq": {"name": "w", "minValue": 5, "maxValue": 10, "allowed": false}})", R"({"numSpec": {"name": "w", "value": 4.99}})", true},
      {R"({"numSpecReq": {"name": "w", "minValue": 5, "maxValue": 10, "allowed": false}})", R"({"numSpec": {"name": "w", "value": 7.5}})", false},
      // without range keys the range is empty
      {R"({"numSpecReq": {"name": "w"}})", R"({"numSpec": {"name": "w", "value": 0}})", false},
      {R"({"numSpecReq": {"name": "w"}})", R"({"numSpec": {"name": "w", "value": 7}})", false},
      {R"({"numSpecReq": {"name": "w", "maxValue": 3}})", R"({"numSpec": {"name": "w", "value": 7}})", false},
      {R"({"numSpecReq": {"name": "w", "minValue": 0, "maxValue": 0}})", R"({"numSpec": {"name": "w", "value": 0}})", true},
      {R"({"numSpecReq": {"name": "w", "minValue": 0, "maxValue": 9}})", R"({"numSpec": {"name": "h", "value": 1}})", false},
  };
  for (const Case& c : cases) {
    // All rows share the same two checks, so the trace is what tells which pair of JSON texts
    // failed.
    SCOPED_TRACE(std::string(c.request) + " against " + c.spec);
    const boost::shared_ptr<SpecReq> req = request(c.request);
    const boost::shared_ptr<Spec> s = spec(c.spec);
    // A class name that creates nothing ends the test here, before either pointer is used.
    ASSERT_TRUE(req && s);
    EXPECT_EQ(c.needed, req->isNeedSpec(s.get()));
  }
  // Even a request with wildcards for name, key and value says no to a null spec, so a caller may
  // pass a null pointer.
  EXPECT_FALSE(request(R"({"strSpecReq": {"name": "*", "key": "*", "value": "*"}})")->isNeedSpec(nullptr));
}

TEST(SpecRequest, AnyValueRequestIsMetByAnEqualJsonValue) {
  // Filled in directly rather than read from JSON, so the value can be an object. Neither side
  // sets a key, which leaves the match to the name and the value.
  aps::SpecReqWithValue req;
  req.name = "size";
  req.value = parseJson(R"({"w": 3, "h": [1, 2]})");
  Spec s;
  s.name = "size";
  // The members are written in another order than in the request. Json::Value keeps object members
  // sorted by name, so both texts give equal values.
  s.value = parseJson(R"({"h": [1, 2], "w": 3})");
  EXPECT_TRUE(req.isNeedSpec(&s));
  // Order does count inside an array: [2, 1] is not [1, 2], although the member "w" still agrees.
  s.value = parseJson(R"({"h": [2, 1], "w": 3})");
  EXPECT_FALSE(req.isNeedSpec(&s));
  // The flag turns the answer round without touching the comparison: the values still differ, and
  // that is now what the request wants.
  req.allowed = false;
  EXPECT_TRUE(req.isNeedSpec(&s));
}

TEST(Spec, ValueTextsOfEachKind) {
  struct Case {
    const char* json;
    const char* text;
  };
  // A numeric spec prints with six decimals, so 3 gives "3.000000". A tiny negative value rounds
  // to zero but keeps its sign. A numeric spec without a value prints as zero, while a text spec
  // given the number 12 prints it without decimals.
  const std::vector<Case> cases = {
      {R"({"numSpec": {"name": "w", "value": 7.5}})", "7.500000"},
      {R"({"numSpec": {"name": "w", "value": 3}})", "3.000000"},
      {R"({"numSpec": {"name": "w", "value": -0.0000004}})", "-0.000000"},
      {R"({"numSpec": {"name": "w"}})", "0.000000"},
      {R"({"numSpec": {"name": "w", "value": "wide"}})", "wide"},  // not a number: printed as it stands
      {R"({"strSpec": {"name": "c", "value": "红色"}})", "红色"},
      {R"({"strSpec": {"name": "c", "value": 12}})", "12"},
      {R"({"spec": {"name": "c", "value": true}})", "true"},
      {R"({"spec": {"name": "c"}})", ""},
      {R"({"spec": {"name": "c", "value": [1, "a"]}})", R"([1,"a"])"},  // no plain text: compact JSON
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const boost::shared_ptr<Spec> s = spec(c.json);
    ASSERT_TRUE(s);
    EXPECT_EQ(c.text, s->getValueStr());
  }
}

TEST(Spec, DistanceOnlyBetweenValuesOfOneJsonType) {
  // The marker for "no distance". lowest() is the most negative finite double, whereas min() would
  // be the smallest positive one and could pass for a real distance.
  const double kNone = std::numeric_limits<double>::lowest();
  struct Case {
    // The literals in the table fix the JSON type: 7 becomes an integer and 7.0 a real. Writing
    // one as the other would change what a row checks.
    Json::Value value;
    Json::Value other;
    double distance;
  };
  // The distance is this value minus the other, with its sign: 10.5 and 8.0 give 2.5, and swapped
  // they give -2.5. Numbers and texts have a distance, but two equal booleans or two nulls get the
  // marker.
  const std::vector<Case> cases = {
      {10.5, 8.0, 2.5},
      {8.0, 10.5, -2.5},
      {7, 3, 4.0},
      {7, 7.0, kNone},  // an integer and a real
      {"a", "a", 0.0},
      {"a", 1, kNone},
      {true, true, kNone},
      {Json::Value(), Json::Value(), kNone},
  };
  for (const Case& c : cases) {
    Spec a;
    Spec b;
    a.value = c.value;
    b.value = c.other;
    // Exact comparison is fine for these rows, because values such as 10.5, 8.0 and 2.5 have exact
    // binary forms.
    EXPECT_EQ(c.distance, a.sub(&b)) << c.value << " against " << c.other;
  }
  Spec a;
  Spec b;
  a.value = "a";
  b.value = "b";
  // For differing texts just the sign is fixed, not the size: "b" minus "a" is above zero, and the
  // reverse is below.
  EXPECT_LT(0.0, b.sub(&a)) << "texts compare";
  EXPECT_GT(0.0, a.sub(&b)) << "texts compare";
  EXPECT_EQ(kNone, a.sub(nullptr));
}

TEST(Spec, OrderedByNameThenKeyPart) {
  const auto key = [](const char* name, const char* keyPart) {
    aps::SpecKey k;
    k.name = name;
    k.key = keyPart;
    return k;
  };
  // ax and ax2 have equal contents at different addresses. A comparator that looked at the
  // pointers would tell them apart and fail the checks below.
  const aps::SpecKey az = key("a", "z"), ba = key("b", "a"), a = key("a", ""), ax = key("a", "x"), ax2 = key("a", "x");
  const aps::SpecKey::Comparator less;
  // The name decides first: "a" with key "z" comes before "b" with key "a", although the keys
  // alone would order them the other way.
  EXPECT_TRUE(less(&az, &ba));
  EXPECT_FALSE(less(&ba, &az));
  EXPECT_TRUE(less(&a, &ax));
  // Neither of the two is less than the other, which is how a std::set recognises duplicates.
  EXPECT_FALSE(less(&ax, &ax2));
  EXPECT_FALSE(less(&ax2, &ax));

  // Five pointers go in and four stay, since ax2 is equivalent to ax. The set holds bare pointers,
  // so the keys must outlive it, as these locals do.
  std::set<const aps::SpecKey*, aps::SpecKey::Comparator> keys = {&ba, &ax, &az, &a, &ax2};
  std::vector<std::string> order;
  for (const aps::SpecKey* k : keys) order.push_back(k->name + "/" + k->key);
  EXPECT_EQ((std::vector<std::string>{"a/", "a/x", "a/z", "b/a"}), order);
}

TEST(Spec, FormattedOneFieldPerNameInTheGivenOrder) {
  // These shared pointers own the specs, while the rows below hold raw pointers to them and so
  // depend on them staying alive.
  const boost::shared_ptr<Spec> h = spec(R"({"numSpec": {"name": "h", "value": 5}})");
  const boost::shared_ptr<Spec> c1 = spec(R"({"strSpec": {"name": "c", "key": "1", "value": "red"}})");
  const boost::shared_ptr<Spec> c2 = spec(R"({"strSpec": {"name": "c", "key": "2", "value": "blue"}})");
  struct Case {
    std::vector<std::string> names;
    std::vector<Spec*> specs;
    const char* text;
  };
  // Each name writes a comma and then its value, so the text starts with a comma, and a name
  // without a spec leaves its field blank. For w and h with just h given, that makes ",,5". The 5
  // has no decimals, unlike the value text of a numeric spec. A null entry in the list is skipped.
  const std::vector<Case> cases = {
      {{"w", "h"}, {h.get()}, ",,5"},
      {{"c", "h", "c"}, {c1.get(), h.get(), c2.get()}, ",red,5,red"},  // the first spec of a name
      {{"c"}, {nullptr, c2.get()}, ",blue"},
      {{"w", "x"}, {}, ",,"},
      {{}, {h.get()}, ""},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    aps::formatSpecs(c.names, c.specs, out);
    EXPECT_EQ(c.text, out.str());
  }
}

// A record carrying specs and spec requests, as products and resources do.
struct Carrier {
  // Both lists own their objects through raw pointers that the binder fills in.
  std::vector<Spec*> specs;
  std::vector<SpecReq*> specReqs;
  // Frees what the lists hold. A copied Carrier would free the same objects a second time, so it
  // is passed by reference.
  ~Carrier() {
    for (Spec* s : specs) delete s;
    for (SpecReq* r : specReqs) delete r;
  }
  // The decoder calls this to learn the fields. The names given here are the JSON keys, and they
  // also begin the paths in the error messages.
  void setBind(objweave::Binder* binder, bool) {
    aps::bindSpecList(binder, "specs", specs);
    aps::bindSpecReqList(binder, "specReqs", specReqs);
  }
};

// Throws on bad input and leaves the carrier to its owner, whose destructor frees anything already
// in the lists.
void decode(const std::string& json, Carrier& carrier) {
  registerSpecClasses();
  objweave::JsonDecodeBinder decoder;
  objweave::JsonDecodeBinder::SetBindMemberFunctionCaller::call(parseJson(json), &carrier, &decoder);
}

TEST(SpecList, RecordsReadTheirListsByRegisteredClassName) {
  Carrier carrier;
  // "NUMSPEC" finds the same class as "numSpec", so the letter case of the class name makes no
  // difference here.
  decode(R"({"specs": [{"NUMSPEC": {"name": "w", "value": 4}}, {"strSpec": {"name": "c", "key": "k", "value": "red"}}],
             "specReqs": [{"numSpecReq": {"name": "w", "minValue": 1, "maxValue": 5}},
                          {"strSpecReq": {"name": "c", "key": "*", "value": "red", "allowed": false}}]})",
         carrier);
  ASSERT_EQ(2u, carrier.specs.size());
  ASSERT_EQ(2u, carrier.specReqs.size());
  EXPECT_EQ("4.000000", carrier.specs[0]->getValueStr());
  EXPECT_EQ("", std::string(carrier.specs[0]->key));
  EXPECT_EQ("k", carrier.specs[1]->key);
  EXPECT_TRUE(carrier.specReqs[0]->isNeedSpec(carrier.specs[0]));
  // The request matches the spec by name, wildcard key and value, and is refused because allowed
  // is false.
  EXPECT_FALSE(carrier.specReqs[1]->isNeedSpec(carrier.specs[1]));

  Carrier empty;
  // One list is null and the other is absent, which covers both ways of giving no list.
  decode(R"({"specs": null})", empty);
  EXPECT_TRUE(empty.specs.empty() && empty.specReqs.empty()) << "absent or null lists are empty";
}

TEST(SpecList, BindingErrorsNameTheKeyPath) {
  struct Case {
    const char* json;
    const char* what;
  };
  // Positions count from zero, so a bad second entry is reported under "specs.1". An unregistered
  // class is reported with the list name and no position. The bounds are unsigned, which is why a
  // minValue of -1 is refused although a spec may have the value -7.
  const std::vector<Case> cases = {
      {R"({"specs": [{"numSpec": {"key": "k", "value": 1}}]})", "specs.0.name not found"},
      {R"({"specs": [{"strSpec": {"name": "c"}}, {"spec": {"name": "c", "colour": 1}}]})",
       "specs.1 unknown json key:[colour]"},
      {R"({"specs": [{"numSpecReq": {"name": "w"}}]})", "specs numSpecReq miss register"},
      {R"({"specs": 5})", "specs.specs should be a object array"},
      {R"({"specs": [5]})", "specs.specs should be a object"},
      {R"({"specs": [{"numSpec": {"name": "w"}, "strSpec": {"name": "w"}}]})",
       "specs.0 DynamicType object must have a unique key as it's type"},
      {R"({"specReqs": [{"strSpecReq": {"name": "c"}}]})", "specReqs.0.value not found"},
      {R"({"specReqs": [{"numSpecReq": {"name": "w", "minValue": -1}}]})",
       "specReqs.0.minValue LargestInt out of UInt64 range"},
      {R"({"specReqs": [{"numSpecReq": {"name": "w", "maxValue": "ten"}}]})",
       "specReqs.0.maxValue cant not parse [ten] as unsigned long"},
      {R"({"specReqs": [{"numSpec": {"name": "w"}}]})", "specReqs numSpec miss register"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    ::testing::internal::CaptureStdout();
    // Standard output is captured around the call, so text printed while decoding stays out of the
    // test report. The carrier lives inside the lambda, so unwinding from the exception also frees
    // its lists.
    const testsupport::Thrown thrown = testsupport::thrownBy([&] {
      Carrier carrier;
      decode(c.json, carrier);
    });
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ("objweave::ParseErrorException", thrown.type);
    EXPECT_EQ(c.what, thrown.what);
  }
}

}  // namespace
