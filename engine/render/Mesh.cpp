/*
 * Builds triangle meshes and hands them to OpenGL. Geometry comes from the built-in primitives,
 * which are generated through Builder, from JSON that FromJson checks, or from arrays given to the
 * constructor and SetData. It stays in CPU memory, where MakeFlat and ComputeBounds work on it,
 * and changes just set a dirty flag. BindForDraw creates the GL objects and uploads on demand, so
 * meshes can be built before a context exists. The context generation is shared state between
 * BindForDraw and the destructor: GL names made under another generation are dropped, not deleted.
 */
#include "engine/render/Mesh.h"

#include "engine/core/Assets.h"
#include "engine/render/GL.h"

#include <glm/gtc/constants.hpp>

#include <array>
#include <cstddef>
#include <map>
#include <unordered_map>

namespace tw {

namespace {

// The position in this table is the enum's numeric value: ParsePrimitiveType casts the index to
// PrimitiveType and PrimitiveTypeName indexes with the enum. Reordering one without the other
// would silently swap shapes.
constexpr std::array<const char*, 8> kPrimitiveNames = {"box",  "plane",  "quad",    "cylinder",
                                                        "cone", "sphere", "capsule", "ramp"};

// Collects triangles and orients each one so the renderer's front-face rule holds:
// seen from the side its normal points to, a triangle runs counter-clockwise on screen,
// which in these left-handed axes means cross(b - a, c - a) points against the normal.
struct Builder {
    // Indices in i refer to positions in v, and Tri reads the corners back from v, so vertices
    // must be added before the triangles that use them.
    std::vector<Vertex> v;
    std::vector<uint32_t> i;

