#include "engine/render/Renderer.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/GL.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

namespace tw {

// ---- DrawList ----

namespace {
size_t HashKey(const Mesh* m, const Texture* t, uint8_t f) {
    size_t h = reinterpret_cast<uintptr_t>(m) * 0x9E3779B97F4A7C15ull;
    h ^= reinterpret_cast<uintptr_t>(t) + 0x7F4A7C15ull + (h << 6) + (h >> 2);
    h ^= size_t(f) * 0x85EBCA6Bull;
    return h;
}
constexpr size_t kEmpty = ~size_t(0);
}  // namespace

void DrawList::Rehash(size_t capacity) {
    lookupSlots_.assign(capacity, kEmpty);
    for (size_t b = 0; b < batches_.size(); ++b) {
        size_t s =
            HashKey(batches_[b].mesh, batches_[b].texture, batches_[b].flags) & (capacity - 1);
        while (lookupSlots_[s] != kEmpty) s = (s + 1) & (capacity - 1);
        lookupSlots_[s] = b;
    }
}

void DrawList::Add(Mesh* mesh, Texture* texture, uint8_t flags, const InstanceData& instance) {
    // Open addressing over a power-of-two table kept at most half full.
    if ((batches_.size() + 1) * 2 > lookupSlots_.size())
        Rehash(std::max<size_t>(64, lookupSlots_.size() * 2));
    const size_t mask = lookupSlots_.size() - 1;
    size_t s = HashKey(mesh, texture, flags) & mask;
    while (lookupSlots_[s] != kEmpty) {
        Batch& b = batches_[lookupSlots_[s]];
        if (b.mesh == mesh && b.texture == texture && b.flags == flags) {
            b.instances.push_back(instance);
            return;
        }
        s = (s + 1) & mask;
    }
    lookupSlots_[s] = batches_.size();
    batches_.push_back({mesh, texture, flags, {instance}, 0.f});
}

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

struct SurfaceProgram {
    unsigned id = 0;
    int viewProjection, lightViewProjection, mainTexture, shadowMap, lit, shadows, lightDirection,
        lightColor, ambient, shadowStrength, shadowTexel;
};

struct State {
    bool initialized = false;
    uint32_t generation = 0;
    SurfaceProgram surface;
    unsigned depthProgram = 0;
    int depthLightViewProjection = -1;
    unsigned shadowFbo = 0, shadowTexture = 0;
    int shadowSize = 1024;
    std::vector<unsigned> instanceBuffers;
    size_t nextBuffer = 0;
    RenderStats stats;
    glm::vec3 ambient{0.42f, 0.45f, 0.52f};
    struct Overlay {
        int id, order;
        std::function<void(int, int)> fn;
    };
    std::vector<Overlay> overlays;
    int nextOverlayId = 1;
    DrawList list;
    std::vector<InstanceData> scratch;
};

State& S() {
    static State s;
    return s;
}

unsigned NextInstanceBuffer() {
    State& s = S();
    if (s.nextBuffer >= s.instanceBuffers.size()) {
        unsigned b = 0;
        glGenBuffers(1, &b);
        s.instanceBuffers.push_back(b);
    }
    return s.instanceBuffers[s.nextBuffer++];
}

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

// Light-space projection that covers the part of the camera's view within the shadow
// distance, so the map's resolution goes where the camera looks.
glm::mat4 FitShadow(const Camera& cam, float aspect, const DirectionalLight& light) {
    float nearC = cam.nearClip();
    float farC = std::min(cam.farClip(), nearC + light.shadowDistance());
    glm::mat4 proj;
    if (cam.orthographic()) {
        float h = cam.orthographicSize(), w = h * aspect;
        proj = glm::orthoLH_NO(-w, w, -h, h, nearC, farC);
    } else {
        proj = glm::perspectiveLH_NO(glm::radians(cam.fieldOfView()), aspect, nearC, farC);
    }
    glm::mat4 inv = glm::inverse(proj * cam.ViewMatrix());
    std::array<glm::vec3, 8> corners;
    glm::vec3 center(0.f);
    for (int k = 0; k < 8; ++k) {
        glm::vec4 p =
            inv * glm::vec4((k & 1) ? 1.f : -1.f, (k & 2) ? 1.f : -1.f, (k & 4) ? 1.f : -1.f, 1.f);
        corners[size_t(k)] = glm::vec3(p) / p.w;
        center += corners[size_t(k)];
    }
    center /= 8.f;
    glm::vec3 dir = glm::normalize(light.transform().forward());
    glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 lightView = glm::lookAtLH(center - dir, center, up);
    glm::vec3 mn(1e30f), mx(-1e30f);
    for (auto& c : corners) {
        glm::vec3 l = glm::vec3(lightView * glm::vec4(c, 1.f));
        mn = glm::min(mn, l);
        mx = glm::max(mx, l);
    }
    // Casters outside the view (a cliff between the sun and the beach) still throw shadows.
    mn.z -= 100.f;
    // Snap the window to whole texels so shadows do not crawl as the camera moves.
    float texel = std::max(mx.x - mn.x, mx.y - mn.y) / float(S().shadowSize);
    if (texel > 0.f) {
        mn.x = std::floor(mn.x / texel) * texel;
        mn.y = std::floor(mn.y / texel) * texel;
        mx.x = std::ceil(mx.x / texel) * texel;
        mx.y = std::ceil(mx.y / texel) * texel;
    }
    return glm::orthoLH_NO(mn.x, mx.x, mn.y, mx.y, mn.z, mx.z + 1.f) * lightView;
}

void UploadInstances(unsigned buffer, const std::vector<InstanceData>& data) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(InstanceData)), data.data(),
                 GL_STREAM_DRAW);
}

