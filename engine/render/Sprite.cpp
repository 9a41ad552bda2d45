/*
 * Loads named sprite rectangles from a JSON file and its picture, and serves them by name. Load
 * looks in a process-wide cache first, and on a miss resolves the reference and hands over to
 * LoadFromFile. That function gives up with null when the file, the picture or the sprite table is
 * unusable, but skips a single bad sprite and goes on. LoadFromFile and Create both store through
 * AddSprite, which computes the texture coordinates, so the atlas must have its texture before the
 * first sprite is added.
 */
#include "engine/render/Sprite.h"

#include "engine/core/Assets.h"

#include <fstream>
#include <sstream>
#include <unordered_map>

namespace tw {

namespace {
// Keyed by the reference's path. The entries are owning pointers, so a cached atlas stays alive
// with no user until ReleaseAll.
std::unordered_map<std::string, std::shared_ptr<SpriteAtlas>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<SpriteAtlas>> cache;
    return cache;
}

// A null errors list is allowed and drops the message, so callers report without checking.
void Fail(std::vector<SerialError>* errors, const std::string& file, std::string path,
          std::string message) {
    if (errors) errors->push_back({file, std::move(path), std::move(message)});
}

// On failure out keeps its value and the problem is reported under path.key. A number written as
// 16.0 is parsed as floating point and is refused too.
bool ReadInt(const Json& node, const char* key, int& out, const std::string& file,
             const std::string& path, std::vector<SerialError>* errors) {
    auto it = node.find(key);
    if (it == node.end()) {
        Fail(errors, file, path + "." + key, "expected an integer, the field is missing");
        return false;
    }
    if (!it->is_number_integer()) {
        Fail(errors, file, path + "." + key,
             std::string("expected an integer, found ") + JsonTypeName(*it));
        return false;
    }
    out = it->get<int>();
    return true;
}
}  // namespace

