// Screenshots of window runs, read back for checks of what a player sees: the image, the
// share of a box's pixels that changed clearly between two shots, a box's brightness.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace screentest {

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
};

// An empty image (w == 0) when the file is missing or unreadable.
inline Image Load(const std::filesystem::path& file) {
    Image img;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) return img;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return img;
    img.w = s->w;
    img.h = s->h;
    img.rgba.resize(size_t(s->w) * size_t(s->h) * 4);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&img.rgba[size_t(y) * size_t(s->w) * 4],
                    static_cast<const uint8_t*>(s->pixels) + y * s->pitch, size_t(s->w) * 4);
    SDL_FreeSurface(s);
    return img;
}

// Share of the pixels in the box (window pixels, y down, end exclusive) that differ
// clearly between the two shots.
inline double ChangedPixels(const Image& a, const Image& b, int x0, int y0, int x1, int y1) {
    int changed = 0, total = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = a.at(x, y);
            const uint8_t* q = b.at(x, y);
            changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
            ++total;
        }
    return total ? double(changed) / total : 0.0;
}

// The same for a box given in fractions of the image.
inline double Changed(const Image& a, const Image& b, double x0, double y0, double x1, double y1) {
    return ChangedPixels(a, b, int(x0 * a.w), int(y0 * a.h), int(x1 * a.w), int(y1 * a.h));
}

// Mean grey level (0..255) of the box, in fractions of the image.
inline double Brightness(const Image& a, double x0, double y0, double x1, double y1) {
    double sum = 0;
    int n = 0;
    for (int y = int(y0 * a.h); y < int(y1 * a.h); ++y)
        for (int x = int(x0 * a.w); x < int(x1 * a.w); ++x) {
            const uint8_t* p = a.at(x, y);
            sum += (p[0] + p[1] + p[2]) / 3.0;
            ++n;
        }
    return n ? sum / n : 0.0;
}

}  // namespace screentest
