// Runs the render demo as a real windowed program (offscreen video driver), and checks
// the screenshot it saves: not blank, and the pixels it names have the colours the
// scene puts there.
#include "engine/render/Texture.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

namespace tw {
namespace {

// The defaults describe a run that never started: status stays -1, which no successful run gives,
// and shot stays null. A null shot after a normal start means no picture could be loaded once the
// program ended.
struct DemoRun {
    int status = -1;
    std::string output;
    std::map<std::string, glm::ivec2> probes;
    std::shared_ptr<Texture> shot;
};

// Runs the program through the shell, collects what it prints, and loads the screenshot once it
// has exited. extraArgs goes in unquoted, so the shell splits it: "--frame-step 0.05" arrives as
// two arguments.
DemoRun RunDemo(const std::string& extraArgs) {
    DemoRun run;
    auto file = std::filesystem::temp_directory_path() /
                ("tw-render-smoke-" + std::to_string(getpid()) + ".png");
    // The name depends only on the process id, so runs within one test process share it. Removing
    // an old file first means that a picture found later was written by this run.
    std::filesystem::remove(file);
    std::string cmd = std::string(
                          "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                          "ASAN_OPTIONS=detect_leaks=0 '") +
                      TW_TIDEWATCH_EXE + "' --demo render --seconds 2 --screenshot '" +
                      file.string() + "' " + extraArgs + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) run.output.append(buf.data(), n);
    // The output is read to its end first, so the child cannot block on a full pipe. This is a
    // wait status and not a plain exit code, but 0 still means a normal exit with code 0.
    run.status = pclose(p);
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream ls(line);
        std::string word, name;
        glm::ivec2 at;
        // Accepts lines such as "probe water 640 500": the word, a name and two integers. Other
        // lines are ignored, and a name printed twice keeps its last position.
        if (ls >> word >> name >> at.x >> at.y && word == "probe") run.probes[name] = at;
    }
    std::string err;
    run.shot = Texture::LoadFromFile(file, &err);
    std::filesystem::remove(file);
    return run;
}

// Mean colour of the 5x5 pixels around a point.
glm::vec3 Sample(const Texture& t, glm::ivec2 at) {
    glm::vec3 sum(0.f);
    int n = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            // Points near an edge repeat the border pixel, so the count stays 25. At x = 0 the
            // offsets -2, -1 and 0 all read column 0.
            int x = std::clamp(at.x + dx, 0, t.width() - 1),
                y = std::clamp(at.y + dy, 0, t.height() - 1);
            const uint8_t* p = &t.pixels()[(size_t(y) * size_t(t.width()) + size_t(x)) * 4];
            sum += glm::vec3(p[0], p[1], p[2]);
            ++n;
        }
    return sum / float(n);
}

