// The event-reward page of the guide book: asks the server's script for the
// rewards the character may collect, shows its list of links, then one award
// (name, title, money and up to two groups of items to choose from), asks
// for a token when the server wants one and confirms the choice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ActivityDAO.h"
#include "DataRecords.h"
#include "HUDPanel.h"

class CHUDButton;
class CHUDMessage;
class CHUDRichLabel;
class IMessageReader;

// The award of INLMSG_AWARD_INFO as the page shows it (AwardInfoImage).
struct ActivityAwardChoice {
    uint32_t nItemId = 0; // 0: an empty choice
    int32_t nCount = 0;
    uint8_t bBound = 0;
};
struct ActivityAward {
    static constexpr size_t kBytes = sizeof(AwardInfoImage);

    uint32_t nTitleId = 0;
    int32_t nMoney = 0;
    int32_t nMoneyType = 0;
    int32_t nChooseCount[2] = {};
    ActivityAwardChoice choices[2][6];
    std::string strName; // read within its 256 bytes

    // From the record's bytes; a short record reads as zeros beyond its end.
    static ActivityAward Decode(const uint8_t* bytes, size_t size);
    bool IsGroupEmpty(int32_t group) const { return choices[group][0].nItemId == 0; }
};

class PnlActivityReward;
inline PnlActivityReward* g_pPnlActivityReward = nullptr;

class PnlActivityReward : public CHUDPanel {
public:
    explicit PnlActivityReward(CHUDContainer* parent);
    ~PnlActivityReward() override;
    // Showing resets the page and asks for the list; hiding gives up the
    // shown award. The page raises no panel events of its own.
    void OnPanelShow() override;
    void OnPanelHide() override;
    int OnInitPanel() override;

    // The script's list of rewards (a rich text of links).
    void ShowAwardList(const char* text);
    // The item of choice n (0 to 11) as the rich label's icon shows it; null
    // for an empty choice or without its item template.
    const ItemTemplate* GetChoiceItem(int32_t choice);
    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

    CHUDRichLabel* GetRichLabel() const { return m_pRblList; }
    CHUDButton* GetConfirmButton() const { return m_pBtnConfirm; }
    CHUDButton* GetReturnButton() const { return m_pBtnReturnList; }
    int32_t GetAwardId() const { return m_nAwardId; }
    bool IsListMode() const { return m_bListMode; }
    const std::vector<int32_t>& GetChosen(int32_t group) const { return m_Chosen[group & 1]; }
    // A click on icon n of the shown award.
    void ChooseIcon(int32_t n);
    void Confirm();
    void ReturnToList();
    void OnLinkClick(const std::string& text);

private:
    void Reset();
    void SendScriptQuery();
    void SendTokenResponse(int32_t flag, const char* text);
    void ShowAward(int32_t awardId, const ActivityAward& award);
    void MarkIcon(int32_t id, bool chosen);
    void AskToken(int32_t awardId);

    CHUDRichLabel* m_pRblList = nullptr;
    CHUDButton* m_pBtnConfirm = nullptr;
    CHUDButton* m_pBtnReturnList = nullptr;
    int32_t m_nAwardId = 0;
    ActivityAward m_Award;
    std::vector<int32_t> m_Chosen[2];
    bool m_bListMode = false;
    ItemTemplate m_ItemCopies[12] = {};
};
