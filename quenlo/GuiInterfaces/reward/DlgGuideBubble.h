// The guide's small prompt beside the mini map's help button: a frame, a
// label and a picture, hidden once bound; nothing else drives it yet.
#pragma once

#include "HUDDialog.h"

class CHUDFrame;
class CHUDLabel;
class CHUDPicture;

class DlgGuideBubble : public CHUDDialog {
public:
    DlgGuideBubble();
    int OnInitDialog() override;

    CHUDFrame* GetFrame() const { return m_pFrmTips; }
    CHUDLabel* GetLabel() const { return m_pLblTips; }
    CHUDPicture* GetPicture() const { return m_pPicTips; }

private:
    CHUDFrame* m_pFrmTips = nullptr;
    CHUDLabel* m_pLblTips = nullptr;
    CHUDPicture* m_pPicTips = nullptr;
};