TEST(RenderSmoke, DemoSceneShowsTheLitShadowedSceneAndItsPanelTakesAClick) {
    DemoRun run = RunDemo("");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(run.shot) << run.output;
    const Texture& shot = *run.shot;
    EXPECT_EQ(shot.width(), 1280);
    EXPECT_EQ(shot.height(), 720);
    EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;

    // Not blank: many distinct colours (quantised to 5 bits a channel).
    std::set<int> colours;
    // The stride of 28 bytes looks at every seventh pixel, about 132,000 of the 921,600. Each
    // colour packs into 15 bits, so pure red becomes 31 << 10 = 31744.
    for (size_t i = 0; i + 3 < shot.pixels().size(); i += 4 * 7)
        colours.insert((shot.pixels()[i] >> 3) << 10 | (shot.pixels()[i + 1] >> 3) << 5 |
                       (shot.pixels()[i + 2] >> 3));
    EXPECT_GT(colours.size(), 200u);

    // Checked before the lookups below, because operator[] on a missing name would quietly add an
    // entry and the test would sample a place the program never named.
    for (const char* name : {"marker", "ground_lit", "ground_shadow", "water"})
        ASSERT_TRUE(run.probes.count(name)) << "no probe " << name << "\n" << run.output;
    glm::vec3 marker = Sample(shot, run.probes["marker"]);
    EXPECT_GT(marker.r, 245.f);
    EXPECT_LT(marker.g, 10.f);
    EXPECT_LT(marker.b, 10.f);

    // The same sand, in and out of the tower's shadow.
    glm::vec3 lit = Sample(shot, run.probes["ground_lit"]);
    glm::vec3 shade = Sample(shot, run.probes["ground_shadow"]);
    EXPECT_GT(lit.r, lit.b + 40.f) << "sand is warm";
    EXPECT_LT(shade.r + shade.g + shade.b, 0.8f * (lit.r + lit.g + lit.b))
        << "shadow " << shade.r << "," << shade.g << "," << shade.b << " lit " << lit.r << ","
        << lit.g << "," << lit.b;
    EXPECT_GT(shade.r, 30.f) << "shadows keep the ambient light";

    glm::vec3 water = Sample(shot, run.probes["water"]);
    EXPECT_GT(water.b, water.r + 60.f);
    EXPECT_GT(water.b, water.g);

    // The HUD panel over the 3D view: the scripted tap on its button was seen as a click,
    // which fills the bar to its end.
    for (const char* name : {"bar_start", "bar_end", "button"})
        ASSERT_TRUE(run.probes.count(name)) << "no probe " << name << "\n" << run.output;
    EXPECT_NE(run.output.find("clicked"), std::string::npos) << run.output;
    glm::vec3 start = Sample(shot, run.probes["bar_start"]);
    glm::vec3 end = Sample(shot, run.probes["bar_end"]);
    // A full bar has one colour from end to end, so the two samples must nearly agree; a bar that
    // stopped short would differ at its end.
    EXPECT_LT(glm::distance(start, end), 30.f)
        << "bar start " << start.r << "," << start.g << "," << start.b << " end " << end.r << ","
        << end.g << "," << end.b;
    glm::vec3 button = Sample(shot, run.probes["button"]);
    EXPECT_GT(glm::distance(button, Sample(shot, run.probes["water"])), 60.f) << "button drawn";
}

// A fixed step makes the window's clock the frame count: the same frames every run,
// however long each took to draw.
TEST(RenderSmoke, AFixedFrameStepDrawsTheSameLastFrameEveryRun) {
    // Both runs write to the same file name, which works because RunDemo loads and removes the
    // picture before it returns.
    DemoRun a = RunDemo("--frame-step 0.05");
    DemoRun b = RunDemo("--frame-step 0.05");
    ASSERT_EQ(a.status, 0) << a.output;
    ASSERT_EQ(b.status, 0) << b.output;
    ASSERT_TRUE(a.shot && b.shot);
    ASSERT_EQ(a.shot->width(), b.shot->width());
    ASSERT_EQ(a.shot->height(), b.shot->height());
    EXPECT_TRUE(a.shot->pixels() == b.shot->pixels());
}

TEST(RenderSmoke, ABadFrameStepIsRefused) {
    // Zero, a negative number, a step that is too long, a word, and a number with a trailing
    // letter. The test above runs with 0.05, so the upper limit lies between that and 0.5.
    for (const char* step : {"0", "-0.01", "0.5", "fast", "0.02x"}) {
        SCOPED_TRACE(step);
        DemoRun run = RunDemo(std::string("--frame-step ") + step);
        // A shell that failed to start would also give a nonzero status, so it is the message
        // below that ties the failure to the option.
        EXPECT_NE(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("--frame-step needs a number of seconds"), std::string::npos)
            << run.output;
        EXPECT_FALSE(run.shot);
    }
}

TEST(RenderSmoke, UnwritableScreenshotFailsTheRun) {
    // Builds its own command because RunDemo passes a path in the temporary directory. Ordinary
    // files cannot be created under /proc, even when the tests run as root.
    std::string cmd = std::string("env SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 '") +
                      TW_TIDEWATCH_EXE +
                      "' --demo render --seconds 0.05 --screenshot /proc/no-such-dir/x.png 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    int status = pclose(p);
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find("Screenshot not saved"), std::string::npos) << out;
}

}  // namespace
}  // namespace tw
