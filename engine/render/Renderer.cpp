/*
 * Turns the enabled renderables into instanced draws, once per camera each frame. Renderer::Render
 * collects instances into a DrawList that groups them by mesh, texture and flags, draws the shadow
 * map from that list for the first camera that finds a shadowing light, then culls, sorts and
 * draws what is left, and ends with the overlay passes. GL names, scratch vectors and statistics
 * live in one State object reached through S(). Initialize must have succeeded in the current GL
 * context before Render draws, and the shadow pass has to precede culling because objects outside
 * the view can still cast into it.
 */
#include "engine/render/Renderer.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/GL.h"
#include "engine/render/Mesh.h"
#include "engine/render/ShadowVolume.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <map>

namespace tw {

// ---- DrawList ----

namespace {
// Mixes the batch key into a slot number; callers mask off the low bits, which is why the table
// size has to be a power of two. Equal hashes are harmless, since Add compares the full key before
// it reuses a batch.
size_t HashKey(const Mesh* m, const Texture* t, uint8_t f) {
    size_t h = reinterpret_cast<uintptr_t>(m) * 0x9E3779B97F4A7C15ull;
    h ^= reinterpret_cast<uintptr_t>(t) + 0x7F4A7C15ull + (h << 6) + (h >> 2);
    h ^= size_t(f) * 0x85EBCA6Bull;
    return h;
}
// Marks a free slot. Slots hold indices into batches_, and no index can reach the largest size_t.
constexpr size_t kEmpty = ~size_t(0);
}  // namespace

// Rebuilds the table from batches_ alone, so batches keep their positions. The keys are already
// distinct, so probing only looks for a free slot; capacity must be a power of two larger than the
// number of batches, or the search would not end.
void DrawList::Rehash(size_t capacity) {
    lookupSlots_.assign(capacity, kEmpty);
    for (size_t b = 0; b < batches_.size(); ++b) {
        size_t s =
            HashKey(batches_[b].mesh, batches_[b].texture, batches_[b].flags) & (capacity - 1);
        while (lookupSlots_[s] != kEmpty) s = (s + 1) & (capacity - 1);
        lookupSlots_[s] = b;
    }
}

// Appends the instance to the batch with the same mesh, texture and flags, or starts a new batch.
// Table slots refer to batches by index, so once CullAndOrder has removed or reordered batches the
// list must go through Clear before the next Add.
void DrawList::Add(Mesh* mesh, Texture* texture, uint8_t flags, const InstanceData& instance) {
    // The world box of the mesh's own box: centre moved, extent through |rotation * scale|.
    const glm::mat4& m = instance.model;
    glm::vec3 lc = (mesh->boundsMin() + mesh->boundsMax()) * 0.5f;
    glm::vec3 le = (mesh->boundsMax() - mesh->boundsMin()) * 0.5f;
    InstanceBounds box;
    box.center = glm::vec3(m * glm::vec4(lc, 1.f));
    // Taking absolute values of the matrix columns gives the half size of an axis-aligned box that
    // encloses the turned one. A unit cube turned 45 degrees about y has le = 0.5 and gets 0.5 *
    // 0.707 + 0.5 * 0.707 = 0.707 along x and z, and 0.5 along y.
    box.extent = glm::abs(glm::vec3(m[0])) * le.x + glm::abs(glm::vec3(m[1])) * le.y +
                 glm::abs(glm::vec3(m[2])) * le.z;
    // Open addressing over a power-of-two table kept at most half full.
    if ((batches_.size() + 1) * 2 > lookupSlots_.size())
        Rehash(std::max<size_t>(64, lookupSlots_.size() * 2));
    // Taken after the possible Rehash, because the mask depends on the new size. The first Add
    // finds an empty table and makes 64 slots; with 32 batches stored, (32 + 1) * 2 = 66 exceeds
    // 64 and the table grows to 128.
    const size_t mask = lookupSlots_.size() - 1;
    size_t s = HashKey(mesh, texture, flags) & mask;
    while (lookupSlots_[s] != kEmpty) {
        Batch& b = batches_[lookupSlots_[s]];
        if (b.mesh == mesh && b.texture == texture && b.flags == flags) {
            b.instances.push_back(instance);
            // bounds runs parallel to instances: entry k of one belongs to entry k of the other,
            // and CullAndOrder relies on that when it culls and reorders.
            b.bounds.push_back(box);
            return;
        }
        s = (s + 1) & mask;
    }
    // The probe ended on a free slot, so the key is new. The slot gets the index that the
    // push_back below is about to fill.
    lookupSlots_[s] = batches_.size();
    batches_.push_back({mesh, texture, flags, {instance}, {box}, 0.f});
}

// Empties the slots but keeps the table's size, so refilling the list for the next camera does not
// have to grow it again.
void DrawList::Clear() {
    batches_.clear();
    std::fill(lookupSlots_.begin(), lookupSlots_.end(), kEmpty);
}

size_t DrawList::instanceCount() const {
    size_t n = 0;
    for (auto& b : batches_) n += b.instances.size();
    return n;
}

// ---- Renderable registry ----

namespace {
std::vector<Renderable*>& Renderables() {
    // Never destroyed: components freed during exit still unregister themselves.
    static auto* all = new std::vector<Renderable*>();
    return *all;
}
}  // namespace

// A component freed without OnDisable (a world torn down in a hurry) must not stay listed.
Renderable::~Renderable() {
    std::erase(Renderables(), this);
}
// Registers the object for Render, which walks this very vector while calling Collect. A Collect
// must therefore not enable, disable or destroy a renderable, as that would change the vector in
// the middle of the loop.
void Renderable::OnEnable() {
    Renderables().push_back(this);
}
void Renderable::OnDisable() {
    std::erase(Renderables(), this);
}
const std::vector<Renderable*>& Renderable::All() {
    return Renderables();
}

// ---- Renderer ----

namespace {

// Surface shader variants: lighting, shadow lookup, texture fetch, vertex colours and the
// alpha discard are compiled in or out, since a uniform branch still costs its work on a
// software rasteriser (and on many phone GPUs), and a discard keeps it from writing depth
// early.
enum Variant : int {
    kVarLit = 1,
    kVarShadows = 2,
    kVarTextured = 4,
    kVarBlended = 8,
    kVarVertexColor = 16,
    kVariantCount = 32
};

// One compiled variant with its uniform locations. A uniform the variant does not use has location
// -1, which glUniform calls ignore, so the same setup code serves every variant.
struct SurfaceProgram {
    unsigned id = 0;
    int viewProjection, lightViewProjection, mainTexture, shadowMap, lightDirection, lightColor,
        ambient, shadowStrength, shadowBias;
    uint64_t setUpFor = 0;  // frame/camera stamp of the uniforms last set
};

// Carries the light's projection and bias from the shadow pass to the surface shaders. The
// defaults are what DrawBatches uploads when no shadow pass has run.
struct ShadowFit {
    glm::mat4 lightVP{1.f};
    float bias = 0.f;  // depth-compare offset in the map's [0, 1] depth
    int size = 0;
};

// Everything the renderer keeps between calls. The vectors at the end are working storage, cleared
// and refilled by each pass so that their memory is reused; their contents mean nothing once a
// pass is over.
struct State {
    bool initialized = false;
    uint32_t generation = 0;
    std::array<SurfaceProgram, kVariantCount> surface;
    unsigned depthProgram = 0;
    int depthLightViewProjection = -1;
    unsigned shadowFbo = 0, shadowTexture = 0;
    int shadowSize = 0;       // of the allocated map
    bool shadowSoft = false;  // linear filtering of the map
    std::vector<unsigned> instanceBuffers;
    size_t nextBuffer = 0;
    RenderStats stats;
    bool passTiming = false;
    uint64_t drawStamp = 0;
    glm::vec3 ambient{0.42f, 0.45f, 0.52f};
    struct Overlay {
        int id, order;
        std::function<void(int, int)> fn;
    };
    std::vector<Overlay> overlays;
    int nextOverlayId = 1;
    DrawList list;
    std::vector<InstanceData> scratch;
    std::vector<std::pair<float, uint32_t>> order;
    std::vector<InstanceData> sortedInstances;
    std::vector<InstanceBounds> sortedBounds;
};

State& S() {
    static State s;
    return s;
}

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Hands out a separate buffer to each pass of a frame, creating one when the pool runs out. Render
// resets nextBuffer to 0, so the pool grows to the largest number of passes seen in a frame: one
// camera with shadow casters and visible batches takes buffers 0 and 1, a second drawing camera
// takes 2.
unsigned NextInstanceBuffer() {
    State& s = S();
    if (s.nextBuffer >= s.instanceBuffers.size()) {
        unsigned b = 0;
        glGenBuffers(1, &b);
        s.instanceBuffers.push_back(b);
    }
    return s.instanceBuffers[s.nextBuffer++];
}

// Takes one snapshot of the camera, so collecting, culling and drawing all work from the same
// matrices. A world point goes through view first and projection second, hence the order of the
// product.
CameraView MakeView(const Camera& cam, float aspect) {
    CameraView v;
    v.camera = &cam;
    v.view = cam.ViewMatrix();
    v.projection = cam.ProjectionMatrix(aspect);
    v.viewProjection = v.projection * v.view;
    const Transform& t = cam.transform();
    v.position = t.position();
    v.rotation = t.rotation();
    v.forward = t.forward();
    v.right = t.right();
    v.up = t.up();
    v.cullingMask = cam.cullingMask();
    return v;
}

// Makes sure the depth map exists at this size, keeping the texture and framebuffer names when
// only the size changes. It leaves framebuffer 0 bound after a rebuild, so the caller has to bind
// its own target again.
bool MakeShadowMap(int size) {
    State& s = S();
    if (s.shadowTexture && s.shadowSize == size) return true;
    if (!s.shadowTexture) glGenTextures(1, &s.shadowTexture);
    glBindTexture(GL_TEXTURE_2D, s.shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a shadow sampler returns the result of testing a reference depth against
    // the stored one instead of the depth itself: lit when the reference is less than or equal.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    if (!s.shadowFbo) glGenFramebuffers(1, &s.shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s.shadowTexture, 0);
    // The framebuffer has depth only, so colour output and reading are switched off.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        LogError("Shadow map framebuffer incomplete: 0x{0:x}", status);
        return false;
    }
    s.shadowSize = size;
    // New storage was set up with nearest filtering above; recording that here lets
    // SetShadowFilter notice when soft shadows need linear filtering again.
    s.shadowSoft = false;
    return true;
}

// Hard edges take one depth comparison a pixel; soft ones blend the four nearest, which a
// software rasteriser pays four times over (hardware does it for free).
void SetShadowFilter(bool soft) {
    State& s = S();
    if (s.shadowSoft == soft) return;
    glBindTexture(GL_TEXTURE_2D, s.shadowTexture);
    GLint f = soft ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    s.shadowSoft = soft;
}

// Respecifies the whole buffer rather than writing into the old storage, so its size follows the
// data and the driver need not wait for draws still using the previous contents.
void UploadInstances(unsigned buffer, const std::vector<InstanceData>& data) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(InstanceData)), data.data(),
                 GL_STREAM_DRAW);
}