void RenderShadowMap(DrawList& list, const glm::mat4& lightVP) {
    State& s = S();
    // Depth needs only the mesh, so casters of every texture and colour share one draw.
    std::map<Mesh*, std::vector<const InstanceData*>> byMesh;
    for (auto& b : list.batches())
        if (b.flags & kDrawCastShadows)
            for (auto& inst : b.instances) byMesh[b.mesh->shadowMesh()].push_back(&inst);
    s.scratch.clear();
    std::vector<std::pair<Mesh*, std::pair<size_t, size_t>>> ranges;
    for (auto& [mesh, items] : byMesh) {
        size_t first = s.scratch.size();
        for (auto* p : items) s.scratch.push_back(*p);
        ranges.push_back({mesh, {first, items.size()}});
    }
    glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
    glViewport(0, 0, s.shadowSize, s.shadowSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    if (s.scratch.empty()) return;
    unsigned buffer = NextInstanceBuffer();
    UploadInstances(buffer, s.scratch);
    glUseProgram(s.depthProgram);
    glUniformMatrix4fv(s.depthLightViewProjection, 1, GL_FALSE, glm::value_ptr(lightVP));
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);  // thin parts (planes, banners) cast from both sides
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.f, 4.f);
    for (auto& [mesh, range] : ranges) {
        mesh->BindForDraw(buffer, range.first * sizeof(InstanceData));
        glDrawElementsInstanced(GL_TRIANGLES, GLsizei(mesh->indices().size()), GL_UNSIGNED_INT,
                                nullptr, GLsizei(range.second));
        ++s.stats.drawCalls;
        ++s.stats.shadowDrawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void DrawBatches(DrawList& list, const CameraView& view, const glm::mat4& lightVP,
                 const DirectionalLight* light, bool shadows) {
    State& s = S();
    auto& batches = list.batches();
    if (batches.empty()) return;
    for (auto& b : batches) {
        const glm::mat4& m = b.instances.front().model;
        const glm::vec3 p(m[3]);
        float depth = glm::dot(p - view.position, view.forward);
        if (b.flags & kDrawTransparent) {
            b.sortDepth = depth;
        } else {
            // Opaque batches go near to far so the depth test rejects hidden pixels before
            // they are shaded; big surfaces (sea, ground) count by their far side and so
            // come last, after what stands on them.
            glm::vec3 ext = glm::max(glm::abs(b.mesh->boundsMin()), glm::abs(b.mesh->boundsMax()));
            float scale = std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                                    glm::length(glm::vec3(m[2]))});
            b.sortDepth = depth + glm::length(ext) * scale;
        }
    }
    // Opaque first, then transparent far to near.
    std::stable_sort(batches.begin(), batches.end(),
                     [](const DrawList::Batch& a, const DrawList::Batch& b) {
                         bool ta = a.flags & kDrawTransparent, tb = b.flags & kDrawTransparent;
                         if (ta != tb) return !ta;
                         if (ta) return a.sortDepth > b.sortDepth;
                         return a.sortDepth < b.sortDepth;
                     });
    s.scratch.clear();
    std::vector<size_t> offsets;
    for (auto& b : batches) {
        offsets.push_back(s.scratch.size());
        s.scratch.insert(s.scratch.end(), b.instances.begin(), b.instances.end());
    }
    unsigned buffer = NextInstanceBuffer();
    UploadInstances(buffer, s.scratch);

    const SurfaceProgram& p = s.surface;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    glUniformMatrix4fv(p.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightVP));
    glUniform1i(p.mainTexture, 0);
    glUniform1i(p.shadowMap, 1);
    glUniform1i(p.shadows, shadows ? 1 : 0);
    glm::vec3 dir = light ? glm::normalize(light->transform().forward()) : glm::vec3(0, -1, 0);
    glm::vec3 col(0.f);
    float strength = 0.f;
    glm::vec3 ambient = s.ambient;
    if (light) {
        Color c = light->color();
        col = glm::vec3(c.r, c.g, c.b) * light->intensity();
        strength = light->shadowStrength();
        Color a = light->ambientColor();
        ambient = {a.r, a.g, a.b};
    }
    glUniform3fv(p.lightDirection, 1, glm::value_ptr(dir));
    glUniform3fv(p.lightColor, 1, glm::value_ptr(col));
    glUniform3fv(p.ambient, 1, glm::value_ptr(ambient));
    glUniform1f(p.shadowStrength, strength);
    glUniform2f(p.shadowTexel, 1.f / float(s.shadowSize), 1.f / float(s.shadowSize));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, s.shadowTexture);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    int lastLit = -1;
    Texture* lastTexture = nullptr;
    for (size_t k = 0; k < batches.size(); ++k) {
        auto& b = batches[k];
        bool transparent = b.flags & kDrawTransparent;
        if (transparent) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        if (transparent || (b.flags & kDrawDoubleSided))
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        int lit = (b.flags & kDrawLit) ? 1 : 0;
        if (lit != lastLit) {
            glUniform1i(p.lit, lit);
            lastLit = lit;
        }
        if (b.texture != lastTexture || k == 0) {
            Texture* t = b.texture ? b.texture : Texture::White().get();
            t->Bind(0);
            lastTexture = b.texture;
        }
        b.mesh->BindForDraw(buffer, offsets[k] * sizeof(InstanceData));
        glDrawElementsInstanced(GL_TRIANGLES, GLsizei(b.mesh->indices().size()), GL_UNSIGNED_INT,
                                nullptr, GLsizei(b.instances.size()));
        ++s.stats.drawCalls;
        s.stats.instances += int(b.instances.size());
        s.stats.triangles += int(b.mesh->triangleCount() * b.instances.size());
    }
    glDepthMask(GL_TRUE);
}

}  // namespace

