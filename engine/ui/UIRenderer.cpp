/*
 * Turns the UI trees into pixel triangles and draws them over the frame. Collect picks the root
 * canvases, CollectTree walks down from each and lets graphics append batches in canvas units, and
 * Collect then converts the batches a canvas opened to pixels. Render joins the meshes into shared
 * vertex and index buffers and issues one draw per non-empty batch, in list order, because later
 * triangles must cover earlier ones. GL objects and the last frame's counters live in file-level
 * state.
 */
#include "engine/ui/UIRenderer.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/GL.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIRect.h"

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

// GL names are good for one gl::generation(). The failed flag keeps a program that did not build
// from being compiled again every frame.
struct GpuState {
    unsigned program = 0, vao = 0, vbo = 0, ebo = 0;
    int uScreen = -1, uTex = -1;
    uint32_t generation = 0;
    bool failed = false;
};
GpuState g_gpu;
int g_overlayId = 0;
size_t g_drawCalls = 0, g_triangles = 0;

const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aGray;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out float vGray;
void main() {
    vUv = aUv;
    vColor = aColor;
    vGray = aGray;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vGray;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTex, vUv) * vColor;
    float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    fragColor = vec4(mix(c.rgb, vec3(l), vGray), c.a);
}
)";

void CollectTree(GameObject& go, float alpha, UIDrawList& list) {
    if (!go.activeInHierarchy()) return;
    // Group alphas multiply down the tree, so 0.5 inside 0.5 draws at 0.25; once the product is 0
    // the whole subtree is skipped.
    if (auto* group = go.GetComponent<CanvasGroup>(); group && group->enabled())
        alpha *= group->alpha();
    if (alpha <= 0.f) return;
    UIRect* rect = go.GetComponent<UIRect>();
    if (!rect) return;
    // The clip lives in the shared list, so it is put back at the end; otherwise a mask would also
    // cut the siblings visited after it.
    std::optional<Box2> savedClip = list.clip;
    if (auto* mask = go.GetComponent<RectMask>(); mask && mask->enabled()) {
        Box2 r = rect->canvasRect();
        list.clip = list.clip ? list.clip->Intersect(r) : r;
    }
    // Nested masks can only narrow the clip, so an empty one rules out the children as well.
    if (!list.clip || !list.clip->empty()) {
        // Elements wholly outside the mask are skipped (a long list shows a few rows);
        // their children are still visited, as they may lie elsewhere.
        bool culled = list.clip && list.clip->Intersect(rect->canvasRect()).empty();
        if (!culled)
            for (auto& c : go.components())
                if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) {
                    if (!g->grayscale()) {
                        g->BuildMesh(list, alpha);
                        continue;
                    }
                    // Grey only what this graphic adds: it may append to the last batch.
                    const size_t firstBatch = list.batches.empty() ? 0 : list.batches.size() - 1;
                    // If the last batch already holds 8 vertices, marking starts at vertex 8 there
                    // and at 0 in batches opened after it.
                    const size_t firstVertex =
                        list.batches.empty() ? 0 : list.batches.back().mesh.vertices.size();
                    g->BuildMesh(list, alpha);
                    for (size_t b = firstBatch; b < list.batches.size(); ++b) {
                        auto& vertices = list.batches[b].mesh.vertices;
                        for (size_t v = b == firstBatch ? firstVertex : 0; v < vertices.size(); ++v)
                            vertices[v].gray = 1.f;
                    }
                }
        for (Transform* child : go.transform().children())
            CollectTree(child->gameObject(), alpha, list);
    }
    list.clip = savedClip;
}