// Picks the casters and fits the light's window to the part of the camera's view where a
// shadow can fall (see ShadowVolume.h), then draws the casters' depth.
ShadowFit RenderShadowMap(DrawList& list, const Camera& cam, const CameraView& view, float aspect,
                          int heightPx, const DirectionalLight& light) {
    State& s = S();
    ShadowFit fit;
    ShadowInputs in;
    in.cameraInverseViewProjection = ShadowFrustumInverse(cam, aspect, light.shadowDistance());
    in.lightDirection = light.transform().forward();
    in.viewPlanes = FrustumPlanes(view.viewProjection);
    // Screen pixels per world unit, known only for an orthographic camera, whose view is twice
    // orthographicSize high: 1080 pixels at size 5 give 1080 / 10 = 108. The lower limit avoids
    // division by zero, and 0 stands for a perspective camera.
    in.pixelsPerUnit = cam.orthographic()
                           ? float(heightPx) / (2.f * std::max(cam.orthographicSize(), 1e-3f))
                           : 0.f;
    ShadowSelection sel = SelectShadowCasters(list, in);
    fit.size = sel.mapSize;
    if (!MakeShadowMap(fit.size)) fit.size = s.shadowSize;
    // Has to follow MakeShadowMap, which sets a resized map back to nearest filtering.
    SetShadowFilter(light.softShadows());
    fit.lightVP = sel.lightViewProjection;
    fit.bias = sel.depthBias;

    // Depth needs only the mesh, so casters of every texture and colour share one draw.
    std::map<Mesh*, std::vector<const InstanceData*>> byMesh;
    // Casters are named by batch and instance index, so the list must still be exactly as
    // SelectShadowCasters saw it. The pointers gathered here stay valid because nothing changes
    // the list before they are copied into scratch.
    for (const ShadowSelection::Caster& c : sel.casters) {
        DrawList::Batch& b = list.batches()[c.batch];
        byMesh[b.mesh->shadowMesh()].push_back(&b.instances[c.instance]);
    }
    s.scratch.clear();
    std::vector<std::pair<Mesh*, std::pair<size_t, size_t>>> ranges;
    // Lays the groups end to end in scratch and notes where each starts and how many it has.
    // Groups of 3 and 5 casters become the ranges (0, 3) and (3, 5).
    for (auto& [mesh, items] : byMesh) {
        size_t first = s.scratch.size();
        for (auto* p : items) s.scratch.push_back(*p);
        ranges.push_back({mesh, {first, items.size()}});
    }
    s.stats.shadowCasters = int(s.scratch.size());
    s.stats.shadowMapSize = s.shadowSize;
    glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
    glViewport(0, 0, s.shadowSize, s.shadowSize);
    // The depth mask also governs glClear, and an earlier pass may have left it off.
    glDepthMask(GL_TRUE);
    // Cleared even when there are no casters, so that depths from an earlier frame cannot throw
    // shadows.
    glClear(GL_DEPTH_BUFFER_BIT);
    if (s.scratch.empty()) return fit;
    unsigned buffer = NextInstanceBuffer();
    UploadInstances(buffer, s.scratch);
    glUseProgram(s.depthProgram);
    glUniformMatrix4fv(s.depthLightViewProjection, 1, GL_FALSE, glm::value_ptr(fit.lightVP));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);  // thin parts (planes, banners) cast from both sides
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths slightly away from the light, more so on slanted faces, so that a
    // surface does not shadow itself through rounding. This comes on top of the bias passed on in
    // fit.
    glPolygonOffset(2.f, 4.f);
    for (auto& [mesh, range] : ranges) {
        // glDrawElementsInstanced starts at instance 0, so the group is chosen by moving the
        // attribute offset to its first instance.
        mesh->BindForDraw(buffer, range.first * sizeof(InstanceData));
        glDrawElementsInstanced(GL_TRIANGLES, GLsizei(mesh->indices().size()), GL_UNSIGNED_INT,
                                nullptr, GLsizei(range.second));
        ++s.stats.drawCalls;
        ++s.stats.shadowDrawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    return fit;
}

