// Draws every canvas: walks each UI tree in drawing order (canvases by sortingOrder,
// children in hierarchy order), builds batched triangles per texture and clip
// rectangle, and draws them with one GL program through the renderer's overlay pass.
//
// Collect works without GL (tests inspect the draw list); Render needs the context.
// Masks clip with the scissor rectangle, so only axis-aligned rectangular masks exist.
#pragma once

#include "engine/ui/UIMesh.h"

namespace tw {

class UIRenderer {
public:
    // Registers the overlay pass with the renderer (idempotent).
    static void Attach();
    static void Detach();

    // The triangles of every visible element, in screen pixels (y down from the top)
    // of a framebuffer of that size; clips in the same pixels.
    static void Collect(UIDrawList& out, int widthPx, int heightPx);
    // Collects and draws into the bound framebuffer (GL context required).
    static void Render(int widthPx, int heightPx);
    // Triangles and draw calls of the last Render.
    static size_t lastDrawCalls();
    static size_t lastTriangles();
    // Drops the GL objects (the context is going away).
    static void ReleaseGpu();
};

}  // namespace tw
