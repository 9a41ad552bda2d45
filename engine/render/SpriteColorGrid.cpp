/*
 * Bakes a sprite's picture into a mesh, so that vertex colours replace the texture.
 * BuildSpriteColorGrid samples the picture at every grid point, copies the result and gives clear
 * points their neighbours' colour, then emits two triangles for each cell that has some alpha.
 * Decisions about cells read the sampled alphas, while the mesh gets the filled colours.
 * SharedSpriteColorGrid hands out one mesh per picture, rectangle and cell count, and holds it
 * weakly, so its users decide how long it lives.
 */
#include "engine/render/SpriteColorGrid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

namespace tw {

namespace {

// The picture at a point of the sprite (pixels from its top-left corner), filtered like a
// linear texture lookup but on premultiplied colour: a clear texel weighs nothing in the
// colour, only in the alpha. The result is not premultiplied.
glm::vec4 Sample(const Sprite& sprite, float px, float py) {
    const Texture& tex = *sprite.texture;
    const std::vector<uint8_t>& pixels = tex.pixels();
    // Texel centres lie at half pixels, hence the 0.5: px = 2.5 gives tx = 2 and reads texel 2
    // alone, px = 3 gives 2.5 and mixes texels 2 and 3 equally. The clamp keeps the taps inside
    // the rectangle, so neighbours in the atlas don't bleed in.
    float tx = std::clamp(px - 0.5f, 0.f, float(sprite.w - 1));
    float ty = std::clamp(py - 0.5f, 0.f, float(sprite.h - 1));
    int x0 = int(tx), y0 = int(ty);
    int x1 = std::min(x0 + 1, sprite.w - 1), y1 = std::min(y0 + 1, sprite.h - 1);
    float fx = tx - float(x0), fy = ty - float(y0);
    glm::vec3 rgb(0.f);
    float alpha = 0.f;
    const std::array<std::tuple<int, int, float>, 4> taps = {{{x0, y0, (1 - fx) * (1 - fy)},
                                                              {x1, y0, fx * (1 - fy)},
                                                              {x0, y1, (1 - fx) * fy},
                                                              {x1, y1, fx * fy}}};
    for (auto [x, y, weight] : taps) {
        const uint8_t* p =
            &pixels[(size_t(sprite.y + y) * size_t(tex.width()) + size_t(sprite.x + x)) * 4];
        float a = weight * float(p[3]) / 255.f;
        rgb += a * glm::vec3(p[0], p[1], p[2]) / 255.f;
        alpha += a;
    }
    // The division undoes the premultiplying; with no alpha at all it would be 0 / 0.
    return alpha > 0.f ? glm::vec4(rgb / alpha, alpha) : glm::vec4(0.f);
}

}  // namespace

std::shared_ptr<Mesh> BuildSpriteColorGrid(const Sprite& sprite, int cells) {
    if (!sprite.texture || sprite.w <= 0 || sprite.h <= 0) return nullptr;
    // The grid reads the picture itself: a rectangle reaching past it has nothing to read.
    const Texture& tex = *sprite.texture;
    if (sprite.x < 0 || sprite.y < 0 || sprite.x + sprite.w > tex.width() ||
        sprite.y + sprite.h > tex.height() ||
        tex.pixels().size() < size_t(tex.width()) * size_t(tex.height()) * 4)
        return nullptr;
    cells = std::max(cells, 1);
    // A 200x50 sprite with 8 cells gets cellPx = 25, so nx = 8 and ny = 2. A very thin side would
    // round to 0 cells, and the later divisions by nx and ny need at least 1.
    const float cellPx = float(std::max(sprite.w, sprite.h)) / float(cells);
    const int nx = std::max(1, int(std::lround(float(sprite.w) / cellPx)));
    const int ny = std::max(1, int(std::lround(float(sprite.h) / cellPx)));
    const int rowLength = nx + 1;
    auto at = [rowLength](int i, int j) { return size_t(j) * size_t(rowLength) + size_t(i); };

    std::vector<glm::vec4> color(size_t(rowLength) * size_t(ny + 1));
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            color[at(i, j)] = Sample(sprite, float(i) * float(sprite.w) / float(nx),
                                     float(j) * float(sprite.h) / float(ny));

    // Colour is read from one array and written to the other, so it spreads by a single point and
    // the order of the visits doesn't matter.
    std::vector<glm::vec4> filled = color;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            if (color[at(i, j)].a > 0.f) continue;
            glm::vec3 sum(0.f);
            float weight = 0.f;
            for (int dj = -1; dj <= 1; ++dj)
                for (int di = -1; di <= 1; ++di) {
                    int ni = i + di, nj = j + dj;
                    if (ni < 0 || nj < 0 || ni > nx || nj > ny) continue;
                    const glm::vec4& c = color[at(ni, nj)];
                    sum += glm::vec3(c) * c.a;
                    weight += c.a;
                }
            // Alpha stays 0, so the shape doesn't grow. One step of spreading is enough: a kept
            // cell has a coloured corner, and its other corners are all direct neighbours of that
            // one.
            if (weight > 0.f) filled[at(i, j)] = glm::vec4(sum / weight, 0.f);
        }