// Turns the pixel rectangle into texture coordinates: on a 64x32 texture, x=16 y=8 w=16 h=16 gives
// uvMin (0.25, 0.25) and uvMax (0.5, 0.75). With no texture the divisor is 1 and the coordinates
// stay in pixels.
void SpriteAtlas::AddSprite(Sprite s) {
    s.atlas = this;
    float tw = texture_ ? float(texture_->width()) : 1.f;
    float th = texture_ ? float(texture_->height()) : 1.f;
    s.uvMin = {float(s.x) / tw, float(s.y) / th};
    s.uvMax = {float(s.x + s.w) / tw, float(s.y + s.h) / th};
    s.texture = texture_;
    // Copied out first, because s is moved from in the next statement. Map nodes do not move, so
    // pointers to sprites stored earlier survive this insertion.
    std::string key = s.name;
    sprites_[key] = std::move(s);
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::Create(std::string name, std::shared_ptr<Texture> texture,
                                                 const std::map<std::string, glm::ivec4>& rects) {
    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->name_ = std::move(name);
    atlas->texture_ = std::move(texture);
    // Each rectangle is (x, y, width, height) in pixels. It is taken as given, without the bounds
    // check LoadFromFile makes.
    for (auto& [n, r] : rects) {
        Sprite s;
        s.name = n;
        s.x = r.x;
        s.y = r.y;
        s.w = r.z;
        s.h = r.w;
        atlas->AddSprite(std::move(s));
    }
    return atlas;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::LoadFromFile(const std::filesystem::path& file,
                                                       std::vector<SerialError>* errors) {
    const std::string fname = file.string();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Fail(errors, fname, "", "cannot open the atlas file");
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions turned off, bad input comes back as a discarded value, which the next test
    // reports.
    Json root = Json::parse(ss.str(), nullptr, false);
    if (root.is_discarded()) {
        Fail(errors, fname, "", "not valid JSON");
        return nullptr;
    }
    if (!root.is_object()) {
        Fail(errors, fname, "", std::string("expected an object, found ") + JsonTypeName(root));
        return nullptr;
    }
    auto img = root.find("image");
    if (img == root.end() || !img->is_string()) {
        Fail(errors, fname, "image", "expected the picture's file name as a string");
        return nullptr;
    }
    std::string imageName = img->get<std::string>();
    // Tested before the join below, since joining an absolute path would replace the atlas folder
    // instead of extending it.
    if (!IsSafeAssetPath(imageName)) {
        Fail(errors, fname, "image", "expected a relative path inside the atlas folder");
        return nullptr;
    }
    std::string texError;
    auto texture = Texture::LoadFromFile(file.parent_path() / imageName, &texError);
    if (!texture) {
        Fail(errors, fname, "image", texError);
        return nullptr;
    }
    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->name_ = file.stem().string();
    atlas->texture_ = texture;
    auto sprites = root.find("sprites");
    if (sprites == root.end() || !sprites->is_object()) {
        Fail(errors, fname, "sprites", "expected an object of sprites by name");
        return nullptr;
    }
    bool ok = true;
    for (auto it = sprites->begin(); it != sprites->end(); ++it) {
        std::string path = "sprites." + it.key();
        if (!it->is_object()) {
            Fail(errors, fname, path,
                 std::string("expected an object, found ") + JsonTypeName(*it));
            ok = false;
            continue;
        }
        Sprite s;
        s.name = it.key();
        // The single & evaluates all four reads, so one pass reports every bad coordinate; &&
        // would stop at the first.
        bool good = ReadInt(*it, "x", s.x, fname, path, errors) &
                    ReadInt(*it, "y", s.y, fname, path, errors) &
                    ReadInt(*it, "w", s.w, fname, path, errors) &
                    ReadInt(*it, "h", s.h, fname, path, errors);
        if (!good) {
            ok = false;
            continue;
        }
        // The far edges may touch the border of the picture: in a 64 pixel wide one, x=48 w=16
        // ends at 64 and passes, while w=17 is refused.
        if (s.x < 0 || s.y < 0 || s.w <= 0 || s.h <= 0 || s.x + s.w > texture->width() ||
            s.y + s.h > texture->height()) {
            Fail(errors, fname, path,
                 fmt::format("expected a rectangle inside the {0}x{1} picture, found x={2} y={3} "
                             "w={4} h={5}",
                             texture->width(), texture->height(), s.x, s.y, s.w, s.h));
            ok = false;
            continue;
        }
        // A bad border is reported but does not drop the sprite; insets not read stay 0.
        auto border = it->find("border");
        if (border != it->end()) {
            if (!border->is_array() || border->size() != 4) {
                Fail(errors, fname, path + ".border", "expected [left, bottom, right, top]");
                ok = false;
            } else {
                for (int i = 0; i < 4; ++i) {
                    if (!(*border)[size_t(i)].is_number()) {
                        Fail(errors, fname, path + ".border", "expected numbers");
                        ok = false;
                        break;
                    }
                    s.border[i] = (*border)[size_t(i)].get<float>();
                }
            }
        }
        // Unknown fields are reported, which catches misspelt keys, but the sprite is still added.
        for (auto k = it->begin(); k != it->end(); ++k)
            if (k.key() != "x" && k.key() != "y" && k.key() != "w" && k.key() != "h" &&
                k.key() != "border")
                Fail(errors, fname, path + "." + k.key(), "unknown field");
        atlas->AddSprite(std::move(s));
    }
    // A partly broken atlas still serves its good sprites; the errors say what is wrong.
    (void)ok;
    return atlas;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::Load(const AssetRef& ref,
                                               std::vector<SerialError>* errors) {
    // A hit returns at once and leaves errors untouched, so the problems of a partly broken atlas
    // are reported only by the call that read it.
    auto it = Cache().find(ref.path);
    if (it != Cache().end()) return it->second;
    auto path = Assets::Resolve(ref);
    if (!path) {
        Fail(errors, ref.path, "", "no such atlas in the content folders");
        return nullptr;
    }
    auto atlas = LoadFromFile(*path, errors);
    // Failures are not cached, so a later call tries the file again.
    if (atlas) Cache()[ref.path] = atlas;
    return atlas;
}

// Drops only the cache's own references: an atlas still held elsewhere lives on, and the next Load
// of its path reads a new one.
void SpriteAtlas::ReleaseAll() {
    Cache().clear();
}

// The map's transparent comparison finds a string_view without building a string. The pointer
// returned is into the atlas and is valid only while the atlas lives.
const Sprite* SpriteAtlas::TryGetSprite(std::string_view spriteName) const {
    auto it = sprites_.find(spriteName);
    return it == sprites_.end() ? nullptr : &it->second;
}

// Names come out in the map's sorted order.
std::vector<std::string> SpriteAtlas::spriteNames() const {
    std::vector<std::string> out;
    for (auto& [n, s] : sprites_) out.push_back(n);
    return out;
}

}  // namespace tw
