// The gang's scheduled activities, one row (an activity assistant item
// panel) per activity with its time span, and the server's date. The gang
// leader's dispatch button asks for the activities that may be released,
// whose answer opens the dispatch window.
#pragma once

#include <cstdint>
#include <vector>

#include "ActivityEntry.h"
#include "HUDDialog.h"
#include "PnlActivityAssistant.h"

class CHUDButton;
class CHUDLabel;
class CHUDListView;
class CHUDRichLabel;
class IMessageReader;

class DlgGang_Activity;
inline DlgGang_Activity* g_pDlgGangActivity = nullptr;

class DlgGang_Activity : public CHUDDialog {
public:
    static constexpr const char* kRowLayout = "DlgGuide_ActivityAssistant_Item.xml";

    DlgGang_Activity(CHUDContainer* parent = nullptr, int32_t id = -1, const HUD_RECT& rect = HUD_RECT());
    ~DlgGang_Activity() override;
    int OnInitDialog() override;
    // Showing sets the dispatch button only: no show sound, no event 103.
    void OnShow() override;
    void OnHide() override;

    // 559 with the own character id.
    void RequestActivityList();
    void Rebuild();

    CHUDButton* GetDispatchButton() const { return m_pBtnDispatch; }
    CHUDLabel* GetDateLabel() const { return m_pLblDate; }
    CHUDListView* GetList() const { return m_pLstvList; }
    const std::vector<PnlActivityAssistantItem*>& GetAllRows() const { return m_Rows.GetAllRows(); }
    const std::vector<PnlActivityAssistantItem*>& GetFreeRows() const { return m_Rows.GetFreeRows(); }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void EnableDispatch();

    CHUDButton* m_pBtnDispatch = nullptr;
    CHUDLabel* m_pLblDate = nullptr;
    CHUDRichLabel* m_pRblDesc = nullptr;
    CHUDListView* m_pLstvList = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    std::vector<ActivityEntry> m_States;
    ActivityItemRowPool m_Rows{kRowLayout};
};
