// The enemy gang choice of a guild battle declaration: the gangs come from
// the publisher's guild web service (an XML reply fetched on a worker
// thread), the player picks a row and the gang's name and id go to the
// guild battle window. Every query starts a worker of its own; the last
// reply parsed wins, and the list takes it while the dialog is shown. The
// dialog's destruction cancels every worker still running and waits for it.
// One instance, made with the world screen.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HUDDialog.h"
#include "kyvwin.h"

class CHUDButton;
class CHUDListView;
class IMessageReader;

// One gang of the reply.
struct GuildChoiceRecord {
    int32_t nGuildId = 0;
    int32_t nLevel = 0;
    // The 1-based position among the accepted rows of the reply.
    int32_t nRank = 0;
    std::string strName; // UTF-8
};

// The reply's rows: a "row" under "query" with an integer "guild_id"
// counts; other rows are skipped. A document that does not parse gives
// nothing.
std::vector<GuildChoiceRecord> ParseGuildChoiceReply(const std::string& body);

class DlgGangBattleChoose;
inline DlgGangBattleChoose* g_pDlgGangBattleChoose = nullptr;

class DlgGangBattleChoose : public CHUDDialog {
public:
    // Render returns at once while the dialog is hidden (DialogFactory.h).
    using DrawsNothingWhileHiddenClass = DlgGangBattleChoose;

    DlgGangBattleChoose();
    ~DlgGangBattleChoose() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    void OnUpdate() override;
    int Render(CHUDRenderMessage* message) override;

    // Starts a guild list query for the page c; false when no worker could
    // be started.
    bool ThreadFun_GetGuildInfo(int32_t c);
    // The selected row goes to the guild battle window; the dialog hides.
    void TakeSelection();
    // Under the lock: the results, when a reply has come, go into the list.
    void FillFromResults();

    const std::string& GetQueryUrl() const { return m_strUrl; }
    size_t GetWorkerCount() const { return m_Workers.size(); }
    CHUDListView* GetList() const { return m_pLst; }
    CHUDButton* GetChooseButton() const { return m_pBtn; }

private:
    struct Shared;
    struct Worker;
    static DWORD RunWorker(void* worker);
    // Closes the handles of the workers that have ended.
    void ReapWorkers();
    uint32_t OnGuildList(uint32_t eventId, IMessageReader* reader);

    CHUDButton* m_pBtnClose = nullptr;
    CHUDButton* m_pBtn = nullptr;
    CHUDListView* m_pLst = nullptr;
    std::string m_strUrl;
    std::unique_ptr<Shared> m_pShared;
    std::vector<std::unique_ptr<Worker>> m_Workers;
};
