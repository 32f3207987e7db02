// The gangs of the server, a page at a time, from the publisher's gang web
// service: a player finds a gang, applies to join it, or acts on its leader
// from the list's menu. The query runs on a worker of its own and the
// window takes its reply in its per-frame step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDDialog.h"
#include "HttpRequest.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDLabel;
class CHUDListView;
class CHUDMenu;
class CHUDWindow;
class IMessageReader;

// One gang of a reply; the texts as received (UTF-8).
struct GangInquireRow {
    int32_t guildId = 0;
    std::string name;
    std::string leaderName;
    int32_t level = 0;
    int32_t memberCount = 0;
    std::string demesneName;
};

struct GangInquireReply {
    int32_t amount = 0;
    int32_t count = 0;
    int32_t page = 0;
    int32_t limit = 0;
    std::vector<GangInquireRow> rows;
};

class DlgGangInquire;
inline DlgGangInquire* g_pDlgGangInquire = nullptr;

class DlgGangInquire : public CHUDDialog {
public:
    using DrawsNothingWhileHiddenClass = DlgGangInquire;
    static constexpr uint64_t kGuiControlFlag = 256;
    static constexpr int32_t kSortColumns = 3;
    static constexpr int32_t kOrderFlags = 5;

    DlgGangInquire(CHUDContainer* parent = nullptr, int32_t id = -1, const HUD_RECT& rect = HUD_RECT());
    ~DlgGangInquire() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;
    int Render(CHUDRenderMessage* message) override;

    void StartQuery();
    // Takes a finished worker's reply into the list (nothing while it runs).
    void Poll();
    void StepPage(int32_t step);
    void OnFilter();
    void OnHeaderClick(uint32_t headerId);
    void OnRowChosen();
    void RunMenuCommand(int32_t id);
    void Join();
    // The reply document into 'reply'; a document that does not parse
    // leaves it as it was. Rows without an integer "guild_id" are left out.
    static void ParseReply(const std::string& body, GangInquireReply& reply);

    CHUDListView* GetList() const { return m_pLstv; }
    CHUDButton* GetPrevButton() const { return m_pBtnPrev; }
    CHUDButton* GetNextButton() const { return m_pBtnNext; }
    CHUDButton* GetJoinButton() const { return m_pBtnJoinGuild; }
    CHUDButton* GetEnterButton() const { return m_pBtnEnter; }
    CHUDCheckBox* GetFilterBox() const { return m_pChkFiltrate; }
    CHUDLabel* GetPageLabel() const { return m_pPageLabel; }
    CHUDMenu* GetMenu() const { return m_pMenu; }
    bool IsQuerying() const { return m_Worker.IsRunning(); }
    const std::string& GetQueryAddress() const { return m_strAddress; }
    int32_t GetPage() const { return m_nPage; }
    uint32_t GetSelectedGang() const { return m_nSelectedGang; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void FillRows();
    bool HasNoGang() const;

    CHUDButton* m_pBtnEnter = nullptr;
    CHUDButton* m_pBtnPrev = nullptr;
    CHUDButton* m_pBtnNext = nullptr;
    CHUDLabel* m_pPageLabel = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDWindow* m_pPicChkFiltrateBG = nullptr;
    CHUDCheckBox* m_pChkFiltrate = nullptr;
    CHUDListView* m_pLstv = nullptr;
    CHUDMenu* m_pMenu = nullptr;
    CHUDButton* m_pBtnJoinGuild = nullptr;

    int32_t m_nSortColumn = 2;
    int32_t m_nPage = 0;
    int32_t m_Orders[kOrderFlags] = {1, 1, 1, 1, 1};
    uint32_t m_nSelectedGang = 0;
    std::string m_strJoinTarget;
    std::string m_strAddress;
    GangInquireReply m_Reply;
    CWebQueryThread m_Worker;
};
