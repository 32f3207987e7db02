// The item alteration window: six tabs (drilling, inlay, upgrade, stone
// removal, stone making, star-level inheritance), each a panel with its own
// layout and logic. The dialog switches between them, opens and closes on the
// server's show events, reports the open tab with the GUI-control notice and
// marks the player busy (status 1010) while it is shown. The bag reads the
// current tab to route a used item. One instance, made with the world screen.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDPanel;
class CHUDRadioButton;
class IMessageReader;
class PanelItemAlterationDrill;
class PanelItemAlterationInlay;
class PanelItemAlterationStoneMerge;
class PanelItemAlterationTakeOff;
class PanelItemAlterationUpgrade;
class PnlStarLevelInherit;

class DlgItemAlteration;
inline DlgItemAlteration* g_pDlgItemAlteration = nullptr;

// The tabs, in the order every loop over them runs.
enum : int32_t {
    ITEMALTERATION_PANEL_NONE = 0,
    ITEMALTERATION_PANEL_DRILL = 1,
    ITEMALTERATION_PANEL_INLAY = 2,
    ITEMALTERATION_PANEL_UPGRADE = 3,
    ITEMALTERATION_PANEL_TAKEOFF = 4,
    ITEMALTERATION_PANEL_STONEMERGE = 5,
    ITEMALTERATION_PANEL_STARLEVEL = 6,
};

// Drop kinds of the tabs' slots (the slot's first owner-data word; the
// second is the index).
enum : int32_t {
    ITEMALTERATION_DROP_DRILL_ITEM = 28,
    ITEMALTERATION_DROP_INLAY_ITEM = 29,
    ITEMALTERATION_DROP_INLAY_GEM = 30,
    ITEMALTERATION_DROP_UPGRADE_ITEM = 31,
    ITEMALTERATION_DROP_UPGRADE_TOOL = 32,
    ITEMALTERATION_DROP_UPGRADE_ENSURE = 33,
    ITEMALTERATION_DROP_TAKEOFF_EQUIPMENT = 43,
    ITEMALTERATION_DROP_TAKEOFF_TOOL = 44,
    ITEMALTERATION_DROP_STONEMERGE_MATERIAL = 45,
    ITEMALTERATION_DROP_STONEMERGE_LUCK = 46,
    ITEMALTERATION_DROP_STARLEVEL = 49,
};

// The player status held while the window is shown.
constexpr uint32_t kItemAlterationStatus = 1010;

class DlgItemAlteration : public CHUDDialog {
public:
    static constexpr int32_t kPanelCount = 6;

    DlgItemAlteration();
    ~DlgItemAlteration() override;
    int OnCreate() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    // Hides every other visible tab (with its closed notice), shows the
    // requested one (0: none) and, when notify is set and it was hidden,
    // sends its opened notice.
    void SelectPanel(int32_t index, bool notify);
    int32_t GetCurrentPanel() const { return m_nCurrentPanel; }
    // The help page of the visible tab.
    void ShowHelp();

    PanelItemAlterationDrill* GetPanelDrill() const { return m_pPanelDrill; }
    PanelItemAlterationInlay* GetPanelInlay() const { return m_pPanelInlay; }
    PanelItemAlterationUpgrade* GetPanelUpgrade() const { return m_pPanelUpgrade; }
    PanelItemAlterationTakeOff* GetPanelTakeOff() const { return m_pPanelTakeOff; }
    PanelItemAlterationStoneMerge* GetPanelStoneMerge() const { return m_pPanelStoneMerge; }
    PnlStarLevelInherit* GetPanelStarLevelInherit() const { return m_pPnlStartLevelInherit; }
    CHUDRadioButton* GetRadio(int32_t index) const;
    CHUDButton* GetCloseButton() const { return m_pBtnClose; }
    CHUDButton* GetHelpButton() const { return m_pBtnHelp; }

private:
    CHUDPanel* PanelAt(int32_t index) const;
    // The upgrade tab is chanting: Escape and a map change cancel the chant.
    bool UpgradeChanting() const;
    void ShowOnPanel(int32_t index, bool show);
    uint32_t OnLogin(uint32_t eventId, IMessageReader* reader);
    uint32_t OnLogout(uint32_t eventId, IMessageReader* reader);
    uint32_t OnGotoMap(uint32_t eventId, IMessageReader* reader);
    uint32_t OnStoneMergeClose(uint32_t eventId, IMessageReader* reader);
    uint32_t OnPanelShowEvent(uint32_t eventId, IMessageReader* reader);
    uint32_t OnTakeOffShow(uint32_t eventId, IMessageReader* reader);
    uint32_t OnStoneMergeShow(uint32_t eventId, IMessageReader* reader);
    uint32_t OnShowGui(uint32_t eventId, IMessageReader* reader);

    PanelItemAlterationDrill* m_pPanelDrill = nullptr;
    PanelItemAlterationInlay* m_pPanelInlay = nullptr;
    PanelItemAlterationUpgrade* m_pPanelUpgrade = nullptr;
    PanelItemAlterationTakeOff* m_pPanelTakeOff = nullptr;
    PanelItemAlterationStoneMerge* m_pPanelStoneMerge = nullptr;
    PnlStarLevelInherit* m_pPnlStartLevelInherit = nullptr;
    CHUDRadioButton* m_pRadDrill = nullptr;
    CHUDRadioButton* m_pRadInlay = nullptr;
    CHUDRadioButton* m_pRadUpgrade = nullptr;
    CHUDRadioButton* m_pRadTakeOff = nullptr;
    CHUDRadioButton* m_pRadStoneMerge = nullptr;
    CHUDRadioButton* m_pRadStarLevelInherit = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    bool m_bLoaded = false;
    int32_t m_nCurrentPanel = ITEMALTERATION_PANEL_NONE;
};

// --- What the tabs share --------------------------------------------------
class CHUDSlot;
class CSlotObject;

// A slot that takes bag items carries its drop kind in the window data and
// its index in the tag; the bag's drop handling reads them.
void SetAlterationDrop(CHUDSlot* slot, int32_t dropKind, int32_t index);
// The bag's slot locks while a tab holds an item (bag index; -1 none).
void LockAlterationBagSlot(int32_t index);
void UnlockAlterationBagSlot(int32_t index);
// Every bag slot of a template (0 or -1: none).
void LockAlterationTemplate(int32_t templateId);
void UnlockAlterationTemplate(int32_t templateId);
// A refusal text of the string table in the system prompt window.
void ShowAlterationPrompt(const char* key);
// A screen effect at the centre of the screen, height 150, depth 70.
void PlayAlterationFX(const char* name);
// {6, 446}: stops the upgrade chant.
void SendUpgradeCancel();