// Drops the instances outside the view and orders what is left: opaque instances near to
// far (the depth test then rejects hidden pixels before they are shaded), transparent ones
// far to near.
void CullAndOrder(DrawList& list, const CameraView& view) {
    State& s = S();
    const FrustumPlaneSet planes = FrustumPlanes(view.viewProjection);
    auto& batches = list.batches();
    for (auto& b : batches) {
        const bool transparent = b.flags & kDrawTransparent;
        s.order.clear();
        float nearest = 1e30f, sum = 0.f;
        for (size_t k = 0; k < b.instances.size(); ++k) {
            const InstanceBounds& box = b.bounds[k];
            // A transparent instance with (almost) no alpha discards every pixel it covers,
            // after paying for them.
            if (!BoxInFrustum(planes, box.center, box.extent) ||
                (transparent && b.instances[k].color.a < 0.004f)) {
                ++s.stats.culled;
                continue;
            }
            // Distance along the viewing direction to the box centre, not the straight-line
            // distance.
            float depth = glm::dot(box.center - view.position, view.forward);
            // Big surfaces (sea, ground) count by their far side, so they come after what
            // stands on them.
            float key = transparent ? -depth : depth + glm::length(box.extent);
            nearest = std::min(nearest, key);
            sum += depth;
            s.order.push_back({key, uint32_t(k)});
        }
        if (s.order.empty()) {
            b.instances.clear();
            b.bounds.clear();
            continue;
        }
        std::sort(s.order.begin(), s.order.end(),
                  [](const auto& x, const auto& y) { return x.first < y.first; });
        s.sortedInstances.clear();
        s.sortedBounds.clear();
        for (auto& [key, k] : s.order) {
            s.sortedInstances.push_back(b.instances[k]);
            s.sortedBounds.push_back(b.bounds[k]);
        }
        // Swapping hands the batch its sorted data and leaves its old storage in scratch for the
        // next batch to reuse.
        b.instances.swap(s.sortedInstances);
        b.bounds.swap(s.sortedBounds);
        // A transparent batch is placed by the mean depth of its instances, an opaque one by its
        // smallest key. Since a batch is drawn as a whole, transparent instances in different
        // batches are only ordered approximately against each other.
        b.sortDepth = transparent ? sum / float(s.order.size()) : nearest;
    }
    // From here on the indices in the list's lookup table no longer match the batches.
    std::erase_if(batches, [](const DrawList::Batch& b) { return b.instances.empty(); });
    // Opaque first, near to far; then transparent far to near.
    std::stable_sort(batches.begin(), batches.end(),
                     [](const DrawList::Batch& a, const DrawList::Batch& b) {
                         bool ta = a.flags & kDrawTransparent, tb = b.flags & kDrawTransparent;
                         if (ta != tb) return !ta;
                         if (ta) return a.sortDepth > b.sortDepth;
                         return a.sortDepth < b.sortDepth;
                     });
}

