// A long list screen: 200 rows of icon, label and coin cost inside a masked scroll view.
// Measures building the draw list (layout, images, text) and a pointer raycast.
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Times drawing and pointing at a long scrolling list. BuildList empties the world and creates the
// tree from the canvas down, since each new rectangle is attached to its parent's transform at
// creation. Each benchmark then repeats a single call on that unchanged tree. Sizes are relative
// to the anchors: where the two anchors differ, the size is added to the span between them, so a
// negative one leaves a margin.
tw::GameObject* Rect(const char* name, tw::GameObject* parent, glm::vec2 aMin, glm::vec2 aMax,
                     glm::vec2 pos, glm::vec2 size) {
    tw::GameObject* go = tw::World::Get().CreateObject(name, &parent->transform());
    auto* r = go->AddComponent<tw::UIRect>();
    r->SetAnchors(aMin, aMax);
    r->SetAnchoredPosition(pos);
    r->SetSizeDelta(size);
    return go;
}

void BuildList() {
    tw::World::Get().Clear();
    // The same size as the scaler's reference resolution, so one layout unit is one pixel.
    tw::Screen::SetCurrentSize(1280, 720);
    tw::GameObject* canvas = tw::World::Get().CreateObject("Canvas");
    canvas->AddComponent<tw::Canvas>();
    canvas->AddComponent<tw::CanvasScaler>()->SetReferenceResolution({1280, 720});
    tw::GameObject* view = Rect("View", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 600});
    view->AddComponent<tw::Image>()->SetSprite("panel");
    view->AddComponent<tw::RectMask>();
    tw::GameObject* content = Rect("Content", view, {0, 1}, {1, 1}, {0, 0}, {0, 200 * 70});
    // With its pivot on the top edge, the 14,000-unit content hangs down from the top of the view.
    content->GetComponent<tw::UIRect>()->SetPivot({0.5f, 1});
    auto* scroll = view->AddComponent<tw::ScrollView>();
    scroll->SetContent(content->GetComponent<tw::UIRect>());
    scroll->SetHorizontal(false);
    for (int i = 0; i < 200; ++i) {
        // Rows are 70 apart and 64 high, leaving gaps of 6. Row 0 is centred at -35 and row 199 at
        // -13,965, which just fits the content.
        tw::GameObject* row =
            Rect("Row", content, {0, 1}, {1, 1}, {0, -35.f - 70.f * float(i)}, {-20, 64});
        auto* bg = row->AddComponent<tw::Image>();
        bg->SetSprite("button");
        bg->SetType(tw::ImageType::Sliced);
        row->AddComponent<tw::Button>();
        Rect("Icon", row, {0, 0.5f}, {0, 0.5f}, {40, 0}, {48, 48})
            ->AddComponent<tw::Image>()
            ->SetSprite("icon_sword");
        // In a 580-wide row this label covers 90 to 570, clear of the icon, which ends at 64.
        auto* label =
            Rect("Label", row, {0, 0}, {1, 1}, {40, 0}, {-100, 0})->AddComponent<tw::Text>();
        // The number differs in each row, so no two labels have the same text.
        label->SetText("Infantry level " + std::to_string(i % 4) + "  <sprite=0> " +
                       std::to_string(100 + i));
        label->SetInlineSprites({"coin"});
        label->SetFontSize(26);
        label->SetAlignment(tw::TextAnchor::MiddleLeft);
    }
}

void BM_CollectListScreen(benchmark::State& state) {
    BuildList();
    tw::UIDrawList list;
    for (auto _ : state) {
        tw::UIRenderer::Collect(list, 1280, 720);
        benchmark::DoNotOptimize(list.batches.data());
    }
    state.counters["triangles"] = double(list.triangleCount());
    state.counters["batches"] = double(list.batches.size());
}
BENCHMARK(BM_CollectListScreen)->Unit(benchmark::kMillisecond);

void BM_RaycastListScreen(benchmark::State& state) {
    BuildList();
    // The middle of the screen, which lies inside the centred 600 by 600 view.
    for (auto _ : state) benchmark::DoNotOptimize(tw::EventSystem::Get().RaycastTop({640, 360}));
}
BENCHMARK(BM_RaycastListScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
