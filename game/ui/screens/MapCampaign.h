// One campaign of the map: its island buttons, the edges between them and the lines
// and arrows that draw those edges. Island states come from the campaign progress on
// every home entry.
#pragma once

#include "engine/core/Archive.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tw {
class Button;
class GameObject;
class Text;
class Transform;
}  // namespace tw

class IslandMetadata;
class MapCampaign;
class MapWindow;

enum class IslandUIState : int32_t { Passed = 0, Reached = 1, NotReached = 2 };

// An image turned about its pivot: lines and arrows between islands.
class MapLineImage : public tw::Image {
public:
    float angleDegrees() const { return _angleDegrees; }
    void SetAngleDegrees(float degrees) { _angleDegrees = degrees; }

    void BuildMesh(tw::UIDrawList& list, float alpha) override;
    void Serialize(tw::Archive& ar) override;

private:
    float _angleDegrees = 0.f;
};

class IslandButton : public tw::Component {
public:
    void Setup(MapCampaign* mapCampaign);
    void PrepareHome(IslandUIState state);
    static void SetImagesMaterial(const std::vector<tw::Image*>& images, bool grayscale);

    IslandMetadata* Metadata() const { return islandMetadata; }
    std::string IslandId() const;
    IslandUIState state() const { return _state; }
    tw::Button* Button() const { return button; }
    // Centre of the button in canvas units.
    glm::vec2 CanvasCenter() const;
    // What the button shows (tests).
    int attackerIconCount() const;
    tw::GameObject* reward() const { return _reward; }
    tw::Image* islandImage() const { return _islandImg; }
    tw::Text* nameText() const { return _nameTxt; }

    void Serialize(tw::Archive& ar) override;

private:
    IslandMetadata* islandMetadata = nullptr;
    tw::Button* button = nullptr;
    tw::Text* _nameTxt = nullptr;
    tw::Image* _islandImg = nullptr;
    tw::Image* _enemySample = nullptr;
    tw::GameObject* _enemyHolder = nullptr;
    tw::GameObject* _reward = nullptr;
    tw::GameObject* _gem = nullptr;
    tw::Text* _gemTxt = nullptr;
    tw::GameObject* _commander = nullptr;
    tw::Image* _commanderImg = nullptr;
    tw::GameObject* _item = nullptr;
    tw::Image* _itemImg = nullptr;
    MapCampaign* _mapCampaign = nullptr;
    IslandUIState _state = IslandUIState::NotReached;
    std::vector<tw::Image*> _enemyIcons;
};

struct ConnectIsland {
    IslandButton* first = nullptr;
    IslandButton* second = nullptr;
    void Serialize(tw::Archive& ar) {
        ar.Field("first", first);
        ar.Field("second", second);
    }
};

struct ArrowLine {
    IslandButton* start = nullptr;
    IslandButton* end = nullptr;
};

class MapCampaignLineDrawer : public tw::Component {
public:
    // states[i] belongs to islands[i]; edges name the buttons themselves.
    void Draw(const std::vector<IslandButton*>& islands, const std::vector<IslandUIState>& states,
              const std::vector<ConnectIsland>& connectIslands);

    const std::vector<MapLineImage*>& lines() const { return _lines; }
    const std::vector<MapLineImage*>& arrows() const { return _arrows; }
    const std::vector<ArrowLine>& arrowLines() const { return _arrowLines; }

    void Serialize(tw::Archive& ar) override;

private:
    // Lays the image from a to b (canvas units) in the holder's space.
    static void Place(MapLineImage* image, glm::vec2 a, glm::vec2 b);

    tw::GameObject* _lineHolder = nullptr;
    tw::GameObject* _arrowHoler = nullptr;
    MapLineImage* _lineSample = nullptr;
    MapLineImage* _arrowSample = nullptr;
    std::vector<MapLineImage*> _lines;
    std::vector<MapLineImage*> _arrows;
    std::vector<ArrowLine> _arrowLines;
};

class MapCampaign : public tw::Component {
public:
    void Setup(MapWindow* mapWindow, int iCampaign);
    // Returns whether the last island has been won.
    bool PrepareHome(bool isUnlocked);
    IslandButton* SetVisible(bool visible);
    void OnIslandButtonPressed(IslandMetadata* islandMetadata);

    std::string SecondIslandID() const;
    int iCampaign() const { return _iCampaign; }
    const std::vector<IslandButton*>& islands() const { return _islands; }
    const std::vector<ConnectIsland>& connectIslands() const { return _connectIslands; }
    IslandButton* start() const { return _start; }
    IslandButton* end() const { return _end; }
    IslandButton* furthestReachedIsland() const { return _furthestReachedIsland; }
    MapCampaignLineDrawer* lineDrawer() const { return _lineDrawer; }

    void Serialize(tw::Archive& ar) override;

private:
    MapCampaignLineDrawer* _lineDrawer = nullptr;
    std::vector<IslandButton*> _islands;
    IslandButton* _start = nullptr;
    IslandButton* _end = nullptr;
    std::vector<ConnectIsland> _connectIslands;
    MapWindow* _mapWindow = nullptr;
    int _iCampaign = 0;
    IslandButton* _furthestReachedIsland = nullptr;
};
