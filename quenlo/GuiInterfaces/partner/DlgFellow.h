// The partner window: a frame with the property tab (partner state and
// refining furnaces) and the inherence tab, with help and close. The partner
// list docks to its right edge and moves and shows with it. It also sums the
// talent bonuses of the player's partner for one effect node at a time,
// which the spell tooltips ask for. One instance, made with the world screen.
#pragma once

#include <cstdint>
#include <map>

#include "HUDDialog.h"

class CHUDButton;
class CHUDRadioButton;
class CHUDSlot;
class IMessageReader;
class PnlFellowInherence;
class PnlFellowRefiningCnt;

class DlgFellow;
inline DlgFellow* g_pDlgFellow = nullptr;

class DlgFellow : public CHUDDialog {
public:
    // The shortcut bar's function button of the window.
    static constexpr int32_t kShortcutKind = 8;

    DlgFellow();
    ~DlgFellow() override;
    int OnCreate() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;
    void SetPos(const HUD_POSITION& position) override;
    void OnLButtonDown(CHUDMouseMessage* message) override;
    // Escape hides the window.
    void OnKeyDown(CHUDKeyMessage* message) override;

    // add + base x (factor + 1) of the player's partner talents that name
    // the effect node, for the effect; the base when none does.
    float ApplyTalentBonus(int32_t node, int32_t effect, float base);
    // The furnace panel's item slot holding the item, or null.
    CHUDSlot* FindRefiningItemSlot(uint32_t itemId) const;

    // Each tab's panel shown exactly when its radio button is checked.
    void ApplyTabs();
    // The help topic of the first visible panel that names one.
    void ShowHelp();

    PnlFellowRefiningCnt* GetRefiningPanel() const { return m_ui.m_pPnlRefining; }
    PnlFellowInherence* GetInherencePanel() const { return m_ui.m_pPanelInnate; }
    CHUDRadioButton* GetPropertyRadio() const { return m_ui.m_pRadProperty; }
    CHUDRadioButton* GetInherenceRadio() const { return m_ui.m_pRadInherence; }

private:
    struct TalentBonus {
        float fAdd = 0.0f;
        float fFactor = 0.0f;
    };

    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void RebuildTalentBonus(int32_t node);
    void DockFriendList();

    struct {
        CHUDRadioButton* m_pRadProperty = nullptr;
        CHUDRadioButton* m_pRadInherence = nullptr;
        CHUDButton* m_pBtnHelp = nullptr;
        CHUDButton* m_pBtnClose = nullptr;
        PnlFellowRefiningCnt* m_pPnlRefining = nullptr;
        PnlFellowInherence* m_pPanelInnate = nullptr;
    } m_ui;
    // The effect node the table holds, -1 for none.
    int32_t m_nBonusNode = -1;
    std::map<int32_t, TalentBonus> m_TalentBonus;
};

// The talent bonus the spell tooltips show: the partner window's, or the
// base value while the window does not exist.
float ApplyPartnerTalentBonus(int32_t node, int32_t effect, float base);

// The module's load step of the partner windows: installs the service
// through which the client shell's hotkey reaches the partner window.
void BindFellowWindows();
void UnbindFellowWindows();
