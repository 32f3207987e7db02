// The talisman shortcut bar: for each of the three worn talismans its
// active spell and its XP spell as usable slots, the nimbus bar and the XP
// ring, which fills while the talismans charge, counts down while the XP
// waits to be activated and while it runs. The activation button (and the
// auto-fight assistant, the automatic trigger and the shell's hotkey) sends
// the request and enters the active state at once. A toggle button
// collapses the bar to its XP part and drags it. One instance, made with
// the world screen; others reach it through g_pDlgTrumpShortcutBar.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDDialog.h"

class CHUDButton;
class CHUDCircularBar;
class CHUDProgressBar;
class CHUDSlot;
class CHUDWindow;
class CHUDMessage;
class CSlotObject;
class IMessageReader;

class DlgTrumpShortcutBar;
inline DlgTrumpShortcutBar* g_pDlgTrumpShortcutBar = nullptr;

class DlgTrumpShortcutBar : public CHUDDialog {
public:
    using DrawsNothingWhileHiddenClass = DlgTrumpShortcutBar;
    // The container id its slots carry.
    static constexpr int32_t kSlotKind = 6;
    static constexpr int32_t kSlotCount = 6;
    static constexpr int32_t kRingMaximum = 1000;
    enum EXpState : int32_t { XP_NONE = 0, XP_CHARGING = 1, XP_READY_TIMED = 2, XP_ACTIVE = 3, XP_READY = 4 };

    DlgTrumpShortcutBar();
    ~DlgTrumpShortcutBar() override;
    int OnInitDialog() override;
    int LoadPosition() override;
    int SavePosition() override;
    int Render(CHUDRenderMessage* message) override;

    bool IsXpReady() const { return m_nXpState == XP_READY_TIMED || m_nXpState == XP_READY; }
    bool IsXpActive() const { return m_nXpState == XP_ACTIVE; }
    bool IsEquippedTrumpXpSpell(uint32_t spellId) const;
    void ActivateXp();
    // Whether the talisman of the unique item key is switched off by the
    // server (its slots red; the item slots show it as unusable).
    bool IsTrumpDisabled(const char* key) const;
    bool HasTalisman(const char* key) const { return IsTrumpDisabled(key); }
    // The game options' automatic XP switch.
    void SetXpSpellOption(int32_t flag);
    // The skill book rebuilt its slot objects: fill the slots again.
    void RebuildSlots();
    void RefreshSlots() { RebuildSlots(); }
    // The tooltips of the hovered slots again (after a cool-down).
    void RefreshHoverTips();
    void RefreshHoveredTips() { RefreshHoverTips(); }

    int32_t GetXpState() const { return m_nXpState; }
    int32_t GetXpSpellOption() const { return m_nXpSpellOption; }
    CHUDSlot* GetSlot(int32_t index) const;
    CHUDCircularBar* GetRing() const { return m_ui.m_CircleBarXp; }
    CHUDProgressBar* GetNimbusBar() const { return m_ui.m_pCbrNimbus; }
    CHUDButton* GetActivateButton() const { return m_ui.m_pBtnTrump; }
    bool IsExpanded() const;
    void SetExpanded(bool expanded);

private:
    struct Controls {
        CHUDWindow* m_pMini = nullptr;
        CHUDWindow* m_pSlots[kSlotCount] = {};
        CHUDCircularBar* m_CircleBarXp = nullptr;
        CHUDWindow* m_pPicSprPbrShowBox = nullptr;
        CHUDWindow* m_pPicSprPbrShowBox1 = nullptr;
        CHUDWindow* m_pPicSprBtnShowBox = nullptr;
        CHUDButton* m_pBtnTrump = nullptr;
        CHUDProgressBar* m_pCbrNimbus = nullptr;
        CHUDWindow* m_pPicSprTimerShowBox_30s = nullptr;
        CHUDButton* m_pBtnToggle = nullptr;
    };

    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);
    void FillSlots();
    void EmptySlot(int32_t index);
    void EnterState(int32_t state, uint32_t seconds, bool force = false);
    void ApplyReadyMarks();
    void MarkXpSlots(bool red);
    void MarkDisabledXpSlots();
    void SetGreyed(bool greyed);
    void ShowRingSprite(int32_t which);
    void SetRingStyle(int32_t style);
    void UpdateBuffBlock();
    void UpdateRing();
    void UpdateNimbus();
    void AutoTrigger(uint32_t spellId);
    void OnTrumpState(uint32_t position, uint8_t flag);
    void OnSlotUse(CHUDSlot* slot);
    void OnDragTest(CHUDSlot* slot, CHUDMessage* message);
    void OnDrop(CHUDSlot* slot, CHUDMessage* message);
    void Logout();
    float Now() const;
    CHUDSlot* Slot(int32_t index) const;
    std::string EquippedKey(int32_t position) const;

    Controls m_ui;
    int32_t m_nXpState = XP_NONE;
    float m_fStateStart = 0.0f;
    float m_fReadyTimeLeft = 0.0f;
    int32_t m_nRingValue = 0;
    int32_t m_nRingTipValue = -1; // the value the ring's tip shows, -1 before the first
    int32_t m_nBuffBlocked = 0;
    int32_t m_nXpSpellOption = 0;
    std::vector<std::string> m_DisabledTrumps;
    int32_t m_nCollapsedWidth = 0;
    int32_t m_nExpandedWidth = 0;
    HUD_POSITION m_PressPos;
    HUD_POSITION m_PressCursor;
};
