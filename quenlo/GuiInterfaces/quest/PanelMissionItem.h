// A row of the quest log's quest tree: the quest's tracking box, its line
// text and the button that opens the team finder or the nearby players. The
// quest log fills the row and handles its controls; the row binds them and
// fits its width to the text.
#pragma once

#include <string>

#include "HUDPanel.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDLabel;

class PanelMissionItem : public CHUDPanel {
public:
    explicit PanelMissionItem(CHUDContainer* parent);
    ~PanelMissionItem() override;

    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnMouseEnter(CHUDMouseMessage* message) override;
    int OnInitPanel() override;

    // The label's text; the row is as wide as the label's x position plus
    // the text.
    void SetText(const std::u16string& text);

    CHUDCheckBox* GetCheckBox() const { return m_pChk; }
    CHUDLabel* GetLabel() const { return m_pLbl; }
    CHUDButton* GetJoinRecruitButton() const { return m_pBtnJoinRecruit; }

private:
    CHUDCheckBox* m_pChk = nullptr;
    CHUDLabel* m_pLbl = nullptr;
    CHUDButton* m_pBtnJoinRecruit = nullptr;
};

// A row made inside the parent from its layout ("DlgMissionItem.xml"), its
// show and hide events reported to the GUI root; null (and no row left in
// the parent) when the layout does not load.
PanelMissionItem* LoadPanelMissionItem(CHUDContainer* parent, const char* layout = "DlgMissionItem.xml");
