// The gang leader's activity dispatch: a start time and an activity
// template chosen from the server's lists, the template's cost, levels and
// counts, and the release request; it then closes and brings the activity
// list back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDDialog.h"

class CHUDButton;
class CHUDComboBox;
class CHUDLabel;
class CHUDListItem;
class IMessageReader;

class DlgGang_Dispatch;
inline DlgGang_Dispatch* g_pDlgGangDispatch = nullptr;

class DlgGang_Dispatch : public CHUDDialog {
public:
    // Render returns at once while the dialog is hidden (DialogFactory.h).
    using DrawsNothingWhileHiddenClass = DlgGang_Dispatch;

    // A template offered: its id and name (at most 63 characters).
    struct Offer {
        uint32_t nId = 0;
        std::string strName;
    };

    DlgGang_Dispatch(CHUDContainer* parent = nullptr, int32_t id = -1, const HUD_RECT& rect = HUD_RECT());
    ~DlgGang_Dispatch() override;
    int OnInitDialog() override;
    void OnHide() override;
    int Render(CHUDRenderMessage* message) override;

    // 564 with the own character id, which the release request carries.
    void RequestReleaseList();
    void FillTimes();
    void FillTemplates();
    void OnTimeChosen();
    void OnTemplateChosen();
    void Confirm();
    // The server clock in seconds: the last heartbeat's time plus the whole
    // seconds since.
    uint32_t GetServerClock() const { return m_nServerTime; }

    CHUDComboBox* GetTimeCombo() const { return m_pCbxTime; }
    CHUDComboBox* GetNameCombo() const { return m_pCbxName; }
    CHUDLabel* GetExpendLabel() const { return m_pLblExpend; }
    CHUDLabel* GetLevelLabel() const { return m_pLblLevel; }
    CHUDLabel* GetCountLabel() const { return m_pLblCount; }
    CHUDButton* GetCheckButton() const { return m_pBtnCheck; }
    const std::vector<Offer>& GetOffers() const { return m_Offers; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void ClearLabels();

    CHUDComboBox* m_pCbxTime = nullptr;
    CHUDComboBox* m_pCbxName = nullptr;
    CHUDLabel* m_pLblExpend = nullptr;
    CHUDLabel* m_pLblLevel = nullptr;
    CHUDLabel* m_pLblCount = nullptr;
    CHUDLabel* m_pLbl3 = nullptr;
    CHUDButton* m_pBtnCheck = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    uint32_t m_nCharId = 0;
    uint32_t m_nServerTime = 0;
    uint32_t m_nSeconds = 0;
    float m_fClockBase = 0.0f;
    std::vector<Offer> m_Offers;
};
