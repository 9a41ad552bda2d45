/*
 * Sends small records through Archive and checks the JSON text, the reported errors and the rules
 * for asset paths. One Serialize method serves both directions: a writer archive fills the JSON
 * from the fields, and a reader archive fills the fields from the JSON. The reader collects errors
 * with file and path while it goes on, so a test looks at ok() and errors() after Value(). Records
 * have no comparison of their own, so tests compare the text that Write() makes of them.
 */
#include "engine/core/Archive.h"

#include <gtest/gtest.h>

using namespace tw;

namespace {

// The gap between the values lets a test use 15, which lies between two valid numbers and is still
// not a Fruit.
enum class Fruit { Apple = 10, Pear = 20 };

struct Inner {
    int level = 1;
    std::string title = "none";
    void Serialize(Archive& ar) {
        ar.Field("level", level, 0, 3);
        ar.Field("title", title);
    }
};

struct Record {
    // Declared out of alphabetical order on purpose: the output must follow it.
    int64_t _tick = 0;
    float _rate = 0.1f;
    bool _on = true;
    Fruit _fruit = Fruit::Apple;
    std::vector<Inner> _inners;
    glm::vec3 _where{1, 2, 3};
    AssetRef _asset;
    // Counts the calls of OnAfterDeserialize. It is left out of Serialize, so a record that is
    // read back starts from zero and must end at exactly one.
    int afterLoad = 0;
    void Serialize(Archive& ar) {
        ar.Field("_tick", _tick);
        ar.Field("_rate", _rate);
        ar.Field("_on", _on);
        ar.Field("_fruit", _fruit);
        ar.Field("_inners", _inners);
        ar.Field("_where", _where);
        ar.Field("_asset", _asset);
    }
    void OnAfterDeserialize() { ++afterLoad; }
};

}  // namespace

// The unnamed namespace is closed above because a specialisation of a tw template can't be
// declared inside it.
template <>
struct tw::EnumInfo<Fruit> {
    static constexpr bool defined = true;
    static const char* Name(Fruit f) {
        return f == Fruit::Apple ? "Apple" : f == Fruit::Pear ? "Pear" : nullptr;
    }
    // Takes the raw integer, so a number from a file can be checked before it is treated as a
    // Fruit.
    static bool IsValid(int v) { return v == 10 || v == 20; }
    static const char* TypeName() { return "Fruit"; }
};