    std::vector<Vertex> vertices;
    std::vector<glm::vec4> colors;
    std::vector<uint32_t> indices;
    std::vector<uint32_t> index(color.size(), UINT32_MAX);  // grid point -> vertex
    // Makes a vertex when a cell first asks for it, so neighbouring cells share theirs and points
    // of skipped cells get none. Positions and colours are pushed together, which keeps the two
    // arrays in step.
    auto vertex = [&](int i, int j) {
        uint32_t& k = index[at(i, j)];
        if (k == UINT32_MAX) {
            k = uint32_t(vertices.size());
            float u = float(i) / float(nx), v = float(j) / float(ny);
            vertices.push_back({{u - 0.5f, 0.5f - v, 0.f}, {0.f, 0.f, -1.f}, {u, v}});
            colors.push_back(filled[at(i, j)]);
        }
        return k;
    };
    // Front faces as the Quad primitive's: cross(b - a, c - a) along +z.
    auto triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
        glm::vec3 cr = glm::cross(vertices[b].position - vertices[a].position,
                                  vertices[c].position - vertices[a].position);
        // All points have z = 0, so the sign of cr.z alone tells the winding. A cell's v00, v10,
        // v11 gives a negative z and is swapped.
        if (cr.z < 0.f) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const float a00 = color[at(i, j)].a, a10 = color[at(i + 1, j)].a,
                        a01 = color[at(i, j + 1)].a, a11 = color[at(i + 1, j + 1)].a;
            if (a00 == 0.f && a10 == 0.f && a01 == 0.f && a11 == 0.f) continue;
            uint32_t v00 = vertex(i, j), v10 = vertex(i + 1, j), v01 = vertex(i, j + 1),
                     v11 = vertex(i + 1, j + 1);
            // Split along the diagonal whose ends are most alike, so the split follows the
            // picture's contours instead of cutting across them.
            if (std::abs(a00 - a11) <= std::abs(a10 - a01)) {
                // With a10 = 0 and the other corners at 1, 0 <= 1 picks this split: the fade stays
                // in the first triangle and the second is fully opaque.
                triangle(v00, v10, v11);
                triangle(v00, v11, v01);
            } else {
                triangle(v10, v01, v00);
                triangle(v10, v11, v01);
            }
        }
    auto mesh = std::make_shared<Mesh>("sprite grid " + sprite.name, std::move(vertices),
                                       std::move(indices));
    mesh->SetColors(std::move(colors));
    return mesh;
}

std::shared_ptr<Mesh> SharedSpriteColorGrid(const Sprite& sprite, int cells) {
    using Key = std::tuple<const Texture*, int, int, int, int, int>;
    static std::map<Key, std::weak_ptr<Mesh>> cache;
    // The count is clamped as in BuildSpriteColorGrid, so 0 and 1 share an entry.
    Key key{sprite.texture.get(), sprite.x, sprite.y, sprite.w, sprite.h, std::max(cells, 1)};
    if (auto mesh = cache[key].lock()) return mesh;
    // The lookup above inserts an empty entry when the key is new. This sweep removes it again
    // along with dead meshes, so a failed build leaves nothing behind.
    std::erase_if(cache, [](const auto& entry) { return entry.second.expired(); });
    auto mesh = BuildSpriteColorGrid(sprite, cells);
    if (mesh) cache[key] = mesh;
    return mesh;
}

}  // namespace tw
