// The gang's guild battle window: the battles the gang is involved in (one
// PnlGangBattleItem row each) and, for the gang leader or a deputy while no
// battle is under way, the declaration of a new battle: the enemy gang
// (picked in DlgGangBattleChoose), Friday, Saturday or the coming Sunday,
// 19, 20 or 21 o'clock, the battle mode and the side, checked against the
// gang's funds and prosperity. It announces in the chat how long it is
// until a scheduled battle starts and keeps the scoreboard shown while a
// battle is fought. One instance, made with the world screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDDialog.h"
#include "KyvTime.h"

class CHUDButton;
class CHUDLabel;
class CHUDListView;
class CHUDRadioButton;
class IMessageReader;
class PnlGangBattleItem;
class TKyvMessageBox;

class DlgGuildBattle;
inline DlgGuildBattle* g_pDlgGuildBattle = nullptr;

class DlgGuildBattle : public CHUDDialog {
public:
    static constexpr int32_t kDays = 3;
    static constexpr int32_t kHours = 3;
    static constexpr int32_t kModes = 2;
    static constexpr int32_t kSides = 2;
    // The days of the day radios (7: the coming Sunday) and the hours of
    // the time radios.
    static constexpr int32_t kDayOf[kDays] = {5, 6, 7};
    static constexpr int32_t kHourOf[kHours] = {19, 20, 21};

    // What a declaration sends.
    struct Declaration {
        uint8_t nAction = 0;
        uint32_t nTargetGang = 0;
        uint32_t nBattleTime = 0;
        uint16_t nMode = 1;
        uint32_t nSideGang = 0;
    };

    DlgGuildBattle();
    ~DlgGuildBattle() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    void OnUpdate() override;

    // Whether the player's gang already has a battle under way (a state
    // from 2 to 11 in a battle it takes part in).
    bool HasBattleInProgress() const;
    // Whether any listed battle is in a state from 2 to 11.
    static bool HasActiveGuildBattle();

    // The enemy gang chosen in the choice dialog; then the side is taken
    // again.
    void SetEnemyGang(const std::u16string& name, uint32_t gangId);

    void RefreshDeclaration();
    void ResetDeclaration();
    void EnableDeclaration(bool enable);
    void DisableBusyDays();
    void OnDayChosen();
    void OnTimeChosen();
    void OnModeChosen();
    void OnSideChosen();
    void UpdateOkButton();
    void OnConfirmDeclare();
    void SendDeclaration(TKyvMessageBox* box);
    void RebuildBattleList();
    void OnSecondTick();
    void AnnounceStart(uint32_t battleTime);
    void Reset();

    const Declaration& GetDeclaration() const { return m_Declaration; }
    CHUDLabel* GetEnemyLabel() const { return m_pLblEnemyGang; }
    CHUDLabel* GetBailLabel() const { return m_pLblBail; }
    CHUDRadioButton* GetDayRadio(int32_t i) const { return i >= 0 && i < kDays ? m_pRadDay[i] : nullptr; }
    CHUDRadioButton* GetTimeRadio(int32_t i) const { return i >= 0 && i < kHours ? m_pRadTime[i] : nullptr; }
    CHUDRadioButton* GetModeRadio(int32_t i) const { return i >= 0 && i < kModes ? m_pRadMode[i] : nullptr; }
    CHUDRadioButton* GetSideRadio(int32_t i) const { return i >= 0 && i < kSides ? m_pRadSide[i] : nullptr; }
    CHUDButton* GetOkButton() const { return m_pBtnOK; }
    CHUDButton* GetChooseButton() const { return m_pBtnChooseGang; }
    CHUDListView* GetList() const { return m_pLstv; }
    const std::vector<PnlGangBattleItem*>& GetItemPool() const { return m_AllItems; }
    int32_t GetProgressFlag() const { return m_nProgressFlag; }

private:
    bool Bound() const { return m_pBtnOK != nullptr; }
    PnlGangBattleItem* TakeItem();
    void ShowHelp();
    uint32_t OnBattleUpdate(uint32_t eventId, IMessageReader* reader);
    uint32_t OnBattleProcess(uint32_t eventId, IMessageReader* reader);
    uint32_t OnBattleAccept(uint32_t eventId, IMessageReader* reader);
    uint32_t OnBattleResult(uint32_t eventId, IMessageReader* reader);
    uint32_t OnGangData(uint32_t eventId, IMessageReader* reader);
    uint32_t OnLoginLogout(uint32_t eventId, IMessageReader* reader);

    CHUDLabel* m_pLblTitleEnemy = nullptr;
    CHUDLabel* m_pLblEnemyGang = nullptr;
    CHUDRadioButton* m_pRadDay[kDays] = {};
    CHUDRadioButton* m_pRadTime[kHours] = {};
    CHUDRadioButton* m_pRadMode[kModes] = {};
    CHUDRadioButton* m_pRadSide[kSides] = {};
    CHUDButton* m_pBtnOK = nullptr;
    CHUDLabel* m_pLblBail = nullptr;
    CHUDListView* m_pLstv = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnChooseGang = nullptr;

    Declaration m_Declaration;
    // Every row panel made so far, and those not in the list now.
    std::vector<PnlGangBattleItem*> m_AllItems;
    std::vector<PnlGangBattleItem*> m_FreeItems;
    CCountdownTimer m_Tick;
    int32_t m_nProgressFlag = 0;
};