// depthTest off draws as if against a cleared depth buffer, where nothing in the view fails
// the test.
void DrawBatches(DrawList& list, const CameraView& view, const ShadowFit& fit,
                 const DirectionalLight* light, bool shadows, bool depthTest,
                 Clock::time_point* opaqueStart) {
    State& s = S();
    auto& batches = list.batches();
    if (batches.empty()) return;
    s.scratch.clear();
    std::vector<size_t> offsets;
    // Puts the instances of all batches into one upload. Batches of 3, 5 and 2 instances start at
    // offsets 0, 3 and 8.
    for (auto& b : batches) {
        offsets.push_back(s.scratch.size());
        s.scratch.insert(s.scratch.end(), b.instances.begin(), b.instances.end());
    }
    unsigned buffer = NextInstanceBuffer();
    UploadInstances(buffer, s.scratch);

    glm::vec3 dir = light ? glm::normalize(light->transform().forward()) : glm::vec3(0, -1, 0);
    glm::vec3 col(0.f);
    float strength = 0.f;
    // The renderer's own ambient value counts only without a light; an active light replaces it
    // with its ambientColor.
    glm::vec3 ambient = s.ambient;
    if (light) {
        Color c = light->color();
        col = glm::vec3(c.r, c.g, c.b) * light->intensity();
        strength = light->shadowStrength();
        Color a = light->ambientColor();
        ambient = {a.r, a.g, a.b};
    }
    // Marks the uniforms of every program as out of date. The stamp is raised before use, so it is
    // never 0, the value a freshly compiled program carries.
    ++s.drawStamp;
    int current = -1;
    // Switches programs only when the variant changes, and fills a program's uniforms the first
    // time it is used in this call. Programs keep their own uniform values, so returning to one
    // later in the same call needs no second upload.
    auto use = [&](int variant) {
        if (variant == current) return;
        current = variant;
        SurfaceProgram& p = s.surface[size_t(variant)];
        glUseProgram(p.id);
        if (p.setUpFor == s.drawStamp) return;
        p.setUpFor = s.drawStamp;
        glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
        glUniformMatrix4fv(p.lightViewProjection, 1, GL_FALSE, glm::value_ptr(fit.lightVP));
        glUniform1i(p.mainTexture, 0);
        glUniform1i(p.shadowMap, 1);
        glUniform3fv(p.lightDirection, 1, glm::value_ptr(dir));
        glUniform3fv(p.lightColor, 1, glm::value_ptr(col));
        glUniform3fv(p.ambient, 1, glm::value_ptr(ambient));
        glUniform1f(p.shadowStrength, strength);
        glUniform1f(p.shadowBias, fit.bias);
    };
    // The shadow map stays on unit 1 for the whole pass, and unit 0 is made active again for the
    // surface textures.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, s.shadowTexture);
    glActiveTexture(GL_TEXTURE0);

    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    Texture* white = Texture::White().get();
    Texture* lastTexture = nullptr;
    bool timedOpaque = false;
    for (size_t k = 0; k < batches.size(); ++k) {
        auto& b = batches[k];
        bool transparent = b.flags & kDrawTransparent;
        // Batches come opaque first, so the first transparent one ends the opaque share. glFinish
        // makes the GPU's work count, and moving the start time lets the caller measure the
        // transparent share from here.
        if (transparent && opaqueStart && !timedOpaque) {
            glFinish();
            s.stats.opaqueMs += MsSince(*opaqueStart);
            *opaqueStart = Clock::now();
            timedOpaque = true;
        }
        if (transparent) {
            // Alpha is blended with a source factor of one so that the target's coverage is kept:
            // alpha 0.5 over an opaque pixel gives 0.5 + 1 * 0.5 = 1, where a source alpha factor
            // would give 0.75.
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            // Transparent surfaces are tested against depth but do not write it, so they cannot
            // hide what is blended after them.
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        if (transparent || (b.flags & kDrawDoubleSided))
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        Texture* t = b.texture ? b.texture : white;
        int variant = 0;
        // The shadow bit is set only together with the lit bit, because Initialize does not
        // compile shadows without lighting.
        if (b.flags & kDrawLit) {
            variant |= kVarLit;
            if (shadows && !(b.flags & kDrawNoShadowReceive)) variant |= kVarShadows;
        }
        // The white texture would not change the colour, so such batches take the variant without
        // a texture fetch and bind nothing.
        if (t != white) variant |= kVarTextured;
        if (transparent) variant |= kVarBlended;
        if (b.mesh->hasColors()) variant |= kVarVertexColor;
        use(variant);
        if ((variant & kVarTextured) && t != lastTexture) {
            t->Bind(0);
            lastTexture = t;
        }
        b.mesh->BindForDraw(buffer, offsets[k] * sizeof(InstanceData));
        glDrawElementsInstanced(GL_TRIANGLES, GLsizei(b.mesh->indices().size()), GL_UNSIGNED_INT,
                                nullptr, GLsizei(b.instances.size()));
        ++s.stats.drawCalls;
        s.stats.instances += int(b.instances.size());
        s.stats.triangles += int(b.mesh->triangleCount() * b.instances.size());
    }
    // Without a transparent batch the opaque share ends here instead.
    if (opaqueStart && !timedOpaque) {
        glFinish();
        s.stats.opaqueMs += MsSince(*opaqueStart);
        *opaqueStart = Clock::now();
    }
    glDepthMask(GL_TRUE);
}

}  // namespace