    // The normal may have any length except zero, which would normalise to NaN. The returned index
    // is what Tri expects.
    uint32_t Add(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
        v.push_back({p, glm::normalize(n), uv});
        return uint32_t(v.size() - 1);
    }
    // The caller may give the corners in either winding. For the +x box face, b - a = (0,0,1) and
    // c - a = (0,1,1) give a cross product of (-1,0,0); its dot with the normal (1,0,0) is -1, so
    // the order stays. A positive dot swaps b and c, which reverses the winding.
    void Tri(uint32_t a, uint32_t b, uint32_t c, glm::vec3 outward) {
        glm::vec3 cr = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
        if (glm::dot(cr, outward) > 0.f) std::swap(b, c);
        i.insert(i.end(), {a, b, c});
    }
    // Takes the sum of the corner normals as the outward direction, so the normals must already
    // face outwards and must not cancel out.
    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        Tri(a, b, c, v[a].normal + v[b].normal + v[c].normal);
    }
    // Four corners in order around the quad, with one normal.
    void Quad(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, glm::vec3 n) {
        // The edge p0-p1 gets v = 1 and p2-p3 gets v = 0, so the corner order decides how a
        // texture is turned on the face.
        uint32_t a = Add(p0, n, {0, 1}), b = Add(p1, n, {1, 1}), c = Add(p2, n, {1, 0}),
                 d = Add(p3, n, {0, 0});
        Tri(a, b, c, n);
        Tri(a, c, d, n);
    }
};

// Corners are not shared between faces, because each face needs its own normal and uvs: 6 quads
// give 24 vertices and 36 indices.
void Box(Builder& b) {
    const float h = 0.5f;
    // +x, -x, +y, -y, +z, -z faces
    b.Quad({h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0});
    b.Quad({-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-1, 0, 0});
    b.Quad({-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0});
    b.Quad({-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});
    b.Quad({h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});
    b.Quad({-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1});
}

void Plane(Builder& b) {
    // uv (0,0) at the -x,+z corner so a texture reads upright seen from above with +z up.
    uint32_t a = b.Add({-0.5f, 0, -0.5f}, {0, 1, 0}, {0, 1});
    uint32_t c = b.Add({0.5f, 0, -0.5f}, {0, 1, 0}, {1, 1});
    uint32_t d = b.Add({0.5f, 0, 0.5f}, {0, 1, 0}, {1, 0});
    uint32_t e = b.Add({-0.5f, 0, 0.5f}, {0, 1, 0}, {0, 0});
    b.Tri(a, c, d);
    b.Tri(a, d, e);
}

// Stands in the xy plane and faces -z, so a viewer looking along +z sees its front.
void QuadXY(Builder& b) {
    uint32_t a = b.Add({-0.5f, -0.5f, 0}, {0, 0, -1}, {0, 1});
    uint32_t c = b.Add({0.5f, -0.5f, 0}, {0, 0, -1}, {1, 1});
    uint32_t d = b.Add({0.5f, 0.5f, 0}, {0, 0, -1}, {1, 0});
    uint32_t e = b.Add({-0.5f, 0.5f, 0}, {0, 0, -1}, {0, 0});
    b.Tri(a, c, d);
    b.Tri(a, d, e);
}

// Side of a body of revolution between two rings (radius r0 at y0, r1 at y1).
void Lathe(Builder& b, int seg, float r0, float y0, float r1, float y1) {
    // y0 and y1 must differ. For the cone (0.5 at y -0.5, 0 at y 0.5) the slope is 0.5, and (1,
    // 0.5) is perpendicular to the side's direction (-0.5, 1). A cylinder gives 0, a level normal.
    float slope = (r0 - r1) / (y1 - y0);  // normal tilts up when the body narrows
    uint32_t base = uint32_t(b.v.size());
    // Runs to seg inclusive: the last pair repeats the first position with u = 1 instead of 0.
    // Sharing the first pair would squeeze the whole texture backwards into the last segment.
    for (int s = 0; s <= seg; ++s) {
        float a = glm::two_pi<float>() * float(s) / float(seg);
        glm::vec3 dir{std::cos(a), 0, std::sin(a)};
        glm::vec3 n = glm::normalize(dir + glm::vec3(0, slope, 0));
        float u = float(s) / float(seg);
        b.Add(dir * r0 + glm::vec3(0, y0, 0), n, {u, 1});
        b.Add(dir * r1 + glm::vec3(0, y1, 0), n, {u, 0});
    }
    for (int s = 0; s < seg; ++s) {
        // Vertices were added in bottom, top pairs, so a0 and a1 are the lower and upper ends of
        // one edge, b0 and b1 those of the next.
        uint32_t a0 = base + uint32_t(2 * s), a1 = a0 + 1, b0 = a0 + 2, b1 = a0 + 3;
        glm::vec3 mid = (b.v[a0].normal + b.v[b0].normal);
        // The test covers r1 alone, so a body that ends in a point must have it at the second
        // ring. The apex vertices stay separate to keep a normal per segment.
        if (r1 > 0.f) {
            b.Tri(a0, b0, b1, mid);
            b.Tri(a0, b1, a1, mid);
        } else {
            b.Tri(a0, b0, a1, mid);  // the top ring is one point: the apex
        }
    }
}

// The rim has its own vertices rather than the side's, which keeps the edge hard in lighting. One
// loop serves both caps, since Tri turns the triangles according to ny.
void Disc(Builder& b, int seg, float r, float y, float ny) {
    uint32_t c = b.Add({0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
    uint32_t first = uint32_t(b.v.size());
    for (int s = 0; s <= seg; ++s) {
        float a = glm::two_pi<float>() * float(s) / float(seg);
        b.Add({std::cos(a) * r, y, std::sin(a) * r}, {0, ny, 0},
              {0.5f + 0.5f * std::cos(a), 0.5f - 0.5f * std::sin(a)});
    }
    for (int s = 0; s < seg; ++s) b.Tri(c, first + uint32_t(s), first + uint32_t(s) + 1);
}

// A sphere band from latitude lat0 to lat1 (radians, -pi/2 south), centre shifted by dy.
void SphereBand(Builder& b, int seg, int rings, float r, float lat0, float lat1, float dy) {
    // The builder may already hold other parts, as in the capsule, so indices start from the
    // current vertex count.
    uint32_t base = uint32_t(b.v.size());
    for (int ring = 0; ring <= rings; ++ring) {
        float lat = lat0 + (lat1 - lat0) * float(ring) / float(rings);
        for (int s = 0; s <= seg; ++s) {
            float lon = glm::two_pi<float>() * float(s) / float(seg);
            glm::vec3 n{std::cos(lat) * std::cos(lon), std::sin(lat),
                        std::cos(lat) * std::sin(lon)};
            b.Add(n * r + glm::vec3(0, dy, 0), n,
                  {float(s) / float(seg), 0.5f - lat / glm::pi<float>()});
        }
    }
    // A row holds seg + 1 vertices because the seam is doubled. With seg = 10, the vertex above
    // index a is a + 11.
    uint32_t row = uint32_t(seg + 1);
    for (int ring = 0; ring < rings; ++ring)
        for (int s = 0; s < seg; ++s) {
            uint32_t a = base + uint32_t(ring) * row + uint32_t(s);
            uint32_t c = a + row;
            glm::vec3 out = b.v[a].normal + b.v[c + 1].normal;
            // Degenerate triangles at the poles are skipped.
            if (glm::length(glm::cross(b.v[a + 1].position - b.v[a].position,
                                       b.v[c + 1].position - b.v[a].position)) > 1e-9f)
                b.Tri(a, a + 1, c + 1, out);
            if (glm::length(glm::cross(b.v[c + 1].position - b.v[a].position,
                                       b.v[c].position - b.v[a].position)) > 1e-9f)
                b.Tri(a, c + 1, c, out);
        }
}

void Ramp(Builder& b) {
    const float h = 0.5f;
    // Sloped top from (z=-h, y=-h) up to (z=+h, y=+h).
    b.Quad({-h, -h, -h}, {h, -h, -h}, {h, h, h}, {-h, h, h}, glm::normalize(glm::vec3(0, 1, -1)));
    b.Quad({-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});
    b.Quad({h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});
    // Both side walls list the same corners; Tri reverses the one at -x. No wall is needed at z =
    // -h, where the slope meets the base.
    for (float x : {-h, h}) {
        glm::vec3 n{x > 0 ? 1.f : -1.f, 0, 0};
        uint32_t a = b.Add({x, -h, -h}, n, {0, 1}), c = b.Add({x, -h, h}, n, {1, 1}),
                 d = b.Add({x, h, h}, n, {1, 0});
        b.Tri(a, c, d, n);
    }
}

std::unordered_map<std::string, std::shared_ptr<Mesh>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<Mesh>> cache;
    return cache;
}

}  // namespace

// Matches the exact lower-case name; out is left untouched when nothing matches.
bool ParsePrimitiveType(std::string_view name, PrimitiveType& out) {
    for (size_t k = 0; k < kPrimitiveNames.size(); ++k)
        if (name == kPrimitiveNames[k]) {
            out = PrimitiveType(k);
            return true;
        }
    return false;
}

// Uses at(), so a value outside the table throws instead of reading past its end.
const char* PrimitiveTypeName(PrimitiveType type) {
    return kPrimitiveNames.at(size_t(type));
}

Mesh::Mesh(std::string name, std::vector<Vertex> vertices, std::vector<uint32_t> indices)
    : name_(std::move(name)), vertices_(std::move(vertices)), indices_(std::move(indices)) {
    ComputeBounds();
}

// GL may hand out the same names again in a new context, so deleting stale ones could destroy
// another object's buffers. The colour buffer is checked separately because it is created just for
// meshes with colours.
Mesh::~Mesh() {
    if (vao_ && gl::contextAlive() && generation_ == gl::generation()) {
        glDeleteVertexArrays(1, &vao_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
        if (cbo_) glDeleteBuffers(1, &cbo_);
    }
}

std::shared_ptr<Mesh> Mesh::CreatePrimitive(PrimitiveType type, int segments) {
    if (segments < 3) segments = 3;
    Builder b;
    switch (type) {
        case PrimitiveType::Box:
            Box(b);
            break;
        case PrimitiveType::Plane:
            Plane(b);
            break;
        case PrimitiveType::Quad:
            QuadXY(b);
            break;
        case PrimitiveType::Cylinder:
            Lathe(b, segments, 0.5f, -0.5f, 0.5f, 0.5f);
            Disc(b, segments, 0.5f, 0.5f, 1.f);
            Disc(b, segments, 0.5f, -0.5f, -1.f);
            break;
        case PrimitiveType::Cone:
            Lathe(b, segments, 0.5f, -0.5f, 0.f, 0.5f);
            Disc(b, segments, 0.5f, -0.5f, -1.f);
            break;
        case PrimitiveType::Sphere:
            SphereBand(b, segments, segments / 2, 0.5f, -glm::half_pi<float>(),
                       glm::half_pi<float>(), 0.f);
            break;
        case PrimitiveType::Capsule:
            // The half spheres are centred at y = 0.5 and -0.5, so the capsule spans y from -1 to
            // 1, twice the height of the other solids. With 10 segments each half gets 10 / 4 = 2
            // rings.
            SphereBand(b, segments, segments / 4, 0.5f, 0.f, glm::half_pi<float>(), 0.5f);
            Lathe(b, segments, 0.5f, -0.5f, 0.5f, 0.5f);
            SphereBand(b, segments, segments / 4, 0.5f, -glm::half_pi<float>(), 0.f, -0.5f);
            break;
        case PrimitiveType::Ramp:
            Ramp(b);
            break;
    }
    return std::make_shared<Mesh>(PrimitiveTypeName(type), std::move(b.v), std::move(b.i));
}

// The returned mesh is shared by all callers, so changing it changes every user's shape;
// CreatePrimitive gives a private one. ReleaseAll does not touch this map.
std::shared_ptr<Mesh> Mesh::GetPrimitive(PrimitiveType type) {
    static std::map<PrimitiveType, std::shared_ptr<Mesh>> shared;
    auto& m = shared[type];
    // Low-poly on purpose: hundreds of troops are made of these.
    if (!m) {
        bool round = type == PrimitiveType::Sphere || type == PrimitiveType::Capsule;
        bool lathe = round || type == PrimitiveType::Cylinder || type == PrimitiveType::Cone;
        m = CreatePrimitive(type, round ? 10 : 12);
        // Round shapes get a 6-segment version for shadows. The other types ignore the segment
        // count, so a second copy would be identical.
        if (lathe) m->SetShadowMesh(CreatePrimitive(type, 6));
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::FromJson(const Json& j, const std::string& file,
                                     std::vector<SerialError>* errors) {
    // Returns null so that callers can record the error and leave in one statement.
    auto fail = [&](std::string path, std::string msg) -> std::shared_ptr<Mesh> {
        if (errors) errors->push_back({file, std::move(path), std::move(msg)});
        return nullptr;
    };
    if (!j.is_object()) return fail("", "expected an object with positions and indices");
    auto numbers = [&](const char* key, size_t group, bool required,
                       std::vector<float>& out) -> bool {
        auto it = j.find(key);
        if (it == j.end()) {
            if (required) fail(key, "expected an array of numbers, the field is missing");
            // A missing optional field succeeds with out left empty, which later code reads as
            // "not given". An empty array in the file has the same effect.
            return !required;
        }
        if (!it->is_array()) {
            fail(key, std::string("expected an array of numbers, found ") + JsonTypeName(*it));
            return false;
        }
        for (size_t k = 0; k < it->size(); ++k) {
            if (!(*it)[k].is_number()) {
                fail(std::string(key) + "[" + std::to_string(k) + "]", "expected a number");
                return false;
            }
            out.push_back((*it)[k].get<float>());
        }
        if (out.size() % group) {
            fail(key,
                 fmt::format("expected a multiple of {0} numbers, found {1}", group, out.size()));
            return false;
        }
        return true;
    };
    std::vector<float> pos, nrm, uv;
    if (!numbers("positions", 3, true, pos) || !numbers("normals", 3, false, nrm) ||
        !numbers("uvs", 2, false, uv))
        return nullptr;
    size_t count = pos.size() / 3;
    if (!nrm.empty() && nrm.size() / 3 != count)
        return fail("normals", fmt::format("expected {0} normals, one per position", count));
    if (!uv.empty() && uv.size() / 2 != count)
        return fail("uvs", fmt::format("expected {0} uvs, one per position", count));
    auto ind = j.find("indices");
    if (ind == j.end() || !ind->is_array())
        return fail("indices", "expected an array of vertex indices");
    if (ind->size() % 3) return fail("indices", "expected whole triangles (a multiple of 3)");
    std::vector<uint32_t> indices;
    for (size_t k = 0; k < ind->size(); ++k) {
        const Json& x = (*ind)[k];
        // The integer test must come first, since get would throw on a string. Later code indexes
        // vertices_ without checking, so this range test protects it: with 24 positions, 23 passes
        // and 24 is rejected.
        if (!x.is_number_integer() || x.get<int64_t>() < 0 || x.get<int64_t>() >= int64_t(count))
            return fail("indices[" + std::to_string(k) + "]",
                        fmt::format("expected a vertex index from 0 to {0}", int64_t(count) - 1));
        indices.push_back(x.get<uint32_t>());
    }
    std::vector<Vertex> verts(count);
    for (size_t k = 0; k < count; ++k) {
        verts[k].position = {pos[3 * k], pos[3 * k + 1], pos[3 * k + 2]};
        verts[k].normal = nrm.empty() ? glm::vec3(0, 1, 0)
                                      : glm::vec3(nrm[3 * k], nrm[3 * k + 1], nrm[3 * k + 2]);
        verts[k].uv = uv.empty() ? glm::vec2(0.f) : glm::vec2(uv[2 * k], uv[2 * k + 1]);
    }
    auto mesh = std::make_shared<Mesh>(file, std::move(verts), std::move(indices));
    // Without normals the (0,1,0) set above is a placeholder; MakeFlat derives real ones from the
    // winding, so the file's triangles must follow the front-face rule.
    if (nrm.empty()) mesh->MakeFlat();
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Load(const AssetRef& ref, std::vector<SerialError>* errors) {
    return Assets::LoadCachedJson(Cache(), ref, errors, &Mesh::FromJson);
}

// Drops the cache's references; a mesh still held elsewhere lives on.
void Mesh::ReleaseAll() {
    Cache().clear();
}

// Colours are per vertex and would no longer match, so they are cleared. Call SetColors after
// SetData, not before.
void Mesh::SetData(std::vector<Vertex> vertices, std::vector<uint32_t> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    colors_.clear();
    ComputeBounds();
    dirty_ = true;
}

// Keeps one colour per vertex or none: a list of any other length, including an empty one, removes
// the colours.
void Mesh::SetColors(std::vector<glm::vec4> colors) {
    colors_ = colors.size() == vertices_.size() ? std::move(colors) : std::vector<glm::vec4>();
    dirty_ = true;
}

// Gives every triangle its own three vertices, as a shared vertex can hold just one normal. A box
// with 24 vertices and 36 indices ends up with 36 vertices, indexed 0 to 35.
void Mesh::MakeFlat() {
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    std::vector<glm::vec4> colors;
    v.reserve(indices_.size());
    for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
        if (hasColors())
            for (size_t k = 0; k < 3; ++k) colors.push_back(colors_[indices_[t + k]]);
        Vertex a = vertices_[indices_[t]], b = vertices_[indices_[t + 1]],
               c = vertices_[indices_[t + 2]];
        glm::vec3 cr = glm::cross(b.position - a.position, c.position - a.position);
        // Front faces have the cross product against the outward normal.
        glm::vec3 n = glm::length(cr) > 0.f ? -glm::normalize(cr) : glm::vec3(0, 1, 0);
        a.normal = b.normal = c.normal = n;
        for (const Vertex& x : {a, b, c}) {
            idx.push_back(uint32_t(v.size()));
            v.push_back(x);
        }
    }
    // SetData clears colors_, so the colours gathered in the loop go back afterwards, now one per
    // new vertex.
    SetData(std::move(v), std::move(idx));
    SetColors(std::move(colors));
}

void Mesh::ComputeBounds() {
    if (vertices_.empty()) {
        min_ = max_ = glm::vec3(0.f);
        return;
    }
    // Starts from a real vertex; starting from zero would stretch the box of an off-centre mesh to
    // the origin.
    min_ = max_ = vertices_[0].position;
    for (const Vertex& v : vertices_) {
        min_ = glm::min(min_, v.position);
        max_ = glm::max(max_, v.position);
    }
}

// Needs a current context and leaves the vertex array bound for the draw call. Indices are 32-bit,
// so the draw must use GL_UNSIGNED_INT.
void Mesh::BindForDraw(unsigned instanceBuffer, size_t byteOffset) {
    // Zeroing the names makes the code below create new objects and upload everything again from
    // the CPU copy.
    if (vao_ && generation_ != gl::generation()) vao_ = vbo_ = ibo_ = cbo_ = 0;
    if (!vao_) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
        generation_ = gl::generation();
        dirty_ = true;
    }
    // Must precede the buffer setup: the vertex array records the element buffer binding and the
    // attribute pointers made while it is bound.
    glBindVertexArray(vao_);
    if (dirty_) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)),
                     vertices_.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(uint32_t)),
                     indices_.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, uv)));
        if (hasColors()) {
            if (!cbo_) glGenBuffers(1, &cbo_);
            glBindBuffer(GL_ARRAY_BUFFER, cbo_);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(colors_.size() * sizeof(glm::vec4)),
                         colors_.data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(9);
            glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(glm::vec4), nullptr);
        } else {
            // A mesh that lost its colours would otherwise keep reading the old colour buffer.
            glDisableVertexAttribArray(9);
        }
        dirty_ = false;
    }
    // Per-instance: model matrix (4 columns), colour, uv rectangle: 24 floats.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const GLsizei stride = 24 * sizeof(float);
    // Set on every call, since the buffer and offset can differ per draw. Locations 3 to 6 take
    // the matrix columns, 7 the colour at byte 64 and 8 the uv rectangle at byte 80, with 96 bytes
    // per instance; a batch starting at instance 10 passes byteOffset 960.
    for (int k = 0; k < 6; ++k) {
        GLuint loc = GLuint(3 + k);
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(byteOffset + size_t(k) * 4 * sizeof(float)));
        // Divisor 1 advances the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(loc, 1);
    }
}

}  // namespace tw
