// A sprite drawn from its vertices: a grid over the sprite's rectangle whose vertices carry
// the picture's colour, so a big soft sprite (gradients, blurred shapes) costs no texture
// lookup per pixel, which a software rasteriser pays dearly for over a whole screen.
// Detail finer than a cell is lost: it suits pictures that change slowly across a cell.
#pragma once

#include "engine/render/Mesh.h"
#include "engine/render/Sprite.h"

#include <memory>

namespace tw {

// The grid of `cells` cells along the sprite's longer side (at least 1; the shorter side
// gets as many as keep the cells about square), laid out like the Quad primitive: 1x1 in
// the xy plane, facing -z, the sprite's top row at +y. A vertex's colour is the picture
// filtered at that point (bilinear on premultiplied colour, within the sprite's rectangle,
// so at a texel's centre it is that texel). Cells whose four corners are clear would change
// no pixel and are left out; a clear corner of a kept cell takes the colour of its coloured
// neighbours, so the shape's edge fades out instead of darkening towards the clear texels'
// black. Built from the picture as it is now; null when the sprite has no picture or its
// rectangle reaches past the picture.
std::shared_ptr<Mesh> BuildSpriteColorGrid(const Sprite& sprite, int cells);

// The same grid, shared by every user of that sprite picture and cell count (one draw for
// all of them) while any of them holds it.
std::shared_ptr<Mesh> SharedSpriteColorGrid(const Sprite& sprite, int cells);

}  // namespace tw
