// The window shown while the local player is dead: up to three ways back to
// life (type 0 paid in gold, type 1 in silver tickets or silver, type 2 at
// a map's tele point), a countdown, the payment check and the question
// before the rebirth request; also the notice of items dropped on death.
// Made hidden with the world screen; shows and hides itself with the
// player's life state.
#pragma once

#include <cstdint>
#include <string>

#include "HUDBoxRef.h"
#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class CHUDMessageBox;
class CHUDRichLabel;
class IMessageReader;
class TKyvMessageBox;

class DlgRebirth;
inline DlgRebirth* g_pDlgRebirth = nullptr;

class DlgRebirth : public CHUDDialog {
public:
    static constexpr uint32_t kPlayerStatus = 1013;
    static constexpr uint32_t kLifeStateDead = 2;

    DlgRebirth();
    ~DlgRebirth() override;
    void Show(bool show) override;
    int Render(CHUDRenderMessage* message) override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

    // The gold (type 0) or silver (type 1) price of a rebirth at the level.
    static int64_t RebirthCost(int32_t level);
    // Shows the buttons of the offered types and enables them; true when
    // type 0 alone is offered.
    bool ApplyOptions();
    void Update();
    void OnRebirthTime(uint64_t seconds, uint32_t mapId);
    // Asks before a rebirth of type 0 or 1; true for yes.
    bool ConfirmRebirth(int32_t type);
    void OnButton(int32_t type);

    CHUDButton* GetButton(int32_t type) const { return type >= 0 && type < 3 ? m_pButtons[type] : nullptr; }
    CHUDLabel* GetLabel() const { return m_pLabel; }
    CHUDRichLabel* GetRichLabel() const { return m_pRichLabel; }
    // The death drop notice while it is up.
    TKyvMessageBox* GetDeathDropNotice() const;
    uint32_t GetOptions() const { return m_nOptions; }
    const std::u16string& GetTelePointText() const { return m_strTelePoint; }

private:
    void SendRebirth(int32_t type);
    void CheckPayments();

    CHUDRichLabel* m_pRichLabel = nullptr;
    CHUDLabel* m_pLabel = nullptr;
    CHUDButton* m_pButtons[3] = {};
    std::u16string m_strPrefix;
    std::u16string m_strTelePoint;
    int64_t m_nRemainingSeconds = 0;
    float m_fLastTime = 0.0f;
    float m_fRemainingTime = 0.0f;
    int32_t m_bWaiting = 0;
    THUDBoxRef<CHUDMessageBox> m_ConfirmBox;
    THUDBoxRef<TKyvMessageBox> m_DeathDropNotice;
    int32_t m_bPayWithSilver = 0;
    uint32_t m_nOptions = 0;
};
