/*
 * Exercises a dictionary that keeps insertion order and is stored by an archive as two parallel
 * arrays, m_keys and m_values. The Write and Read helpers each push a dictionary through one
 * direction of the archive: Write hands back the JSON, Read the errors collected on the way. The
 * tests compare that text, those error paths and the dictionary's content, first for stored data,
 * good and bad, and then for the in-memory operations.
 */
#include "config/Identifiers.h"
#include "util/SerializableDictionary.h"

#include "engine/core/Archive.h"

#include <gtest/gtest.h>

namespace {

using Orvel::Util::SerializableDictionary;
using Dict = SerializableDictionary<int, int>;

tw::Json Write(Dict& d) {
    tw::Json out;
    tw::Archive ar = tw::Archive::Writer(out);
    ar.Value(d);
    return out;
}

// The errors are returned by value because the archive that holds them ends with this call. The
// dictionary is the caller's, so a test can see what a failed read left in it.
std::vector<tw::SerialError> Read(Dict& d, const char* text) {
    tw::Json json = tw::Json::parse(text);
    tw::Archive ar = tw::Archive::Reader(json, "wallet.json");
    ar.Value(d);
    return ar.errors();
}

TEST(SerializableDictionary, WritesParallelArraysInInsertionOrderAndReadsBack) {
    SerializableDictionary<CurrencyID, int> wallet;
    // Gem goes in first although its number, 2000, is above Coin's 1000. Sorting by key would
    // therefore show up as [1000,2000] in the dump.
    wallet.Set(CurrencyID::Gem, 5);
    wallet.Set(CurrencyID::Coin, 120);
    tw::Json out;
    tw::Archive w = tw::Archive::Writer(out);
    w.Value(wallet);
    EXPECT_EQ(out.dump(), R"({"m_keys":[2000,1000],"m_values":[5,120]})");

    SerializableDictionary<CurrencyID, int> back;
    tw::Archive r = tw::Archive::Reader(out, "wallet.json");
    r.Value(back);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(back.Keys(), (std::vector<CurrencyID>{CurrencyID::Gem, CurrencyID::Coin}));
    EXPECT_EQ(back[CurrencyID::Coin], 120);
    // Writing again after a read rebuilds the arrays from the map.
    tw::Json again;
    tw::Archive w2 = tw::Archive::Writer(again);
    w2.Value(back);
    EXPECT_EQ(again, out);
}

TEST(SerializableDictionary, RepeatedKeyKeepsItsLastValueAndIsReported) {
    Dict d;
    // Entries pair up by index, giving 1 to 5 and then 1 to 7; the later pair wins.
    auto errors = Read(d, R"({"m_keys":[1,1],"m_values":[5,7]})");
    EXPECT_EQ(d.Count(), 1);
    EXPECT_EQ(d[1], 7);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file, "wallet.json");
    EXPECT_EQ(errors[0].path, "m_keys");
}

TEST(SerializableDictionary, UnequalOrMissingArraysLeaveTheContentAlone) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {R"({"m_keys":[1,2],"m_values":[5,6,7]})", "has 2 entries but"},
        {R"({"m_keys":[1,2]})", "both"},
        {R"({"m_values":[1]})", "both"},
    };
    for (const Case& c : cases) {
        Dict fresh;
        auto errors = Read(fresh, c.text);
        EXPECT_EQ(fresh.Count(), 0) << c.text;
        ASSERT_EQ(errors.size(), 1u) << c.text;
        EXPECT_NE(errors[0].message.find(c.reason), std::string::npos) << errors[0].message;

        // Starting from an entry of its own shows that a refused read neither clears the
        // dictionary nor adds some of the pairs.
        Dict filled{{9, 90}};
        Read(filled, c.text);
        EXPECT_EQ(filled.Count(), 1) << c.text;
        EXPECT_EQ(filled[9], 90) << c.text;
    }
}

TEST(SerializableDictionary, BadElementsAreReportedWithTheirPath) {
    SerializableDictionary<ItemID, float> weights;
    // One bad element sits at index 1 of each array: 42 is no accepted ItemID and "heavy" is no
    // number. Both are reported in one read, keys first.
    tw::Json json = tw::Json::parse(R"({"m_keys":[1, 42],"m_values":[10, "heavy"]})");
    tw::Archive ar = tw::Archive::Reader(json, "chest-item.json");
    ar.Value(weights);
    ASSERT_EQ(ar.errors().size(), 2u);
    EXPECT_EQ(ar.errors()[0].path, "m_keys[1]");
    EXPECT_EQ(ar.errors()[1].path, "m_values[1]");
}

TEST(SerializableDictionary, DictionaryOperations) {
    Dict d;
    d.Add(3, 30);
    d.Add(1, 10);
    EXPECT_THROW(d.Add(3, 31), std::invalid_argument);
    EXPECT_THROW((void)d[2], std::out_of_range);
    EXPECT_EQ(d.TryGet(2), nullptr);
    // The -1 shows that a failed lookup leaves the output untouched.
    int out = -1;
    EXPECT_FALSE(d.TryGetValue(2, out));
    EXPECT_EQ(out, -1);
    d.Set(3, 33);  // replace keeps the position
    EXPECT_EQ(d.Keys(), (std::vector<int>{3, 1}));
    EXPECT_EQ(d.Values(), (std::vector<int>{33, 10}));
    // Removing 3 shifts key 1 from the second place to the first, so any stored position must
    // follow.
    EXPECT_TRUE(d.Remove(3));
    EXPECT_FALSE(d.Remove(3));
    EXPECT_EQ(d[1], 10);  // lookups still right after a removal
    d.Set(4, 40);
    EXPECT_EQ(d.Keys(), (std::vector<int>{1, 4}));

    // The entry for 8 must vanish: CopyFrom replaces the content and does not merge.
    Dict copy{{8, 80}};
    copy.CopyFrom(d);
    EXPECT_EQ(copy.CopyTo(), d.CopyTo());
    copy.Clear();
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_EQ(Write(copy).dump(), R"({"m_keys":[],"m_values":[]})");
}

}  // namespace