bool Renderer::Initialize() {
    State& s = S();
    if (s.initialized && s.generation == gl::generation()) return true;
    if (s.initialized) {
        // Made for a context that is gone: its names mean nothing in this one.
        s.instanceBuffers.clear();
        s.initialized = false;
    }
    s.generation = gl::generation();
    s.surface.id =
        gl::CompileProgram("surface", shaders::kSurfaceVertex, shaders::kSurfaceFragment);
    s.depthProgram = gl::CompileProgram("depth", shaders::kDepthVertex, shaders::kDepthFragment);
    if (!s.surface.id || !s.depthProgram) return false;
    SurfaceProgram& p = s.surface;
    auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
    p.viewProjection = loc("uViewProjection");
    p.lightViewProjection = loc("uLightViewProjection");
    p.mainTexture = loc("uMainTexture");
    p.shadowMap = loc("uShadowMap");
    p.lit = loc("uLit");
    p.shadows = loc("uShadows");
    p.lightDirection = loc("uLightDirection");
    p.lightColor = loc("uLightColor");
    p.ambient = loc("uAmbient");
    p.shadowStrength = loc("uShadowStrength");
    p.shadowTexel = loc("uShadowTexel");
    s.depthLightViewProjection = glGetUniformLocation(s.depthProgram, "uLightViewProjection");

    glGenTextures(1, &s.shadowTexture);
    glBindTexture(GL_TEXTURE_2D, s.shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, s.shadowSize, s.shadowSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &s.shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s.shadowTexture, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        LogError("Shadow map framebuffer incomplete: 0x{0:x}", status);
        return false;
    }
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    s.initialized = true;
    return true;
}