bool EnsureGpu() {
    if (g_gpu.generation == gl::generation() && (g_gpu.program || g_gpu.failed))
        return !g_gpu.failed;
    // Names from another generation are forgotten, not deleted, as the same numbers may stand for
    // other objects in the current context.
    g_gpu = GpuState{};
    g_gpu.generation = gl::generation();
    g_gpu.program = gl::CompileProgram("ui", kVertex, kFragment);
    if (!g_gpu.program) {
        g_gpu.failed = true;
        return false;
    }
    g_gpu.uScreen = glGetUniformLocation(g_gpu.program, "uScreen");
    g_gpu.uTex = glGetUniformLocation(g_gpu.program, "uTex");
    glGenVertexArrays(1, &g_gpu.vao);
    glGenBuffers(1, &g_gpu.vbo);
    glGenBuffers(1, &g_gpu.ebo);
    // The VAO records the element buffer binding and, at each glVertexAttribPointer call, the
    // buffer bound to GL_ARRAY_BUFFER, so all three binds come first. Attribute numbers must match
    // the locations in kVertex.
    glBindVertexArray(g_gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g_gpu.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g_gpu.ebo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex),
                          reinterpret_cast<void*>(offsetof(UIVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex),
                          reinterpret_cast<void*>(offsetof(UIVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UIVertex),
                          reinterpret_cast<void*>(offsetof(UIVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(UIVertex),
                          reinterpret_cast<void*>(offsetof(UIVertex, gray)));
    glBindVertexArray(0);
    return true;
}

}  // namespace

void UIRenderer::Attach() {
    if (g_overlayId) return;
    g_overlayId = Renderer::AddOverlayPass([](int w, int h) { Render(w, h); }, 100);
}

void UIRenderer::Detach() {
    if (g_overlayId) Renderer::RemoveOverlayPass(g_overlayId);
    g_overlayId = 0;
}

size_t UIRenderer::lastDrawCalls() {
    return g_drawCalls;
}
size_t UIRenderer::lastTriangles() {
    return g_triangles;
}

void UIRenderer::Collect(UIDrawList& out, int widthPx, int heightPx) {
    out.Clear();
    const std::vector<Canvas*>& all = Canvas::All();
    std::vector<Canvas*> roots;
    // A canvas below another UIRect is no root: the walk from its root reaches it, and listing it
    // here would draw it twice.
    for (Canvas* c : all)
        if (auto* r = c->GetComponent<UIRect>(); r && c->isActiveAndEnabled() && !r->parentRect())
            roots.push_back(c);
    // The sort is stable, so canvases with equal sortingOrder keep their order in Canvas::All().
    std::stable_sort(roots.begin(), roots.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    for (Canvas* canvas : roots) {
        size_t first = out.batches.size();
        out.clip.reset();
        CollectTree(canvas->gameObject(), 1.f, out);
        // Canvas units to framebuffer pixels, y down.
        float s = canvas->scaleFactor();
        glm::vec2 screen = canvas->screenSize();
        // With s = 2, a 1920 x 1080 screen and a 3840 x 2160 framebuffer, fb is (2, 2) and canvas
        // point (100, 50) lands at pixel (400, 1960).
        glm::vec2 fb{float(widthPx) / screen.x, float(heightPx) / screen.y};
        auto toPx = [&](glm::vec2 p) {
            return glm::vec2(p.x * s * fb.x, (screen.y - p.y * s) * fb.y);
        };
        for (size_t i = first; i < out.batches.size(); ++i) {
            UIBatch& b = out.batches[i];
            for (UIVertex& v : b.mesh.vertices) v.position = toPx(v.position);
            if (b.clip) {
                // The y flip makes the lower edge the larger value, so the corners are sorted
                // again.
                glm::vec2 a = toPx(b.clip->min), c = toPx(b.clip->max);
                b.clip = Box2{glm::min(a, c), glm::max(a, c)};
            }
        }
    }
    out.clip.reset();
}

void UIRenderer::Render(int widthPx, int heightPx) {
    static UIDrawList list;
    Collect(list, widthPx, heightPx);
    g_drawCalls = 0;
    g_triangles = 0;
    if (list.batches.empty() || !EnsureGpu()) return;

    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
    struct Draw {
        size_t batch, firstIndex, count;
    };
    std::vector<Draw> draws;
    for (size_t i = 0; i < list.batches.size(); ++i) {
        const UIMesh& m = list.batches[i].mesh;
        if (m.empty()) continue;
        // Mesh indices count from their own batch's first vertex. After a 4-vertex mesh, index 2
        // of the next becomes 6, so base must be read before the insert.
        auto base = static_cast<uint32_t>(vertices.size());
        vertices.insert(vertices.end(), m.vertices.begin(), m.vertices.end());
        draws.push_back({i, indices.size(), m.indices.size()});
        for (uint32_t idx : m.indices) indices.push_back(base + idx);
    }
    if (draws.empty()) return;

    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so an opaque framebuffer stays opaque: source alpha 0.5 over 1
    // gives 0.5 + 0.5 = 1, where GL_SRC_ALPHA would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, widthPx, heightPx);
    glUseProgram(g_gpu.program);
    glUniform2f(g_gpu.uScreen, float(widthPx), float(heightPx));
    glUniform1i(g_gpu.uTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(g_gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g_gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(UIVertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g_gpu.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STREAM_DRAW);

    std::shared_ptr<Texture> white = Texture::White();
    for (const Draw& d : draws) {
        const UIBatch& b = list.batches[d.batch];
        if (b.clip) {
            // Scissor boxes count from the bottom-left corner.
            int x0 = int(std::floor(b.clip->min.x)), x1 = int(std::ceil(b.clip->max.x));
            int y0 = int(std::floor(b.clip->min.y)), y1 = int(std::ceil(b.clip->max.y));
            glEnable(GL_SCISSOR_TEST);
            // At heightPx 1080 a clip from y 100.5 to 300.2 widens to 100..301 and gives a box 201
            // high starting at 779. Sizes stop at 0 because glScissor rejects negative ones.
            glScissor(x0, heightPx - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        (b.texture ? b.texture : white)->Bind(0);
        // With an element buffer bound, the last argument is a byte offset: firstIndex 6 becomes
        // 24.
        glDrawElements(GL_TRIANGLES, GLsizei(d.count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(d.firstIndex * sizeof(uint32_t)));
        ++g_drawCalls;
        g_triangles += d.count / 3;
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glUseProgram(0);
}

void UIRenderer::ReleaseGpu() {
    // Deleting needs the context that made these names; otherwise they are just dropped. The reset
    // lets a later Render build them again.
    if (gl::contextAlive() && g_gpu.generation == gl::generation() && g_gpu.program) {
        glDeleteProgram(g_gpu.program);
        glDeleteBuffers(1, &g_gpu.vbo);
        glDeleteBuffers(1, &g_gpu.ebo);
        glDeleteVertexArrays(1, &g_gpu.vao);
    }
    g_gpu = GpuState{};
}

}  // namespace tw
