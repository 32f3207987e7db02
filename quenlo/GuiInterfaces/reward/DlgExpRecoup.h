// The offline experience window: how long the character was away and how
// much experience can be recouped for it, with a button to claim it. The
// server opens it and the claim's result closes it.
#pragma once

#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class IMessageReader;

class DlgExpRecoup : public CHUDDialog {
public:
    DlgExpRecoup();
    ~DlgExpRecoup() override;
    int OnInitDialog() override;

    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

    struct Controls {
        CHUDButton* m_pBtnRequest = nullptr;
        CHUDLabel* m_pLblTime = nullptr;
        CHUDLabel* m_pLblExpGain = nullptr;
        CHUDLabel* m_pLblExpRecoup = nullptr;
    };
    const Controls& GetControls() const { return m_ui; }

private:
    Controls m_ui;
};
