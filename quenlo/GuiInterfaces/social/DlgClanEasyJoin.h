// The clan dialogs: the quick-join list of the clans a player may join
// without an invitation (fetched page by page from the publisher's clan web
// service), and the posts dialog in which a clan's leader hands out the
// leader's and the four officers' posts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDDialog.h"
#include "HttpRequest.h"
#include "GuildRecords.h"

class CHUDButton;
class CHUDComboBox;
class CHUDLabel;
class CHUDListItem;
class CHUDListView;
class IMessageReader;

// One clan of the web service's reply.
struct FreeClanRecord {
    int32_t clanId = 0;
    int32_t memberCount = 0;
    int32_t level = 0;
    std::string gangName;
    std::string clanName;
    std::string leaderName;
};

// What a reply holds: the page, the page count and the rows.
struct FreeClanReply {
    int32_t page = 0;
    int32_t pageCount = 0;
    std::string order;
    std::vector<FreeClanRecord> rows;
};

class DlgClanEasyJoin;
inline DlgClanEasyJoin* g_pDlgClanEasyJoin = nullptr;

class DlgClanEasyJoin : public CHUDDialog {
public:
    using DrawsNothingWhileHiddenClass = DlgClanEasyJoin;
    // The GUI control flag of the dialog.
    static constexpr uint64_t kGuiControlFlag = 0x200000;

    DlgClanEasyJoin();
    ~DlgClanEasyJoin() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    int Render(CHUDRenderMessage* message) override;

    // Empties the list and asks for the current page (unless a query runs).
    void StartQuery();
    void NextPage();
    void PreviousPage();
    void Join();
    // The reply document into 'reply'; a document that does not parse
    // leaves it as it was. Rows without an integer "clan_id" are left out.
    static void ParseReply(const std::string& body, FreeClanReply& reply);
    // Takes a finished query's rows into the list.
    void FillRows();

    CHUDListView* GetList() const { return m_pLstv; }
    CHUDButton* GetPreviousButton() const { return m_pBtnPrev; }
    CHUDButton* GetNextButton() const { return m_pBtnNext; }
    CHUDButton* GetJoinButton() const { return m_pBtnJoin; }
    CHUDLabel* GetPageLabel() const { return m_pLbl; }
    int32_t GetPage() const { return m_nPage; }
    bool IsQuerying() const { return m_bQuerying; }
    const std::string& GetQueryAddress() const { return m_strAddress; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void AddClanRow(int32_t rowId, const FreeClanRecord& record);

    CHUDListView* m_pLstv = nullptr;
    CHUDButton* m_pBtnPrev = nullptr;
    CHUDButton* m_pBtnNext = nullptr;
    CHUDButton* m_pBtnJoin = nullptr;
    CHUDButton* m_pBtnClose2 = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDLabel* m_pLbl = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    int32_t m_nPage = 0;
    bool m_bQuerying = false;
    bool m_bReady = false;
    std::string m_strAddress;
    FreeClanReply m_Reply;
    CWebQueryThread m_Worker;
};

class DlgClan_Possie;
inline DlgClan_Possie* g_pDlgClanPossie = nullptr;

class DlgClan_Possie : public CHUDDialog {
public:
    static constexpr int32_t kPosts = 5;
    static constexpr uint32_t kLockSeconds = 86400;

    DlgClan_Possie();
    ~DlgClan_Possie() override;
    int OnInitDialog() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    void SetClanData(const ClanDataEntry& clan);
    void SetServerTime(uint32_t seconds);
    void Refresh(int32_t enable);
    void EnableCombos(int32_t enable);
    // A combo's selection changed from 'previous' to 'chosen'.
    void OnPostChosen(int32_t index, CHUDListItem* chosen, CHUDListItem* previous);

    CHUDComboBox* GetCombo(int32_t index) const { return index >= 0 && index < kPosts ? m_pCombos[index] : nullptr; }
    bool IsLeaderComboUnlocked() const { return m_bLeaderUnlocked; }

private:
    CHUDComboBox* m_pCombos[kPosts] = {};
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDButton* m_pBtnClose2 = nullptr;
    uint32_t m_ServerTime = 0;
    bool m_bLeaderUnlocked = true;
    bool m_bRestoring = false;
    ClanDataEntry m_Clan{};
};
