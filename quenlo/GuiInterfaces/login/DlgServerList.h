// The server list: the first window of the login screen. It downloads the
// list of game servers and their level descriptions on worker threads,
// shows them in a sortable list, remembers the server chosen last and holds
// the chosen server for the rest of the login road.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class CHUDListView;
class CTimer;
class IMessageReader;

// One game server of the downloaded list.
struct ServerInfo {
    int32_t id = 0;
    std::u16string opentime;
    int32_t agent = 0;
    int32_t workload = 0; // 0 to 5; 5: not open
    int32_t isnew = 0;    // the state icon, 0 to 3
    int32_t Lv = 0;
    std::u16string name;
    std::u16string desc;
    std::u16string noopentip;
    std::string ip;
    std::string port;
};

// One level description: its level and its rich-text markup.
struct ServerLevelInfo {
    int32_t lv = 0;
    std::string dsc;
};

// Exit codes of the download threads.
enum : uint32_t {
    SERVERLIST_EXIT_SUCCESS = 0,
    SERVERLIST_EXIT_NO_ARGUMENT = 1,
    SERVERLIST_EXIT_TIME_OUT = 100,
    SERVERLIST_EXIT_PARSE_FAILED = 101,
};

// The state texts and colour styles of a server's workload (a value
// outside 0..5 counts as 0).
const char* GetServerWorkloadTextKey(int32_t workload);
int32_t GetServerWorkloadColorStyle(int32_t workload);

class DlgServerList : public CHUDDialog {
public:
    // Render returns at once while the dialog is hidden (DialogFactory.h).
    using DrawsNothingWhileHiddenClass = DlgServerList;

    static DlgServerList* GetInstance();

    explicit DlgServerList(CHUDContainer* parent = nullptr, int32_t id = -1, const HUD_RECT& rect = HUD_RECT());
    ~DlgServerList() override;

    void OnKeyDown(CHUDKeyMessage* message) override;
    int Render(CHUDRenderMessage* message) override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    // The selected row's server (the last server while the last-server flag
    // is set); 0 without a selected row or record.
    int32_t GetSelectedServer(ServerInfo& server);
    // Starts the refresh timer and both downloads that are idle.
    int32_t Refresh();
    void RequestServerList();
    void RequestServerLevel();
    // The level descriptions from "svrlevel.xml" beside the executable.
    void TestLocalServerLevel();

    // The "server.html" list: 1 with the records replaced, 0 with them kept.
    int32_t ParseServerList(const std::string& text);
    // The level table from "svrlevel.xml"; false with the table kept.
    bool ParseServerLevels(const std::string& text);
    // Takes the ended downloads' results (the per-frame collection).
    void CollectDownloads();
    // True while a download of that kind runs.
    bool IsListDownloadRunning() const { return m_hListThread != nullptr; }
    bool IsLevelDownloadRunning() const { return m_hLevelThread != nullptr; }
    // Waits for the running downloads to end (start-up and tests).
    void WaitForDownloads();

    void FillList();
    void ApplyLevelTips();
    void LoadAccountProfile();
    uint32_t OnAccountEvent(uint32_t eventId, IMessageReader* reader);

    const std::vector<ServerInfo>& GetServers() const { return m_Servers; }
    std::vector<ServerLevelInfo> GetServerLevels() const;
    std::string GetServerListText() const;
    int32_t GetLastServerId() const { return m_nLastServerId; }
    void SetLastServerId(int32_t id) { m_nLastServerId = id; }
    bool IsLastServerFlagSet() const { return m_bLastServerFlag; }
    void SetLastServerFlag(bool set) { m_bLastServerFlag = set; }
    CHUDListView* GetListView() const { return m_pListView; }
    CHUDButton* GetOKButton() const { return m_pBtnOK; }
    CHUDButton* GetLastServerButton() const { return m_pBtnLastSvr; }
    CTimer* GetRefreshTimer() const { return m_pRefreshTimer.get(); }

    // Shared with the download threads.
    struct SharedState;
    // The level download's thread parses into the state it holds.
    static bool ParseServerLevels(SharedState& shared, const std::string& text);

private:
    // "DlgServerList_BtnOK": a server that is not open gets its notice,
    // another one the confirmation that leads to the login window.
    void OnChooseServer();
    // "DlgServerList_BtnLastSvr": the same for the last server, which then
    // stands for the selected row.
    void OnChooseLastServer();
    // The server's not-open text in an OK box whose button refreshes the
    // list.
    void ShowNotOpenBox(const ServerInfo& server);
    void ConfirmServer();
    void AddServerRow(const ServerInfo& server);
    void SelectLastServer();
    const ServerInfo* FindServer(int32_t id) const;
    void OnRefreshTimer(CTimer* timer);
    // The base address of the web lists; false (with an empty base) when
    // neither the environment nor the region file names one.
    static bool GetBaseAddress(std::string& base);
    void StartLevelThread(const std::string& source, bool isFile);

    std::unique_ptr<SharedState> m_pShared;
    std::vector<ServerInfo> m_Servers;
    void* m_hListThread = nullptr;
    void* m_hLevelThread = nullptr;
    std::unique_ptr<CTimer> m_pRefreshTimer;
    int32_t m_nLastServerId = -1;
    bool m_bLastServerFlag = false;

    CHUDListView* m_pListView = nullptr;
    CHUDButton* m_pBtnOK = nullptr;
    CHUDButton* m_pBtnRefresh = nullptr;
    CHUDButton* m_pBtnLastSvr = nullptr;
    CHUDLabel* m_pLblSearching = nullptr;
};
