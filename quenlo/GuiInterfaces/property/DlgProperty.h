// The character property window: eight tabs (equipment, values, reputation,
// talisman, honour, assistant, tussle, noble) under a caption naming the
// character, with the two VIP title pictures. It is also the face of the
// automatic battle and recovery assistant: its per-frame update drives the
// assistant shown or not, and other windows reach the assistant only
// through it. One instance, made with the world screen.
#pragma once

#include <cstdint>

#include "HUDDialog.h"
#include "ItemDAO.h"

class CHUDButton;
class CHUDPanel;
class CHUDPicture;
class CHUDRadioButton;
class CSlotObject;
class IMessageReader;
class PanelProperty;
class PanelPropertyAssistant;
class PanelPropertyEquipment;

class DlgProperty;
inline DlgProperty* g_pDlgProperty = nullptr;

class DlgProperty : public CHUDDialog {
public:
    // The tabs, by the numbers ShowTab and GetTabPanel take.
    enum ETab : int32_t {
        TAB_EQUIPMENT = 0,
        TAB_PROPERTY = 1,
        TAB_REPUTATION = 2,
        TAB_TRUMP = 3,
        TAB_HONOR = 4,
        TAB_ASSISTANT = 5,
        TAB_TUSSLE = 6,
        TAB_NOBLE = 7,
        TAB_COUNT = 8
    };

    DlgProperty();
    ~DlgProperty() override;
    void OnUpdate() override;
    int OnCreate() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    // The assistant, as other windows reach it.
    void SetAutoFight(bool on);
    bool IsAutoFighting() const;
    void CastDuringAutoFight(int32_t spell);
    // Whether using an item of the template stops automatic battle.
    static bool IsItemInterruptingAutoFight(uint32_t itemTemplateId);
    // Whether the recovery assistant uses items of the template.
    bool UsesAutoFightItem(uint32_t itemTemplateId) const;
    // Slot indexes 2, 3 and 4 are the assistant's skill slots 0 to 2.
    void SetAssistSpellSlot(CSlotObject* object, int32_t slotIndex);
    void SetRecoverItem(const ITEM_INSTANCE* item, int32_t row);
    void LoadAssistSettings();
    void SaveAssistSettings();

    // Shows the dialog on the tab; any other number only shows it.
    void ShowTab(int32_t tab);
    bool IsTabVisible(int32_t tab) const;
    CHUDPanel* GetTabPanel(int32_t tab) const;
    // The help topic of the first visible tab that names one.
    void ShowHelp();
    // Every tab shown exactly when its radio button is checked.
    void ApplyTabs();

    PanelPropertyAssistant* GetAssistant() const { return m_pAssistant; }
    CHUDPicture* GetPellixVipPicture() const { return m_pPellixVipPic; }
    CHUDPicture* GetGameVipPicture() const { return m_pGameVipPic; }
    CHUDRadioButton* GetTabRadio(int32_t tab) const;

    // Set while the window was opened together with the bag: hiding the bag
    // then hides it too.
    bool m_bCompanion = false;

private:
    void RefreshCaption();
    void RefreshVipPictures();
    void ResetTabs();
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDRadioButton* m_pRadios[TAB_COUNT] = {};
    CHUDPicture* m_pPellixVipPic = nullptr;
    CHUDPicture* m_pGameVipPic = nullptr;
    CHUDWindow* m_pVipPosFlag = nullptr;
    CHUDPanel* m_pTabs[TAB_COUNT] = {};
    PanelPropertyAssistant* m_pAssistant = nullptr;
};
