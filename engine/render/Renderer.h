// The renderer: draws every enabled camera's view of the world each frame, then the
// overlay passes (the UI), into the current framebuffer.
//
// Offers: instanced drawing grouped by mesh, texture and surface flags (colour, model
// matrix and texture rectangle go per instance, so objects with their own material
// copies still share one draw); one directional light with a shadow map fitted to the
// first camera's view; per-frame statistics (draw calls). Needs: a current OpenGL 3.3
// core or ES 3.0 context for Initialize and Render; everything else works without one.
//
// A camera that clears depth only but writes none (it draws nothing, or only blended
// surfaces, which it then draws without the depth test: the same pixels) leaves the depth
// buffer alone; its clear is done by the next camera that writes depth, if any.
//
// Overlay passes run after all cameras with this GL state: the full target as viewport,
// depth test and depth writes off, face culling off, scissor off, blending on with
// (SRC_ALPHA, ONE_MINUS_SRC_ALPHA), program 0, vertex array 0, texture unit 0 active.
// A pass may change any state; the renderer sets what it needs again next frame.
#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tw {

class Camera;
class Mesh;
class Texture;

// What one drawn instance carries to the GPU (24 floats).
struct InstanceData {
    glm::mat4 model{1.f};
    glm::vec4 color{1.f};
    glm::vec4 uvRect{0.f, 0.f, 1.f, 1.f};  // uv = mesh uv * zw + xy
};

enum DrawFlags : uint8_t {
    kDrawLit = 1,
    kDrawTransparent = 2,
    kDrawCastShadows = 4,
    kDrawDoubleSided = 8,
    kDrawNoShadowReceive = 16,  // lit, but never darkened by the shadow map
};

// World-space axis-aligned box of one instance, for culling.
struct InstanceBounds {
    glm::vec3 center{0.f};
    glm::vec3 extent{0.f};  // half size
};

// The camera a renderable is collected for.
struct CameraView {
    const Camera* camera = nullptr;
    glm::mat4 view{1.f}, projection{1.f}, viewProjection{1.f};
    glm::vec3 position{0.f}, forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};
    glm::quat rotation{1, 0, 0, 0};
    uint32_t cullingMask = 0xffffffffu;
};

class DrawList {
public:
    void Add(Mesh* mesh, Texture* texture, uint8_t flags, const InstanceData& instance);
    void Clear();

    struct Batch {
        Mesh* mesh;
        Texture* texture;
        uint8_t flags;
        std::vector<InstanceData> instances;
        std::vector<InstanceBounds> bounds;  // one per instance
        float sortDepth = 0.f;
    };
    std::vector<Batch>& batches() { return batches_; }
    size_t instanceCount() const;

private:
    void Rehash(size_t capacity);

    std::vector<Batch> batches_;
    std::vector<size_t> lookupSlots_;  // open-addressing table into batches_
};

// Base of everything the renderer draws; registers itself while enabled.
class Renderable : public Component {
public:
    ~Renderable() override;
    void OnEnable() override;
    void OnDisable() override;
    // Adds what this object shows to the list for the given camera.
    virtual void Collect(DrawList& list, const CameraView& view) = 0;
    static const std::vector<Renderable*>& All();
};

struct RenderStats {
    int drawCalls = 0;
    int instances = 0;
    int triangles = 0;
    int cameras = 0;
    int shadowDrawCalls = 0;  // included in drawCalls
    int shadowCasters = 0;    // instances drawn into the shadow map
    int culled = 0;           // instances collected but outside their camera's view
    int shadowMapSize = 0;    // texels along a side, 0 when no shadows were drawn
    // Milliseconds per pass, filled only while pass timing is on (each pass then ends
    // with glFinish, so the figures are wall time of the GPU work and the CPU around it).
    double collectMs = 0, shadowMs = 0, opaqueMs = 0, transparentMs = 0, overlayMs = 0;
};

class Renderer {
public:
    // Compiles shaders and makes GPU buffers; needs the context current. False on failure.
    static bool Initialize();
    static void Shutdown();
    static bool initialized();

    // Draws every enabled camera (lowest depth first) and then the overlay passes into
    // the bound framebuffer of the given size.
    static void Render(int widthPx, int heightPx);
    // Statistics of the last Render.
    static const RenderStats& Stats();
    // Measurement mode: time each pass (see RenderStats). Slows the frame a little.
    static void SetPassTiming(bool on);
    static bool passTiming();

    // Overlay passes run in order after the cameras (see the header comment for GL state).
    static int AddOverlayPass(std::function<void(int widthPx, int heightPx)> pass, int order = 0);
    static void RemoveOverlayPass(int id);

    // Ambient light added to every lit surface.
    static glm::vec3 ambientLight();
    static void SetAmbientLight(glm::vec3 rgb);

    // Pixels of the bound framebuffer as RGBA8, rows from the top down.
    static std::vector<uint8_t> ReadPixels(int widthPx, int heightPx);
    // Writes RGBA8 rows (top down) as a PNG; false with a message on failure.
    static bool SavePng(const std::string& file, int width, int height,
                        const std::vector<uint8_t>& rgba, std::string* error = nullptr);
};

}  // namespace tw
