// A battle in the real window, as a player sees it: the screenshot must show the island
// in the middle of a blue sea, with grass and red roofs, and nothing drawn over it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Rgb {
    int r, g, b;
};

// Blue must lead red by more than 30 but green by just 1, so greenish water still counts: (40,
// 120, 150) is sea, while a grey (120, 120, 120) is not.
bool IsSea(Rgb c) {
    return c.b > c.r + 30 && c.b > c.g;
}
bool IsGrass(Rgb c) {
    return c.g > c.r + 20 && c.g > c.b + 20;
}
// The fixed floor of 150 keeps dark browns out: (140, 40, 30) has the needed lead over green and
// blue but is still no roof.
bool IsRoof(Rgb c) {
    return c.r > 150 && c.r > c.g + 60 && c.r > c.b + 60;
}

}  // namespace

TEST(BattleWindow, TheIslandSitsInTheSeaWithNothingDrawnOverIt) {
    auto dir =
        std::filesystem::temp_directory_path() / ("tidewatch-window-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto shot = dir / "battle.png";
    std::string cmd =
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
        std::string(TW_TIDEWATCH_EXE) +
        " --battle c1-island-01 --seed 3 --seconds 8 --size 640x360" + " --data-dir " +
        (dir / "data").string() + " --screenshot " + shot.string() + " >/dev/null 2>&1";
    // std::system returns a wait status, not the exit code, so WIFEXITED has to hold before
    // WEXITSTATUS means anything.
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << cmd;
    ASSERT_EQ(WEXITSTATUS(status), 0) << cmd;
    ASSERT_TRUE(std::filesystem::exists(shot));

    SDL_Surface* loaded = IMG_Load(shot.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // The conversion fixes the byte order to R, G, B, A at four bytes a pixel, which the lookup
    // below relies on, whatever format the file was loaded in.
    SDL_Surface* img = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(img, nullptr);
    auto at = [&](int x, int y) {
        const auto* p = static_cast<const uint8_t*>(img->pixels) + y * img->pitch + x * 4;
        return Rgb{p[0], p[1], p[2]};
    };
    int border = 0, borderSea = 0, middle = 0, middleGrass = 0, roofs = 0;
    for (int y = 0; y < img->h; y += 2) {
        for (int x = 0; x < img->w; x += 2) {
            Rgb c = at(x, y);
            // At 640x360 this is x below 64, x from 576 up, or y below 18. The bottom edge is left
            // out.
            bool edge = x < img->w / 10 || x >= img->w * 9 / 10 || y < img->h / 20;
            bool centre =
                x > img->w / 3 && x < img->w * 2 / 3 && y > img->h / 4 && y < img->h * 3 / 4;
            if (edge) {
                ++border;
                borderSea += IsSea(c);
            }
            if (centre) {
                ++middle;
                middleGrass += IsGrass(c);
            }
            roofs += IsRoof(c);
        }
    }
    SDL_FreeSurface(img);
    // The comparison is strict, so an image without samples fails too: 0 is not greater than 0.
    EXPECT_GT(borderSea, border * 8 / 10) << "the view's edges should be open sea";
    EXPECT_GT(middleGrass, middle / 5) << "the middle of the view should be the island's grass";
    // Roof pixels are counted over the whole view, and one sample stands for a 2x2 block.
    EXPECT_GT(roofs, 20) << "the houses' red roofs should show";
    std::filesystem::remove_all(dir);
}
