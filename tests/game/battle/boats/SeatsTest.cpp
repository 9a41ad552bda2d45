// A boat with fewer seats than its wave's crew: refused by the content check, and at run
// time it carries only the crew it seats.
#include "RaidFixture.h"

#include "config/ContentCheck.h"
#include "engine/base/Log.h"
#include "engine/core/Assets.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Relative to a content root. The shipped file is read at this path and the two-seat copy is
// written at the same path under another root, so the copy can take its place in a lookup.
constexpr const char* kNormalBoat = "templates/boats/boat-normal.template.json";

// The shipped Normal boat with only its first two seats listed.
void WriteTwoSeatNormalBoat(const fs::path& root) {
    std::ifstream in(fs::path(TW_CONTENT_DIR) / kNormalBoat);
    tw::Json file = tw::Json::parse(in);
    for (tw::Json& component : file["object"]["components"])
        if (component["type"] == "Boat") component["_sailorPositions"] = {"seat0", "seat1"};
    // An output stream does not create missing directories; without this the write would fail
    // silently.
    fs::create_directories(root / "templates/boats");
    std::ofstream(root / kNormalBoat) << file.dump(2);
}

// The process id keeps parallel runs apart and the name keeps the tests of one run apart. Ids get
// reused, so whatever an interrupted run left in the directory is removed first.
fs::path TempDir(const std::string& name) {
    fs::path dir = fs::temp_directory_path() /
                   ("tw-seats-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

}  // namespace

TEST(BoatSeats, TheTemplatesSeatsAreCountedAsTheBoatFindsThem) {
    struct Case {
        const char* name;
        const char* file;
        std::optional<size_t> seats;
    };
    // Child order does not matter but a gap in the numbering does: Seat1, Seat0 and Seat3 give 2,
    // because Seat2 is missing. A template without a Boat component gives no value, which differs
    // from 0 seats.
    const Case cases[] = {
        {"listed", R"({"object": {"components": [{"type": "Boat", "_sailorPositions": ["a", "b", "c"]}]}})", 3},
        {"named children",
         R"({"object": {"components": [{"type": "Boat"}],
                        "children": [{"name": "Seat1"}, {"name": "Seat0"}, {"name": "Seat3"}]}})",
         2},
        {"no boat", R"({"object": {"components": [{"type": "House"}]}})", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Boat::SeatCountOf(tw::Json::parse(c.file)), c.seats) << c.name;
}

TEST(BoatSeats, TheContentCheckRefusesACrewLargerThanItsBoat) {
    const fs::path dir = TempDir("check");
    fs::copy(fs::path(TW_CONTENT_DIR) / "config", dir / "config", fs::copy_options::recursive);
    WriteTwoSeatNormalBoat(dir);
    ContentReport report = CheckContent(dir.string());
    // The first island's three waves of 3 and 4 troops sail on Normal boats.
    int refused = 0;
    // Waves of other islands may be refused too. They must carry the same details, but only the
    // first island's are counted.
    for (const tw::SerialError& e : report.errors) {
        if (e.message.find("do not fit the Normal boat") == std::string::npos) continue;
        EXPECT_NE(e.path.find("quantity"), std::string::npos) << e.ToString();
        EXPECT_NE(e.message.find("it has 2 seats"), std::string::npos) << e.ToString();
        if (e.file.find("c1-island-01") != std::string::npos) ++refused;
    }
    EXPECT_EQ(refused, 3);
    fs::remove_all(dir);

    // The shipped boats seat every wave.
    ContentReport shipped = CheckContent(TW_CONTENT_DIR);
    for (const tw::SerialError& e : shipped.errors)
        EXPECT_EQ(e.message.find("do not fit"), std::string::npos) << e.ToString();
}

// The temporary root goes in front of the usual ones so that its Normal boat is found first. This
// must happen before RaidFixture::SetUp, which enters the battle and loads the boat templates. On
// the way out the roots are restored and the loaded assets released, or later tests could still
// get the two-seat boat.
class TwoSeatBoatTest : public RaidFixture {
protected:
    void SetUp() override {
        dir = TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        WriteTwoSeatNormalBoat(dir);
        savedRoots = tw::Assets::roots();
        std::vector<fs::path> roots{dir};
        roots.insert(roots.end(), savedRoots.begin(), savedRoots.end());
        tw::Assets::SetRoots(roots);
        RaidFixture::SetUp();
    }
    void TearDown() override {
        RaidFixture::TearDown();
        tw::Assets::SetRoots(savedRoots);
        tw::Assets::ReleaseAll();
        fs::remove_all(dir);
    }
    fs::path dir;
    std::vector<fs::path> savedRoots;
};

TEST_F(TwoSeatBoatTest, AtRunTimeOnlyTheCrewThatFitsSails) {
    // Capturing starts before the launch because the error is logged while the team is being set
    // up.
    tw::LogCapture log;
    AttackTeam* team = Launch(IslandWave());  // 3 troops
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "has 2 seats for a wave of 3: only 2 sail"));
    ASSERT_EQ(team->troops().size(), 2u);
    // Each on its own seat, and they still come ashore.
    EXPECT_NE(team->troops()[0]->Position(), team->troops()[1]->Position());
    ASSERT_TRUE(StepUntil([&] { return Docked(team); }));
    // Two reports are enough to reach OnLand: the team does not wait for the third troop, which
    // never sailed.
    LandAll(team);
    EXPECT_EQ(team->state(), AttackTeam::State::OnLand);
}
