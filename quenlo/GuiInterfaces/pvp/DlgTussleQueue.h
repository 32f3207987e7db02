// The arena queue: while the player waits for a match, a countdown with a
// hide button (he stays queued) and a leave button (after a confirmation),
// and the notice that an earlier match is still unfinished. One instance,
// made with the world screen; the mini map's arena menu shows it through
// g_pDlgTussleQueue.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDTimerLabel;
class IMessageReader;
class TKyvMessageBox;

class DlgTussleQueue;
inline DlgTussleQueue* g_pDlgTussleQueue = nullptr;

class DlgTussleQueue : public CHUDDialog {
public:
    // The invitation type of the arena's match.
    static constexpr uint32_t kArenaInvitation = 91;

    DlgTussleQueue();
    ~DlgTussleQueue() override;
    int OnInitDialog() override;

    CHUDTimerLabel* GetTimerLabel() const { return m_pLblTimer; }
    CHUDButton* GetHideButton() const { return m_pBtnHide; }
    CHUDButton* GetQuitButton() const { return m_pBtnQuit; }
    TKyvMessageBox* GetConfirmBox() const { return m_pConfirmBox; }
    TKyvMessageBox* GetNoticeBox() const { return m_pNoticeBox; }

private:
    void OnQuit();
    void ShowUnfinishedNotice();
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDWindow* m_pFrm1 = nullptr;
    CHUDWindow* m_pFrm = nullptr;
    CHUDButton* m_pBtnHide = nullptr;
    CHUDButton* m_pBtnQuit = nullptr;
    CHUDTimerLabel* m_pLblTimer = nullptr;
    TKyvMessageBox* m_pConfirmBox = nullptr;
    TKyvMessageBox* m_pNoticeBox = nullptr;
};
