// One topic tab of the growth assistant: a row of its topic list with the
// open button, the selection picture and the "new" mark.
#pragma once

#include "HUDPanel.h"

class CHUDButton;
class CHUDPicture;

class PnlGrowAssistTab : public CHUDPanel {
public:
    explicit PnlGrowAssistTab(CHUDContainer* parent);
    int OnInitPanel() override;

    CHUDButton* GetOpenButton() const { return m_pBtnOpen; }
    CHUDPicture* GetSelectPicture() const { return m_pPicSelect; }
    CHUDPicture* GetNewPicture() const { return m_pPicNew; }

private:
    CHUDButton* m_pBtnOpen = nullptr;
    CHUDPicture* m_pPicSelect = nullptr;
    CHUDPicture* m_pPicNew = nullptr;
};