// Cheap to call again: it returns at once while the GL context is the one it was set up for, and
// rebuilds everything after the context was replaced. On failure initialized stays false, and
// Render then does no more than reset the statistics.
bool Renderer::Initialize() {
    State& s = S();
    if (s.initialized && s.generation == gl::generation()) return true;
    if (s.initialized) {
        // Made for a context that is gone: its names mean nothing in this one.
        s.instanceBuffers.clear();
        s.shadowFbo = s.shadowTexture = 0;
        s.shadowSize = 0;
        s.initialized = false;
    }
    s.generation = gl::generation();
    // Compiles 24 of the 32 combinations; the 8 that have shadows without lighting are skipped and
    // keep id 0.
    for (int v = 0; v < kVariantCount; ++v) {
        std::string defines;
        if (v & kVarLit) defines += "#define LIT 1\n";
        if (v & kVarShadows) defines += "#define SHADOWS 1\n";
        if (v & kVarTextured) defines += "#define TEXTURED 1\n";
        if (v & kVarBlended) defines += "#define BLENDED 1\n";
        if (v & kVarVertexColor) defines += "#define VERTEX_COLOR 1\n";
        SurfaceProgram& p = s.surface[size_t(v)];
        // Also clears setUpFor, so a program compiled for a new context gets its uniforms again.
        p = {};
        if ((v & kVarShadows) && !(v & kVarLit)) continue;  // never asked for
        p.id = gl::CompileProgram("surface", defines + shaders::kSurfaceVertex,
                                  defines + shaders::kSurfaceFragment);
        if (!p.id) return false;
        auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
        p.viewProjection = loc("uViewProjection");
        p.lightViewProjection = loc("uLightViewProjection");
        p.mainTexture = loc("uMainTexture");
        p.shadowMap = loc("uShadowMap");
        p.lightDirection = loc("uLightDirection");
        p.lightColor = loc("uLightColor");
        p.ambient = loc("uAmbient");
        p.shadowStrength = loc("uShadowStrength");
        p.shadowBias = loc("uShadowBias");
    }
    s.depthProgram = gl::CompileProgram("depth", shaders::kDepthVertex, shaders::kDepthFragment);
    if (!s.depthProgram) return false;
    s.depthLightViewProjection = glGetUniformLocation(s.depthProgram, "uLightViewProjection");
    // A starting size only; the shadow pass resizes the map to what SelectShadowCasters asks for.
    if (!MakeShadowMap(1024)) return false;
    // Set once here, while drawing merely turns culling on and off. A pass that changes the
    // winding or the culled side has to put it back.
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    s.initialized = true;
    return true;
}

