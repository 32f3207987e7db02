// The pointing guide label: a text bubble whose arrow points at the label's
// target, with a close button, an icon and a box by which the player turns
// guides off. It follows its target every frame. Created by the guide
// system, one per running label, on the guide's popup screen.
#pragma once

#include <cstdint>
#include <string>

#include "AnchoredPopup.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDMessage;
class CHUDPicture;
struct GuideLabel;

class DlgGuideLabel : public CAnchoredPopup {
public:
    DlgGuideLabel();
    ~DlgGuideLabel() override;

    // Builds the window from "DlgGuideLabel.xml" for the record: content,
    // icon and placement; the label id is kept unless 'test'.
    void Setup(const GuideLabel& label, bool test);
    // Keeps the arrow's direction for targets that move with the camera.
    static bool KeepsDirection(int32_t pointPosType);
    void PlaceAt(const HUD_POSITION& target, int32_t pointPosType);

    void Show(bool show) override;
    int Render(CHUDRenderMessage* message) override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    int32_t GetLabelId() const { return m_nLabelId; }
    CHUDButton* GetCloseButton() const { return m_pCloseBtn; }
    CHUDCheckBox* GetCheckBox() const { return m_pChk; }
    CHUDPicture* GetIconPicture() const { return m_pPicInsert; }

private:
    void OnCloseClick(CHUDMessage* message);

    CHUDWindow* m_pFramContentBGPic = nullptr;
    CHUDButton* m_pCloseBtn = nullptr;
    CHUDPicture* m_pPicInsert = nullptr;
    CHUDCheckBox* m_pChk = nullptr;
    int32_t m_nLabelId = 0;
};

// The markup of a label's text: the document frame around the record's
// description.
void MakeGuideLabelMarkup(const GuideLabel& label, std::string& out);
// The label windows' shared show rule: shown only while guides are enabled.
void ShowGuideWindow(CHUDDialog* window, bool show);
// Plays the record's sound when the window shows a label.
void PlayGuideLabelSound(int32_t labelId);
