// The client half of the novice guide. The guide spec lists the character's
// guides; a guide of kind 3 is taught by a chain of guide labels: small
// windows on the guide's own popup screen that point at a control, a slot,
// an NPC or another target, stay until the player has done what they ask,
// then hand over to the next label of the chain or report the step to the
// server. Windows and the client shell report what the player does through
// FireEvent; the labels on screen match it against their finish conditions.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "HUDEventSource.h"
#include "HUDGeometry.h"

class CHUDDialog;
class CHUDMessage;
class CHUDScreen;
class CHUDWindow;
class DlgGuideLabel;
class IMessageReader;
struct GuideLabel;

// One label of the guide system's maps.
struct GuideLabelEntry {
    // The guide it belongs to; a label a script event shows uses its label
    // id plus 20000.
    int32_t nGuideId = 0;
    CHUDDialog* pWindow = nullptr; // a DlgGuideLabel or a DlgPicGuide, owned by the popup screen
    const GuideLabel* pLabel = nullptr;
    uint8_t byState = 0;
};

class CGuideSystem : public CHUDEventSource {
public:
    enum : uint8_t { kLabelRunning = 0, kLabelFinished = 1, kLabelDropped = 2 };
    // Guide ids of the labels that events 356 and 357 show and remove.
    static constexpr int32_t kScriptGuideBase = 20000;
    // The popup screen's key and name.
    static constexpr int32_t kPopupScreenKey = 1;
    static constexpr const char* kPopupScreenName = "ScreenPopup";

    static CGuideSystem* GetInstance();
    ~CGuideSystem() override;

    // The start-up: the Datalayer events, the popup screen and the
    // no-target point.
    void Init();
    uint32_t OnDatalayerEvent(uint32_t eventId, IMessageReader* reader);

    // Offers one game event to every active label; the last label's answer
    // (1 when one of its finish conditions matched).
    int32_t FireEvent(int32_t kind, int32_t param, const char* text);
    void Update();
    void RenderPopups();
    // Nonzero when a popup window took the message; 0 at once without a
    // popup screen.
    int32_t GuidePopupLButtonDown(int32_t x, int32_t y);
    int32_t GuidePopupLButtonUp(int32_t x, int32_t y);
    int32_t GuidePopupMouseMove(int32_t x, int32_t y);

    // The game option that shows guides; 0 hides every label's window.
    void SetEnabled(int32_t on);
    int32_t IsEnabled() const { return m_bEnabled; }
    // A label window's close button.
    void MarkLabelClosed(int32_t labelId);
    // A picture guide that has faded out.
    void MarkClosingDone(int32_t labelId);
    // The current target of an active label, or the no-target point.
    HUD_POSITION GetTargetOfLabel(int32_t labelId);
    // At the engine's shut-down: the maps empty and the popup screen, with
    // its windows, deleted.
    void ClearLabels();

    // Nothing for a missing guide or record, a label already active or
    // pending, or a prompt type other than 1 and 2.
    void AddLabel(int32_t guideId, const GuideLabel* label);
    // The console's test label: placed once, in no map; null when the
    // record or the popup screen is missing.
    DlgGuideLabel* ShowTestLabel(int32_t labelId);

    // Where a label points (its target type and text), or the no-target
    // point.
    HUD_POSITION GetLabelTarget(const GuideLabel* label);
    // A game object's point on the screen, or the no-target point.
    HUD_POSITION GetObjectScreenPos(uint64_t objectId);

    CHUDScreen* GetPopupScreen() const { return m_pPopupScreen; }
    // Labels on screen and being checked, and those added since the last
    // update.
    size_t GetActiveCount() const { return m_Active.size(); }
    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    using LabelMap = std::unordered_map<int32_t, GuideLabelEntry>;

    CGuideSystem() = default;

    void AddGuideLabels(uint32_t guideId);
    void MovePendingToActive();
    void RemoveWindow(CHUDDialog* window);
    void CheckLabel(GuideLabelEntry& entry);
    bool IsDisplayConditionMet(const GuideLabel& label);
    // 'control' is the clicked control of kinds 86 and 90.
    int32_t MatchLabel(GuideLabelEntry& entry, int32_t kind, int32_t param, const char* text, CHUDWindow* control);
    int32_t FireControlEvent(int32_t kind, CHUDWindow* control);
    HUD_POSITION GetNearestDroppedItemPos();
    void WatchClicks(const GuideLabel& label, int32_t finishType);
    void OnWatchedControlClick(CHUDMessage* message);
    int32_t PassMouse(int32_t type, int32_t x, int32_t y);

    LabelMap m_Active;
    LabelMap m_Pending;
    LabelMap m_Closing;
    int32_t m_bEnabled = 0;
    int32_t m_bGuideListLoaded = 0;
    CHUDScreen* m_pPopupScreen = nullptr;
};

// Installs the guide as the client shell's guide service (module load).
void BindGuideSystem();
void UnbindGuideSystem();
