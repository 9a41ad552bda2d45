/*
 * Checks how a saved game reaches the disk and what is left when a write is cut off. A save is a
 * pair, data.sav and hashcode.sav, the second holding the hash of the first. The hash tests pin
 * down that text, and the folder tests use it to build matching pairs. These put files into a
 * folder of their own, call SaveFiles or SaveWriter, and compare the reported result with the
 * files afterwards. WritePair replaces a pair only where both files exist, so tests that expect a
 * write create them first.
 */
#include "progress/save/SaveFiles.h"
#include "progress/save/SaveHash.h"
#include "progress/save/SaveWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;
using namespace Orvel::LumoSave;

namespace {

// A fresh folder per test under the system's temporary folder.
class SaveFolder : public ::testing::Test {
protected:
    // The random number in the name keeps test processes that run at the same time out of each
    // other's folders.
    void SetUp() override {
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("tw_savefiles_" + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const char* name) const { return (dir_ / name).string(); }
    // Binary mode keeps the bytes as given, without newline translation. The stream is a temporary
    // and closes at the end of the statement, so the text is in the file before the next call.
    void Put(const char* name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    // A missing file gives a marker instead of an empty text, because some tests start from files
    // that exist but are empty.
    std::string Get(const char* name) const {
        auto t = SaveFiles::Read(Path(name));
        return t ? *t : std::string("<missing>");
    }
    bool Has(const char* name) const { return fs::exists(dir_ / name); }

    fs::path dir_;
};

}  // namespace

// The hash is written as a signed number: 0xe40c292c is 3826002220 unsigned and becomes
// "-468965076".
TEST(SaveHash, AsciiTextMatchesTheReferenceFnv1aValue) {
    // FNV-1a 32 of "a" is 0xe40c292c; an ASCII unit hashes like its byte.
    EXPECT_EQ(HashCodeText("a"), std::to_string(static_cast<int32_t>(0xe40c292cu)));
    EXPECT_EQ(HashCodeText(""), std::to_string(static_cast<int32_t>(2166136261u)));
}

TEST(SaveHash, HashesUtf16CodeUnitsNotUtf8Bytes) {
    // "é" is two UTF-8 bytes but one UTF-16 unit; the emoji is four bytes, a surrogate pair.
    EXPECT_EQ(HashCodeText("\xC3\xA9"), std::to_string(HashUtf16(u"\u00E9")));
    // Four units are hashed here: x, the two halves of the surrogate pair, and y.
    EXPECT_EQ(HashCodeText("x\xF0\x9F\x98\x80y"), std::to_string(HashUtf16(u"x\U0001F600y")));
    // Treating the two bytes as two units of their own would give this other hash.
    EXPECT_NE(HashCodeText("\xC3\xA9"),
              std::to_string(HashUtf16(std::u16string{u'\u00C3', u'\u00A9'})));
}

// Malformed input gives one U+FFFD for each bad byte, so the three bytes of an encoded surrogate
// become three of them. The literal with \xFF is split because b is a hex digit and would be read
// as part of the escape.
TEST(SaveHash, Utf8DecodingTable) {
    struct Case {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xE2\x82\xAC", u"\u20AC"},          // three-byte form
        {"\xF0\x9F\x98\x80", u"\U0001F600"},  // surrogate pair
        {"a\xFF"
         "b",
         u"a\uFFFDb"},                            // byte that never starts a sequence
        {"\xC3", u"\uFFFD"},                      // cut-off sequence
        {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong '/'
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << "input size " << c.in.size();
}

TEST_F(SaveFolder, WritePairReplacesBothFilesAndLeavesNoTemporaries) {
    SaveFiles files(dir_.string());
    Put("data.sav", "old");
    Put("hashcode.sav", HashCodeText("old"));
    auto r = files.WritePair("{\"x\":1}", HashCodeText("{\"x\":1}"));
    EXPECT_EQ(r.status, WriteStatus::Written) << r.error;
    EXPECT_EQ(Get("data.sav"), "{\"x\":1}");
    EXPECT_EQ(Get("hashcode.sav"), HashCodeText("{\"x\":1}"));
    EXPECT_FALSE(Has("data.sav.tmp"));
    EXPECT_FALSE(Has("hashcode.sav.tmp"));
}

// One missing file is enough to refuse the write, and the refusal comes before any temporary is
// made, so the old data stays.
TEST_F(SaveFolder, WritePairNeverCreatesMissingFiles) {
    SaveFiles files(dir_.string());
    Put("data.sav", "old");
    auto r = files.WritePair("new", HashCodeText("new"));
    EXPECT_EQ(r.status, WriteStatus::FileMissing);
    EXPECT_EQ(Get("data.sav"), "old");
    EXPECT_FALSE(Has("hashcode.sav"));
    EXPECT_FALSE(Has("data.sav.tmp"));
}

TEST_F(SaveFolder, WritePairIntoAVanishedFolderReportsTheIoError) {
    SaveFiles files(dir_.string());
    Put("data.sav", "");
    Put("hashcode.sav", "");
    SaveFiles elsewhere((dir_ / "gone").string());
    // Both files missing there: nothing is attempted.
    EXPECT_EQ(elsewhere.WritePair("a", "b").status, WriteStatus::FileMissing);
    // A folder whose temporaries cannot be created: the data file is a directory trap.
    fs::create_directories(dir_ / "data.sav.tmp");
    // A directory already has the name of the temporary, and a directory cannot be opened for
    // writing as a file. The error has to name that path.
    auto r = files.WritePair("a", HashCodeText("a"));
    EXPECT_EQ(r.status, WriteStatus::IoError);
    EXPECT_NE(r.error.find("data.sav.tmp"), std::string::npos) << r.error;
    EXPECT_EQ(Get("data.sav"), "");
}

// Every moment a save can be cut off, as the folder looks afterwards, and what a start
// must find after recovery.
TEST_F(SaveFolder, RecoveryOfEveryInterruptedStep) {
    // A save goes through both temporaries, then renames the data, then the hash. Recovery goes
    // forward only where a hash temporary fits the new data, either still in its temporary or
    // already renamed; in the other interrupted cases the temporaries go and the old pair stays.
    const std::string oldText = "{\"v\":1}", newText = "{\"v\":2}";
    const std::string oldHash = HashCodeText(oldText), newHash = HashCodeText(newText);
    struct Case {
        const char* moment;
        std::string dataTmp, hashTmp, data, hash;  // "-" = file absent
        Recovery expected;
        std::string wantData, wantHash;
    } cases[] = {
        {"nothing interrupted", "-", "-", oldText, oldHash, Recovery::None, oldText, oldHash},
        {"while writing new data", newText.substr(0, 3), "-", oldText, oldHash,
         Recovery::DiscardedTemps, oldText, oldHash},
        {"after new data, before its hash", newText, "-", oldText, oldHash,
         Recovery::DiscardedTemps, oldText, oldHash},
        {"while writing the hash", newText, newHash.substr(0, 2), oldText, oldHash,
         Recovery::DiscardedTemps, oldText, oldHash},
        {"both written, nothing renamed", newText, newHash, oldText, oldHash,
         Recovery::CompletedPair, newText, newHash},
        {"data renamed, hash not", "-", newHash, newText, oldHash, Recovery::CompletedHash, newText,
         newHash},
        {"an old stray hash temporary", "-", HashCodeText("other"), oldText, oldHash,
         Recovery::DiscardedTemps, oldText, oldHash},
    };
    for (const auto& c : cases) {
        // Each moment starts from an empty folder, so files left by one case cannot decide the
        // next.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        if (c.dataTmp != "-") Put("data.sav.tmp", c.dataTmp);
        if (c.hashTmp != "-") Put("hashcode.sav.tmp", c.hashTmp);
        Put("data.sav", c.data);
        Put("hashcode.sav", c.hash);
        SaveFiles files(dir_.string());
        EXPECT_EQ(files.RecoverInterruptedSave(), c.expected) << c.moment;
        EXPECT_EQ(Get("data.sav"), c.wantData) << c.moment;
        EXPECT_EQ(Get("hashcode.sav"), c.wantHash) << c.moment;
        EXPECT_FALSE(Has("data.sav.tmp")) << c.moment;
        EXPECT_FALSE(Has("hashcode.sav.tmp")) << c.moment;
    }
}

// The copies are numbered from the second on. The last check shows that data.sav itself stays in
// place, so keeping aside copies the file and does not move it.
TEST_F(SaveFolder, KeepAsideNeverOverwritesAnEarlierCopy) {
    SaveFiles files(dir_.string());
    Put("data.sav", "first");
    EXPECT_EQ(files.KeepAside(), Path("data.sav.unreadable"));
    Put("data.sav", "second");
    EXPECT_EQ(files.KeepAside(), Path("data.sav.unreadable-2"));
    EXPECT_EQ(Get("data.sav.unreadable"), "first");
    EXPECT_EQ(Get("data.sav.unreadable-2"), "second");
    EXPECT_EQ(Get("data.sav"), "second");
}

// How many of the 20 texts reach the disk depends on timing, since a waiting job may give way to a
// newer one. The checks therefore hold for any number of writes.
TEST_F(SaveFolder, TheWriterWritesTheNewestTextAndAccountsForEveryJob) {
    Put("data.sav", "");
    Put("hashcode.sav", "");
    std::vector<SaveWriter::Outcome> outcomes;
    {
        SaveWriter writer;
        for (int id = 0; id < 20; ++id) {
            std::string text = "{\"n\":" + std::to_string(id) + "}";
            writer.Submit({id, dir_.string(), text, HashCodeText(text)});
        }
        // Outcomes are taken only when the writer is idle; taken earlier, the list could lack jobs
        // still under way.
        writer.WaitIdle();
        EXPECT_TRUE(writer.idle());
        outcomes = writer.TakeOutcomes();
    }
    EXPECT_EQ(Get("data.sav"), "{\"n\":19}");
    EXPECT_EQ(Get("hashcode.sav"), HashCodeText("{\"n\":19}"));
    // Each job is either written or replaced by a newer one, once; the newest is written.
    ASSERT_EQ(outcomes.size(), 20u);
    // The ids run from 0 to 19 and serve as indices; a job reported twice or not at all shows up
    // as a count other than 1.
    std::vector<int> seen(20, 0);
    for (const auto& o : outcomes) {
        ++seen[o.id];
        if (!o.replaced) {
            EXPECT_EQ(o.result.status, WriteStatus::Written) << o.id;
        }
    }
    for (int id = 0; id < 20; ++id) EXPECT_EQ(seen[id], 1) << id;
    // Nothing newer follows job 19, so it cannot be replaced and its outcome comes last.
    EXPECT_FALSE(outcomes.back().replaced);
    EXPECT_EQ(outcomes.back().id, 19);
}
