// The talisman synthesis window: the player's talismans four rows at a
// time on the left, and on the right one of three tabs (innate, spell and
// avatar synthesis), each with a main and a sub card the talismans are
// dragged onto. The window owns the list, its pages, the tab switch and the
// busy lock while a synthesis runs; the tabs call back into it through
// g_pDlgTrumpSynthesize.
#pragma once

#include <cstdint>
#include <vector>

#include "HUDDialog.h"

class CHUDButton;
class CHUDRadioButton;
class CHUDTrumpItem;
class CTrumpSynthPanel;
class IMessageReader;
class PanelTrumpInnateSynthesize;
class PanelTrumpSpellSynthesize;
class PnlTrumpAvatarSynthesize;

class DlgTrumpSynthesize;
inline DlgTrumpSynthesize* g_pDlgTrumpSynthesize = nullptr;

class DlgTrumpSynthesize : public CHUDDialog {
public:
    static constexpr int32_t kPageSize = 4;
    static constexpr uint32_t kPlayerStatus = 1007;
    enum ETab : int32_t { TAB_INNATE = 0, TAB_SPELL = 1, TAB_AVATAR = 2, TAB_COUNT = 3 };

    // One talisman of the list.
    struct Entry {
        int32_t nContainer = 0;
        int32_t nSlot = 0;
        int32_t nLevel = 0;
        int32_t nAttack = 0;
        int32_t nInUse = 0;
    };

    DlgTrumpSynthesize();
    ~DlgTrumpSynthesize() override;
    int OnCreate() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    void SetBusy(int flag);
    void MarkTrumpInUse(int32_t slot);
    void UnmarkTrumpInUse(int32_t slot);
    void RebuildTrumpList();
    void ForgetPendingUnequip();

    int32_t GetPage() const { return m_nPage; }
    int32_t GetTab() const { return m_nTab; }
    const std::vector<Entry>& GetList() const { return m_List; }
    CHUDTrumpItem* GetRow(int32_t i) const { return i >= 0 && i < kPageSize ? m_ui.m_pTpiTrump[i] : nullptr; }
    CTrumpSynthPanel* GetPanel(int32_t tab) const;
    PanelTrumpInnateSynthesize* GetInnatePanel() const { return m_pPanelInnate; }
    PanelTrumpSpellSynthesize* GetSpellPanel() const { return m_pPanelSpell; }
    PnlTrumpAvatarSynthesize* GetAvatarPanel() const { return m_pPnlAvatar; }
    CHUDButton* GetPageUp() const { return m_ui.m_pBtnPageUp; }
    CHUDButton* GetPageDown() const { return m_ui.m_pBtnPageDown; }
    CHUDRadioButton* GetRadio(int32_t tab) const;
    void PageUp();
    void PageDown();

private:
    struct Controls {
        CHUDRadioButton* m_pRadInnate = nullptr;
        CHUDRadioButton* m_pRadSpell = nullptr;
        CHUDRadioButton* m_pRadAvatar = nullptr;
        CHUDButton* m_pBtnHelp = nullptr;
        CHUDButton* m_pBtnClose = nullptr;
        CHUDButton* m_pBtnPageUp = nullptr;
        CHUDButton* m_pBtnPageDown = nullptr;
        CHUDTrumpItem* m_pTpiTrump[kPageSize] = {};
    };

    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);
    void BuildList();
    void RefreshRows();
    void PushTab();
    void SwitchTab();
    void ResetPanels();
    void ReloadPanels();
    void UpdatePaging();
    void ShowHelp();

    Controls m_ui;
    PanelTrumpInnateSynthesize* m_pPanelInnate = nullptr;
    PanelTrumpSpellSynthesize* m_pPanelSpell = nullptr;
    PnlTrumpAvatarSynthesize* m_pPnlAvatar = nullptr;
    int32_t m_nPage = 0;
    std::vector<Entry> m_List;
    int32_t m_nTab = TAB_INNATE;
};
