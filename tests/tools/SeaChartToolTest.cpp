// The campaign sea charts (tools/make_sea_chart.py) draw every island from its own
// description's land cells, and put it exactly under the island's button of the map
// layout the game loads, at the size the button shows the island's picture.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Checks the chart tool from outside: it runs the Python script as a child process and reads the
// files it leaves behind. RunTool serves the two tests about the tool's own check and output. The
// geometry test instead joins four sources: the map layout through ReadMapLayout, the chart SVG
// through ChartCells, the island description and the built sprite list. It compares them in canvas
// units, with the chart's left middle as the common origin. The helpers share no mutable state,
// and the only files written go to a temporary folder.
const fs::path kContent = fs::path(TW_CONTENT_DIR);
const fs::path kTool = kContent / ".." / "tools" / "make_sea_chart.py";

// A file that can't be opened gives an empty string rather than an error. The JSON callers then
// fail in json::parse, and the SVG caller asserts that the text is not empty.
std::string ReadFile(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The first value is what pclose returns, a wait status and not the exit code: on Linux a script
// that exits with 1 gives 256. Compare it only with zero. Standard error is merged into the text,
// so a Python traceback shows up in the failure message.
std::pair<int, std::string> RunTool(const std::string& args) {
    std::string out;
    FILE* p = popen(("python3 " + kTool.string() + " " + args + " 2>&1").c_str(), "r");
    if (!p) return {-1, ""};
    std::array<char, 512> buf;
    while (fgets(buf.data(), int(buf.size()), p)) out += buf.data();
    return {pclose(p), out};
}

// Returns the first component of that type, or null. The pointer leads into o, so the document
// must outlive it. o needs a components key, because operator[] on a const json does not add a
// missing one.
const json* FindComponent(const json& o, const std::string& type) {
    for (const auto& c : o["components"])
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

struct Button {
    std::string islandId;
    double x = 0, y = 0, w = 0, h = 0;  // centre and size, canvas units from the left middle
};

struct CampaignLayout {
    std::string chartSprite;
    double chartW = 0, chartH = 0;
    std::vector<Button> buttons;
};

// Walks depth first, so buttons are found at any depth below o and keep the layout's order.
void CollectButtons(const json& o, CampaignLayout& out) {
    if (const json* meta = FindComponent(o, "IslandMetadata")) {
        const json& r = *FindComponent(o, "UIRect");
        // The position below is read as an offset from the left middle, which holds only with this
        // anchor.
        EXPECT_EQ(r["anchorMin"], json::array({0, 0.5})) << meta->dump();
        Button b;
        b.islandId = (*meta)["islandId"];
        b.w = r["sizeDelta"][0];
        b.h = r["sizeDelta"][1];
        // anchoredPosition places the pivot, so the centre lies half a size away, less the pivot's
        // share. With x 40 and width 100, pivot 0 gives 40 + 50 = 90 and pivot 1 gives 40 - 50 =
        // -10.
        b.x = double(r["anchoredPosition"][0]) + (0.5 - double(r["pivot"][0])) * b.w;
        b.y = double(r["anchoredPosition"][1]) + (0.5 - double(r["pivot"][1])) * b.h;
        out.buttons.push_back(b);
    }
    for (const auto& k : o.value("children", json::array())) CollectButtons(k, out);
}

// The campaigns of the map layout in list order, with their chart image and buttons.
std::vector<CampaignLayout> ReadMapLayout() {
    json doc = json::parse(ReadFile(kContent / "ui" / "windows" / "map.template.json"));
    std::vector<CampaignLayout> campaigns;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(const json&)> walk = [&](const json& o) {
        if (FindComponent(o, "MapCampaign")) {
            CampaignLayout c;
            for (const auto& k : o["children"]) {
                if (k["name"] == "Chart") {
                    const json& r = *FindComponent(k, "UIRect");
                    // With anchor and pivot at the left middle and no offset, the chart's left
                    // middle is the origin of the button coordinates. Button x can then be
                    // compared with chart x directly.
                    EXPECT_EQ(r["anchorMin"], json::array({0, 0.5}));
                    EXPECT_EQ(r["pivot"], json::array({0, 0.5}));
                    EXPECT_EQ(r["anchoredPosition"], json::array({0, 0}));
                    c.chartW = r["sizeDelta"][0];
                    c.chartH = r["sizeDelta"][1];
                    c.chartSprite = (*FindComponent(k, "Image"))["sprite"];
                    EXPECT_EQ((*FindComponent(k, "Image"))["atlas"], "sprites/charts.json");
                }
                CollectButtons(k, c);
            }
            campaigns.push_back(c);
            // Stops here, so a campaign nested in another would not be counted on its own.
            return;
        }
        for (const auto& k : o.value("children", json::array())) walk(k);
    };
    walk(doc["object"]);
    return campaigns;
}

// Top left corner and size as written in the SVG, with y running down.
struct DrawnCell {
    double x, y, w, h;
};

// data-cell rects of the island's group in a chart, by (column, row).
std::map<std::pair<int, int>, DrawnCell> ChartCells(const std::string& svg, const std::string& id) {
    std::map<std::pair<int, int>, DrawnCell> cells;
    // The closing quote is part of the search, so an id that is only the start of a longer one
    // does not match.
    size_t begin = svg.find("<g id=\"island-" + id + "\">");
    if (begin == std::string::npos) return cells;
    // The group ends at the first closing tag, so it must not contain a nested group.
    size_t end = svg.find("</g>", begin);
    std::string group = svg.substr(begin, end - begin);
    // The attributes must come in exactly this order with single spaces. A rect written otherwise
    // is skipped and later shows up as a missing land cell.
    std::regex cell(R"re(data-cell="(\d+) (\d+)" x="([-\d.]+)" y="([-\d.]+)" width="([\d.]+)" height="([\d.]+)")re");
    for (std::sregex_iterator it(group.begin(), group.end(), cell), e; it != e; ++it) {
        const auto& m = *it;
        cells[{std::stoi(m[1]), std::stoi(m[2])}] = {std::stod(m[3]), std::stod(m[4]),
                                                      std::stod(m[5]), std::stod(m[6])};
    }
    return cells;
}

TEST(SeaChartTool, CommittedChartsAreWhatTheToolMakesNow) {
    auto [status, out] = RunTool("--check");
    EXPECT_EQ(status, 0) << out;
}

TEST(SeaChartTool, EveryIslandIsDrawnFromItsOwnGroundUnderItsButton) {
    auto campaigns = ReadMapLayout();
    // The index into this list is also the number in the chart's name, so the layout's order
    // matters.
    ASSERT_EQ(campaigns.size(), 2u);
    // This list is read from the build folder, so the sprites must be generated before the test
    // runs.
    json maptip = json::parse(ReadFile(fs::path(TW_BUILD_DIR) / "generated" / "sprites" / "maptip.json"));
    for (size_t c = 0; c < campaigns.size(); ++c) {
        const CampaignLayout& layout = campaigns[c];
        SCOPED_TRACE("campaign " + std::to_string(c));
        EXPECT_EQ(layout.chartSprite, "Chart-" + std::to_string(c));
        std::string svg = ReadFile(kContent / "sprites" / "charts" / (layout.chartSprite + ".svg"));
        ASSERT_FALSE(svg.empty());
        std::smatch vb;
        ASSERT_TRUE(std::regex_search(svg, vb, std::regex(R"re(viewBox="0 0 ([\d.]+) ([\d.]+)")re")));
        // The chart's units are the layout's canvas units.
        EXPECT_DOUBLE_EQ(std::stod(vb[1]), layout.chartW);
        EXPECT_DOUBLE_EQ(std::stod(vb[2]), layout.chartH);
        ASSERT_EQ(layout.buttons.size(), 6u);

        for (const Button& b : layout.buttons) {
            SCOPED_TRACE(b.islandId);
            json island = json::parse(ReadFile(kContent / "islands" / (b.islandId + ".island.json")));
            std::set<std::pair<int, int>> land;
            int rows = int(island["map"].size()), cols = 0;
            for (int r = 0; r < rows; ++r) {
                std::string row = island["map"][r];
                // Rows may differ in length; the longest one sets the grid's width.
                cols = std::max(cols, int(row.size()));
                for (int col = 0; col < int(row.size()); ++col)
                    if (row[col] != '~') land.insert({col, r});
            }
            auto cells = ChartCells(svg, b.islandId);
            std::set<std::pair<int, int>> drawn;
            for (const auto& [k, _] : cells) drawn.insert(k);
            EXPECT_EQ(drawn, land) << "the chart's land cells are not the island's";
            ASSERT_FALSE(cells.empty());

            // One grid: every cell sits at origin + (col, row) * pitch.
            const DrawnCell& any = cells.begin()->second;
            // A cell is drawn 0.4 wider than the grid step, so neighbours overlap a little. A
            // width of 10.4 means a pitch of 10.
            double pitch = any.w - 0.4;
            // Works back from one drawn cell to the corner of cell (0, 0), which may be water. A
            // cell in column 3 at x 50 with pitch 10 puts the corner at 20.
            double ox = any.x - cells.begin()->first.first * pitch;
            double oy = any.y - cells.begin()->first.second * pitch;
            for (const auto& [k, d] : cells) {
                EXPECT_NEAR(d.x, ox + k.first * pitch, 0.05);
                EXPECT_NEAR(d.y, oy + k.second * pitch, 0.05);
            }
            // The whole grid is centred on the button (chart y runs down from the top).
            double gw = cols * pitch, gh = rows * pitch;
            // cols and rows count water too, so it is the whole map that is centred, not just its
            // land.
            EXPECT_NEAR(ox + gw / 2, b.x, 0.5);
            // Button y runs up from the middle. In a chart 800 high, a button at y 100 lies 400 -
            // 100 = 300 below the top.
            EXPECT_NEAR(oy + gh / 2, layout.chartH / 2 - b.y, 0.5);

            // ... and as large as the button shows the island's picture: the picture kept
            // its aspect inside the button, and the grid fills it but for its margin.
            const json& pic = maptip["sprites"]["Map-" + b.islandId + "-on"];
            double pw = pic["w"], ph = pic["h"];
            // The smaller ratio keeps the whole picture inside the button. A 200 by 100 picture in
            // a 100 by 80 button gets min(0.5, 0.8) = 0.5 and shows as 100 by 50.
            double fit = std::min(b.w / pw, b.h / ph);
            EXPECT_LE(gw, pw * fit + 0.5);
            EXPECT_LE(gh, ph * fit + 0.5);
            // The lower bound is on the width alone. For a picture shown 100 wide, the grid must
            // be wider than 85 and at most 100.5.
            EXPECT_GT(gw, 0.85 * pw * fit);
        }
    }
}

TEST(SeaChartTool, CheckNamesMissingChangedAndLeftOverCharts) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    fs::path out = fs::temp_directory_path() / ("tw_sea_chart_" + std::to_string(::getpid()));
    fs::remove_all(out);
    auto made = RunTool("--out " + out.string());
    ASSERT_EQ(made.first, 0) << made.second;
    ASSERT_TRUE(fs::exists(out / "Chart-0.svg"));
    ASSERT_TRUE(fs::exists(out / "Chart-1.svg"));
    EXPECT_EQ(ReadFile(out / "Chart-1.svg"), ReadFile(kContent / "sprites" / "charts" / "Chart-1.svg"));

    fs::remove(out / "Chart-0.svg");
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // tool reads it.
    std::ofstream(out / "Chart-1.svg") << "<svg/>";
    std::ofstream(out / "Chart-7.svg") << "<svg/>";
    auto check = RunTool("--check --out " + out.string());
    EXPECT_NE(check.first, 0);
    EXPECT_NE(check.second.find("Chart-0.svg: missing"), std::string::npos) << check.second;
    EXPECT_NE(check.second.find("Chart-1.svg: differs"), std::string::npos) << check.second;
    EXPECT_NE(check.second.find("Chart-7.svg: not made"), std::string::npos) << check.second;
    fs::remove_all(out);
}

}  // namespace
