// The instance queue: the player signs up for an instance, the server puts a
// team together, and the window follows the queue through its cooling,
// waiting, re-queue, prepare and ready states with a countdown where one
// runs, one operate button whose meaning follows the state, and up to six
// queued players. It also builds the daily assistant's menu of the
// instances open for sign-up now, and can be put away to the mini map's
// queue indicator. One instance, made with the world screen; the mini map,
// the team intention menu and the quest tracker reach it through
// g_pDlgInstanceQueue.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "HUDDialog.h"
#include "TeamManage.h"

class CHUDButton;
class CHUDLabel;
class CHUDMenu;
class CHUDPicture;
class CHUDTimerLabel;
class CTimer;
class IMessageReader;
class TKyvMessageBox;
struct InstanceHelpTemplate;

class DlgInstanceQueue;
inline DlgInstanceQueue* g_pDlgInstanceQueue = nullptr;

class DlgInstanceQueue : public CHUDDialog {
public:
    enum EState : int32_t { kNone = 0, kCooling = 1, kWaiting = 2, kRequeueWait = 3, kPrepare = 4, kReady = 5 };
    enum EOperation : uint32_t {
        kOpSignUp = 0,
        kOpRequeue = 1,
        kOpPrepare = 4,
        kOpEnter = 5,
        kOpQuit = 6,
        kOpSignUpOther = 7,
    };
    static constexpr int32_t kRows = 6;
    static constexpr uint32_t kPrepareSeconds = 30;
    static constexpr uint32_t kDefaultCountdown = 30;

    DlgInstanceQueue();
    ~DlgInstanceQueue() override;
    int OnInitDialog() override;
    void OnShow() override;

    // Signs up for the instance of that help id (asks first unless the
    // sign-up repeats itself); nothing for 0 and on the maps 800 and 801.
    void RequestSignUp(uint32_t helpId);
    // {6, 742, u32 length + 1, "<category>_<name>"}.
    static void SendUIClickStat(const char* category, const char* name);
    // Pops up the menu of the instances open for sign-up now.
    void ShowInstanceMenu();
    // The count the mini map shows beside its indicator: 0 while cooling or
    // waiting to re-queue, else the queue members not counted out.
    int32_t GetIndicatorCount() const;
    // Whether the instance's opening hours hold the local time.
    static bool IsInstanceOpen(const InstanceHelpTemplate& help, const std::tm& now);

    int32_t GetState() const { return m_nState; }
    bool IsQueued() const { return m_bQueued; }
    uint32_t GetHelpId() const { return m_Queue ? m_Queue->nHelpId : 0; }
    uint32_t GetCountdown() const { return m_nCountdown; }
    CHUDLabel* GetTitleLabel() const { return m_pLblTitle; }
    CHUDTimerLabel* GetStatusLabel() const { return m_pLblInfo; }
    CHUDButton* GetOperateButton() const { return m_pBtnOperate; }
    CHUDButton* GetMinimizeButton() const { return m_pBtnMin; }
    CHUDButton* GetCloseButton() const { return m_pBtnClose; }
    CHUDButton* GetChatButton(int32_t row) const { return row >= 0 && row < kRows ? m_Rows[row].pBtnChat : nullptr; }
    CHUDLabel* GetNameLabel(int32_t row) const { return row >= 0 && row < kRows ? m_Rows[row].pLblName : nullptr; }
    CHUDPicture* GetReadyPicture(int32_t row) const { return row >= 0 && row < kRows ? m_Rows[row].pPicReady : nullptr; }
    CHUDMenu* GetInstanceMenu() const { return m_pInstanceMenu; }
    CHUDMenu* GetMemberMenu() const { return m_pMemberMenu; }

private:
    struct QueueInfo {
        uint32_t nHelpId = 0;
        const InstanceHelpTemplate* pTemplate = nullptr;
        std::u16string strName;
    };
    struct RowUI {
        CHUDWindow* pPicJob = nullptr;
        CHUDLabel* pLblName = nullptr;
        CHUDLabel* pLblAttack = nullptr;
        CHUDLabel* pLblLevel = nullptr;
        CHUDButton* pBtnChat = nullptr;
        CHUDPicture* pPicReady = nullptr;
        INSTANCE_QUEUE_MEMBER member;
    };

    static std::optional<QueueInfo> MakeQueueInfo(uint32_t helpId);
    void SignUpNow();
    void SendOperation(uint32_t operation, uint32_t helpId);
    void ForgetQueue();
    void ClearDisplay();
    void ClearRows();
    void FullReset();
    void QuitLocally();
    void Refresh(bool full);
    void ShowState(int32_t state);
    void StartCountdown(const char* formatKey, uint32_t seconds);
    void StopCountdown();
    bool IsCountdownRunning() const;
    void OnCountdownTimer(CTimer* timer);
    void FillRow(int32_t row, const INSTANCE_QUEUE_MEMBER& member);
    void OnRowRightClick(int32_t row);
    void OnOperate();
    void OnClose();
    void OnRequeueConfirmed();
    void OnQuitConfirmed();
    void OnMinimize();
    void OnInstanceMenuChoice(uint32_t itemId);
    void ShowPrompt(const std::u16string& text);
    TKyvMessageBox* AskBox(TKyvMessageBox*& slot, const std::u16string& text, void (DlgInstanceQueue::*onOK)());
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDLabel* m_pLblTitle = nullptr;
    CHUDTimerLabel* m_pLblInfo = nullptr;
    CHUDButton* m_pBtnOperate = nullptr;
    CHUDButton* m_pBtnMin = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    RowUI m_Rows[kRows];
    CHUDMenu* m_pInstanceMenu = nullptr;
    CHUDMenu* m_pMemberMenu = nullptr;

    std::optional<QueueInfo> m_Queue;
    bool m_bQueued = false;
    int32_t m_nState = kNone;
    bool m_bAutoSignUp = false;
    uint32_t m_nCountdown = kDefaultCountdown;
    uint32_t m_nCoolingId = 0;
    std::unique_ptr<CTimer> m_pCountdownTimer;
    TKyvMessageBox* m_pSignUpBox = nullptr;
    TKyvMessageBox* m_pQuitBox = nullptr;
    TKyvMessageBox* m_pRequeueBox = nullptr;
};
