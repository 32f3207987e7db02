// One row of the guild battle list: the opposing guild, the battle mode, the
// player's side, the battle time, the time left to answer a challenge and
// the battle's state; a challenged guild's leader or deputy accepts or
// refuses the challenge here.
#pragma once

#include <cstdint>
#include <string>

#include "HUDPanel.h"

class CHUDButton;
class CHUDLabel;
class CHUDTimerLabel;
class TKyvMessageBox;
struct GuildBattleInfoEntry;

class PnlGangBattleItem : public CHUDPanel {
public:
    // Battle states.
    enum : int32_t {
        kStateWaiting = 0,
        kStateRefused = 1,
        kStateAccepted = 2,
        kStateSystemAccepted = 3,
        kStateSystemError = 4,
        kStatePreparing = 5,
        kStateFighting = 6,
        kStatePaused = 7,
        kStateFinished = 8,
    };
    // Battle actions of the request.
    static constexpr uint32_t kActionAccept = 1;
    static constexpr uint32_t kActionRefuse = 2;
    // A challenge is open for a day.
    static constexpr uint32_t kAnswerSeconds = 86400;
    static constexpr int32_t kSplitOwnChallenge = 2125;
    static constexpr int32_t kSplitOtherChallenge = 2124;

    // The copied battle entry.
    struct Battle {
        int32_t nRequester = 0;
        int32_t nTarget = 0;
        uint32_t nRequestTime = 0;
        int32_t nBattleTime = 0;
        int32_t nMode = 0;
        int32_t nDefender = 0;
        int32_t nState = 0;
        int32_t nWinner = 0;
        std::string strName;
    };

    explicit PnlGangBattleItem(CHUDContainer* parent);
    ~PnlGangBattleItem() override;
    int OnInitPanel() override;

    void SetBattle(const GuildBattleInfoEntry& entry);
    void UpdateState();
    const Battle& GetBattle() const { return m_Battle; }

    // The confirmations of the two buttons.
    void OnAccept();
    void OnRefuse();

    // The seconds left to answer a challenge in state 0 requested at that
    // server time, seen at 'now' (both seconds).
    static uint32_t AnswerSecondsLeft(uint32_t requestTime, uint64_t now);

    CHUDLabel* GetNameLabel() const { return m_pLblName; }
    CHUDLabel* GetModeLabel() const { return m_pLblMode; }
    CHUDLabel* GetSideLabel() const { return m_pLblSide; }
    CHUDLabel* GetTimeLabel() const { return m_pLblTime; }
    CHUDTimerLabel* GetAnswerLabel() const { return m_pLblResponses; }
    CHUDLabel* GetStateLabel() const { return m_pLblEstate; }
    CHUDButton* GetAcceptButton() const { return m_pBtnAccept; }
    CHUDButton* GetRefuseButton() const { return m_pBtnRefuse; }

private:
    // The answers of the boxes, for the battle each box asked about: the
    // row may show another battle by then (the list hands its rows on), and
    // nothing is sent for a battle the list no longer holds.
    static void SendAccept(const Battle& battle);
    static void SendRefuse(const Battle& battle);
    // The battle action request; nothing without guild information.
    static void SendAction(const Battle& battle, uint32_t action);

    Battle m_Battle;
    CHUDLabel* m_pLblName = nullptr;
    CHUDLabel* m_pLblMode = nullptr;
    CHUDLabel* m_pLblSide = nullptr;
    CHUDLabel* m_pLblTime = nullptr;
    CHUDTimerLabel* m_pLblResponses = nullptr;
    CHUDLabel* m_pLblEstate = nullptr;
    CHUDButton* m_pBtnAccept = nullptr;
    CHUDButton* m_pBtnRefuse = nullptr;
};
