// The engine's UI system: screen-space canvases of rectangles, images, texts, buttons
// and scroll views, pointer and drag events, drawn over the 3D view.
//
// Offers:
//   Canvas, CanvasScaler, GraphicRaycaster   root of a UI tree, reference-resolution scaling,
//                                            the per-canvas pointer switch (Canvas.h)
//   UIRect                                   anchors, pivot, anchored position, size delta
//   Image, Text, Button, ScrollView          the controls
//   CanvasGroup, RectMask                    subtree alpha and switches, rectangular clipping
//   EventSystem, PointerEvents.h             routing of Input's pointers to handlers
//   UIRenderer                               batched drawing through Renderer's overlay pass
//   UITweens.h                               fade, colour, fill and position tweens
// Layouts are object templates (content/ui/*.template.json) using the component names
// above; the GameObject hierarchy is the UI hierarchy (the last child draws on top).
//
// Needs: engine/core (objects, Screen, Archive), engine/input (pointers), engine/render
// (GL, textures, sprite atlases, overlay pass), engine/tween, SDL2_ttf with DejaVu Sans.
#pragma once

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIRenderer.h"
#include "engine/ui/UITweens.h"