void Renderer::Shutdown() {
    State& s = S();
    if (!s.initialized) return;
    // Names are deleted only in the context that made them; in another one the same numbers could
    // belong to other objects. The fields below are reset either way, while overlay passes,
    // ambient light and the timing switch survive a shutdown.
    if (gl::contextAlive() && s.generation == gl::generation()) {
        for (auto& p : s.surface)
            if (p.id) glDeleteProgram(p.id);
        glDeleteProgram(s.depthProgram);
        glDeleteFramebuffers(1, &s.shadowFbo);
        glDeleteTextures(1, &s.shadowTexture);
        if (!s.instanceBuffers.empty())
            glDeleteBuffers(GLsizei(s.instanceBuffers.size()), s.instanceBuffers.data());
    }
    s.instanceBuffers.clear();
    s.surface = {};
    s.depthProgram = 0;
    s.shadowFbo = s.shadowTexture = 0;
    s.shadowSize = 0;
    s.initialized = false;
}

bool Renderer::initialized() {
    return S().initialized;
}

void Renderer::SetPassTiming(bool on) {
    S().passTiming = on;
}
bool Renderer::passTiming() {
    return S().passTiming;
}

void Renderer::Render(int widthPx, int heightPx) {
    State& s = S();
    // Reset before the early return, so a frame that draws nothing reports zeros.
    s.stats = {};
    if (!s.initialized || widthPx <= 0 || heightPx <= 0) return;
    const bool timing = s.passTiming;
    if (timing) glFinish();  // earlier work (the last swap) is not this frame's
    s.nextBuffer = 0;
    // The picture goes to whichever framebuffer was bound on entry. It is remembered because the
    // shadow pass binds others.
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    const float aspect = float(widthPx) / float(heightPx);

    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    glViewport(0, 0, widthPx, heightPx);
    glDisable(GL_SCISSOR_TEST);
    auto cams = Camera::AllCameras();
    // Without a camera nothing else would clear the target, and the overlays would be drawn over
    // the previous contents.
    if (cams.empty()) {
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    DirectionalLight* light = DirectionalLight::active();
    bool shadowsDone = false;
    ShadowFit fit;
    // A depth-only clear waits for the next camera that writes depth: a full-screen clear is
    // a pass over every pixel on a software rasteriser. A camera that draws nothing (a UI
    // camera whose content comes from overlay passes) has no use for it, and one that only
    // blends (a haze over the scene) gets the same pixels with the depth test off, since
    // nothing fails it against a cleared buffer.
    bool depthClearPending = false;
    for (Camera* cam : cams) {
        ++s.stats.cameras;
        Clock::time_point tc = Clock::now();
        CameraView view = MakeView(*cam, aspect);
        s.list.Clear();
        for (Renderable* r : Renderable::All()) {
            // The low five bits of the layer select a bit of the mask, keeping the shift within 0
            // to 31: layer 3 tests bit 8.
            if (!(view.cullingMask & (1u << (r->gameObject().layer() & 31)))) continue;
            r->Collect(s.list, view);
        }
        if (timing) s.stats.collectMs += MsSince(tc);
        // Runs at most once a frame. Later cameras reuse the map and its fit, so the shadows they
        // show come from the layers and view of the first camera.
        if (!shadowsDone && light && light->shadows()) {
            Clock::time_point ts = Clock::now();
            fit = RenderShadowMap(s.list, *cam, view, aspect, heightPx, *light);
            shadowsDone = true;
            glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
            glViewport(0, 0, widthPx, heightPx);
            if (timing) {
                glFinish();
                s.stats.shadowMs += MsSince(ts);
            }
        }
        tc = Clock::now();
        CullAndOrder(s.list, view);
        if (timing) s.stats.collectMs += MsSince(tc);
        Clock::time_point to = Clock::now();
        // Needed for the clears below, which leave depth untouched while the mask is off.
        glDepthMask(GL_TRUE);
        switch (cam->clearMode()) {
            case CameraClear::Color: {
                Color c = cam->backgroundColor();
                glClearColor(c.r, c.g, c.b, c.a);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                // The colour clear has just cleared depth too, so a clear still owed from an
                // earlier camera is settled.
                depthClearPending = false;
                break;
            }
            case CameraClear::DepthOnly:
                depthClearPending = true;
                break;
            case CameraClear::Nothing:
                break;
        }
        // Checked after culling, so opaque batches that are entirely out of view do not force a
        // clear. A pending clear carries over to later cameras, including one whose own mode is
        // Nothing.
        const bool writesDepth =
            std::any_of(s.list.batches().begin(), s.list.batches().end(),
                        [](const DrawList::Batch& b) { return !(b.flags & kDrawTransparent); });
        if (depthClearPending && writesDepth) {
            glClear(GL_DEPTH_BUFFER_BIT);
            depthClearPending = false;
        }
        DrawBatches(s.list, view, fit, light, shadowsDone, !depthClearPending,
                    timing ? &to : nullptr);
        if (timing) {
            glFinish();
            s.stats.transparentMs += MsSince(to);
        }
    }

    // Overlay state as promised in the header.
    Clock::time_point tov = Clock::now();
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    glViewport(0, 0, widthPx, heightPx);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(0);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    auto overlays = s.overlays;  // a pass may add or remove passes
    // Runs over the copy, so a pass removed by an earlier one is still called this time, and a
    // pass added now waits until the next frame.
    for (auto& o : overlays) o.fn(widthPx, heightPx);
    glDepthMask(GL_TRUE);
    if (timing) {
        glFinish();
        s.stats.overlayMs = MsSince(tov);
    }
}

const RenderStats& Renderer::Stats() {
    return S().stats;
}

// Passes run in ascending order, and equal orders keep the sequence in which they were added. Ids
// count upwards and are not handed out again after removal.
int Renderer::AddOverlayPass(std::function<void(int, int)> pass, int order) {
    State& s = S();
    int id = s.nextOverlayId++;
    s.overlays.push_back({id, order, std::move(pass)});
    std::stable_sort(
        s.overlays.begin(), s.overlays.end(),
        [](const State::Overlay& a, const State::Overlay& b) { return a.order < b.order; });
    return id;
}

void Renderer::RemoveOverlayPass(int id) {
    std::erase_if(S().overlays, [id](const State::Overlay& o) { return o.id == id; });
}

glm::vec3 Renderer::ambientLight() {
    return S().ambient;
}
void Renderer::SetAmbientLight(glm::vec3 rgb) {
    S().ambient = rgb;
}

// Reads the currently bound framebuffer as RGBA, four bytes a pixel, and returns the top row
// first.
std::vector<uint8_t> Renderer::ReadPixels(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    if (w <= 0 || h <= 0) return px;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL rows start at the bottom.
    std::vector<uint8_t> row(size_t(w) * 4);
    // Swaps rows from the outside in. With h = 5 it exchanges 0 with 4 and 1 with 3, and the
    // middle row stays.
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* a = px.data() + size_t(y) * row.size();
        uint8_t* b = px.data() + size_t(h - 1 - y) * row.size();
        std::memcpy(row.data(), a, row.size());
        std::memcpy(a, b, row.size());
        std::memcpy(b, row.data(), row.size());
    }
    return px;
}

bool Renderer::SavePng(const std::string& file, int w, int h, const std::vector<uint8_t>& rgba,
                       std::string* error) {
    if (w <= 0 || h <= 0 || rgba.size() < size_t(w) * size_t(h) * 4) {
        if (error) *error = "no picture to save";
        return false;
    }
    // The surface borrows the caller's pixels instead of copying them, so rgba must outlive it;
    // freeing the surface leaves them alone. On a little-endian machine ABGR8888 means the bytes
    // lie in memory as R, G, B, A, and w * 4 is the length of a row.
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), w, h,
                                                           32, w * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surf) {
        if (error) *error = SDL_GetError();
        return false;
    }
    int rc = IMG_SavePNG(surf, file.c_str());
    SDL_FreeSurface(surf);
    if (rc != 0) {
        if (error) *error = file + ": " + IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace tw