namespace {

// The record is taken by non-const reference because Serialize, which also does the reading, isn't
// const.
std::string Write(Record& r) {
    Json j;
    Archive w = Archive::Writer(j);
    w.Value(r);
    return j.dump();
}

TEST(Serialization, WritesKeysInDeclarationOrderAndRoundTrips) {
    Record r;
    // This value is above 2^53, about 9.007e15, beyond which a double can't hold each integer. It
    // would lose its last digits if it passed through one.
    r._tick = 638712345678901234LL;
    r._fruit = Fruit::Pear;
    r._inners = {{2, "a"}, {3, "b"}};
    r._asset = AssetRef("config/x.json");
    std::string text = Write(r);
    // The text fixes the format of the saved data: enums as numbers, vectors as arrays, floats in
    // short form. Reordering the Field calls changes it too.
    EXPECT_EQ(text,
              "{\"_tick\":638712345678901234,\"_rate\":0.1,\"_on\":true,\"_fruit\":20,"
              "\"_inners\":[{\"level\":2,\"title\":\"a\"},{\"level\":3,\"title\":\"b\"}],"
              "\"_where\":[1.0,2.0,3.0],\"_asset\":\"config/x.json\"}");

    Record back;
    Json parsed = Json::parse(text);
    Archive rd = Archive::Reader(parsed, "mem.json");
    rd.Value(back);
    EXPECT_TRUE(rd.ok());
    EXPECT_EQ(back.afterLoad, 1);
    EXPECT_EQ(Write(back), text);
}

TEST(Serialization, MissingFieldsKeepDefaults) {
    Json j = Json::parse(R"({"_on": false})");
    Record r;
    Archive rd = Archive::Reader(j, "f.json");
    rd.Value(r);
    EXPECT_TRUE(rd.ok());
    EXPECT_FALSE(r._on);
    EXPECT_FLOAT_EQ(r._rate, 0.1f);
}

// The path must match exactly, while the message needs only to contain the given text.
struct BadCase {
    const char* json;
    const char* path;
    const char* message;
};

class SerializationErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(SerializationErrors, NameFilePathAndExpectation) {
    const BadCase& c = GetParam();
    Json j = Json::parse(c.json);
    Record r;
    Archive rd = Archive::Reader(j, "config/bad.json");
    rd.Value(r);
    // This has to stop the test on failure, because front() on an empty error list is undefined.
    ASSERT_FALSE(rd.ok());
    const SerialError& e = rd.errors().front();
    EXPECT_EQ(e.file, "config/bad.json");
    EXPECT_EQ(e.path, c.path);
    EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
    // A bad top-level value leaves the default in place (elements of lists keep theirs).
    Record fresh;
    if (std::string(c.path).find('[') == std::string::npos) {
        EXPECT_EQ(Write(r), Write(fresh));
    }
}

// In the list case index 0 holds a valid level 1 and index 1 holds 4, above the limit of 3. The
// path _inners[1].level shows how zero-based indexes and field names are joined.
INSTANTIATE_TEST_SUITE_P(
    Cases, SerializationErrors,
    ::testing::Values(BadCase{R"({"_tick": "soon"})", "_tick",
                              "expected an integer, found a string"},
                      BadCase{R"({"_on": 1})", "_on", "expected true or false"},
                      BadCase{R"({"_fruit": 15})", "_fruit", "15 is not a value of Fruit"},
                      BadCase{R"({"_colour": 1})", "_colour", "unknown field"},
                      BadCase{R"({"_inners": [{"level": 1}, {"level": 4}]})", "_inners[1].level",
                              "expected a value from 0 to 3, found 4"},
                      BadCase{R"({"_inners": [{"lvl": 1}]})", "_inners[0].lvl", "unknown field"},
                      BadCase{R"({"_where": [1, 2]})", "_where", "expected an array of 3 numbers"},
                      BadCase{R"({"_asset": "../secret.json"})", "_asset", "may not leave it"},
                      BadCase{R"({"_asset": "/etc/passwd"})", "_asset", "may not leave it"},
                      BadCase{R"({"_tick": 1.5})", "_tick", "expected an integer"},
                      BadCase{R"([1, 2])", "", "expected an object, found an array"}));

TEST(Serialization, ReportsEveryProblemInOnePass) {
    // The three faults are of different kinds: a wrong type, a number outside the enum and an
    // unknown key. Three errors mean that none of them ends the read early.
    Json j = Json::parse(R"({"_on": 3, "_fruit": 99, "_x": 0})");
    Record r;
    Archive rd = Archive::Reader(j, "f.json");
    rd.Value(r);
    EXPECT_EQ(rd.errors().size(), 3u);
}

TEST(Serialization, FloatsUseTheFewestDigitsThatReadBack) {
    EXPECT_EQ(FloatToJson(0.1f).dump(), "0.1");
    EXPECT_EQ(FloatToJson(2.0f).dump(), "2.0");
    // Widened to double, this float would print as 0.3333333432674408. Eight digits are enough to
    // get the same float back, which the next line confirms.
    EXPECT_EQ(FloatToJson(1.0f / 3.0f).dump(), "0.33333334");
    EXPECT_EQ(static_cast<float>(FloatToJson(1.0f / 3.0f).get<double>()), 1.0f / 3.0f);
}

TEST(AssetPaths, OnlyPathsInsideTheContentFolders) {
    EXPECT_TRUE(IsSafeAssetPath("scenes/home.scene.json"));
    EXPECT_TRUE(IsSafeAssetPath("a.json"));
    // Empty segments, "." steps, backslashes and colons are refused along with absolute paths and
    // ".." steps. The rule goes by spelling, so a/./b fails even though it would stay inside the
    // folder.
    for (const char* bad :
         {"", "/abs.json", "../up.json", "a/../../b", "a/./b", "a//b", "a\\b", "c:x", "a/"})
        EXPECT_FALSE(IsSafeAssetPath(bad)) << bad;
}

}  // namespace