void Renderer::Shutdown() {
    State& s = S();
    if (!s.initialized) return;
    if (gl::contextAlive() && s.generation == gl::generation()) {
        glDeleteProgram(s.surface.id);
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
    s.initialized = false;
}

bool Renderer::initialized() {
    return S().initialized;
}

void Renderer::Render(int widthPx, int heightPx) {
    State& s = S();
    s.stats = {};
    if (!s.initialized || widthPx <= 0 || heightPx <= 0) return;
    s.nextBuffer = 0;
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    const float aspect = float(widthPx) / float(heightPx);

    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    glViewport(0, 0, widthPx, heightPx);
    glDisable(GL_SCISSOR_TEST);
    auto cams = Camera::AllCameras();
    if (cams.empty()) {
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    DirectionalLight* light = DirectionalLight::active();
    bool shadowsDone = false;
    glm::mat4 lightVP(1.f);
    for (Camera* cam : cams) {
        ++s.stats.cameras;
        CameraView view = MakeView(*cam, aspect);
        s.list.Clear();
        for (Renderable* r : Renderable::All()) {
            if (!(view.cullingMask & (1u << (r->gameObject().layer() & 31)))) continue;
            r->Collect(s.list, view);
        }
        if (!shadowsDone && light && light->shadows()) {
            lightVP = FitShadow(*cam, aspect, *light);
            RenderShadowMap(s.list, lightVP);
            shadowsDone = true;
            glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
            glViewport(0, 0, widthPx, heightPx);
        }
        glDepthMask(GL_TRUE);
        switch (cam->clearMode()) {
            case CameraClear::Color: {
                Color c = cam->backgroundColor();
                glClearColor(c.r, c.g, c.b, c.a);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            }
            case CameraClear::DepthOnly:
                glClear(GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClear::Nothing:
                break;
        }
        DrawBatches(s.list, view, lightVP, light, shadowsDone);
    }

    // Overlay state as promised in the header.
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
    for (auto& o : overlays) o.fn(widthPx, heightPx);
    glDepthMask(GL_TRUE);
}

const RenderStats& Renderer::Stats() {
    return S().stats;
}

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

std::vector<uint8_t> Renderer::ReadPixels(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    if (w <= 0 || h <= 0) return px;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL rows start at the bottom.
    std::vector<uint8_t> row(size_t(w) * 4);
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
