// CHUDMessageBox: the modal question box. A dialog built from
// "DlgMessageBox.xml" with one text label and up to three buttons (OK or
// Yes, No, Cancel), sized to its text. Show creates it, runs it modally on
// the active screen, destroys it and returns the flag of the button that
// closed it. A box closed in another way (cancelled from outside, or the
// engine shutting down) answers Cancel, or No when it asks yes or no
// without Cancel; 0 only when no box could be shown.
#pragma once

#include <cstdint>
#include <string>

#include "HUDBoxRef.h"
#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;

// Button flags, also the results.
constexpr int32_t kHUDMessageBoxOK = 1;
constexpr int32_t kHUDMessageBoxYes = 2;
constexpr int32_t kHUDMessageBoxNo = 4;
constexpr int32_t kHUDMessageBoxCancel = 8;

class CHUDMessageBox : public CHUDDialog {
public:
    CHUDMessageBox(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDMessageBox() override;

    // The running box is in *openBox while it runs (empty after).
    static int32_t Show(const std::u16string& text, const std::u16string& title, int32_t flags,
                        THUDBoxRef<CHUDMessageBox>* openBox = nullptr);

    void OnKeyDown(CHUDKeyMessage* message) override;
    int OnInitDialog() override;
    // Cancelled from outside (CHUDScreen::CancelModalDialogs).
    void OnCancel() override;
    // What a box of these flags answers when closed without a button.
    static int32_t CancelAnswer(int32_t flags);

    // Shows the buttons of the flags and sizes the box around the text.
    void Arrange(int32_t flags);
    int32_t GetResult() const { return m_Result; }
    CHUDLabel* GetLabel() const { return m_pLabel; }
    CHUDButton* GetYesOkButton() const { return m_pYesOkButton; }
    CHUDButton* GetNoButton() const { return m_pNoButton; }
    CHUDButton* GetCancelButton() const { return m_pCancelButton; }

private:
    void PressYesOk();
    void PressNo();
    void PressCancel();

    CHUDLabel* m_pLabel = nullptr;
    CHUDButton* m_pYesOkButton = nullptr;
    CHUDButton* m_pNoButton = nullptr;
    CHUDButton* m_pCancelButton = nullptr;
    int32_t m_Flags = 0;
    int32_t m_Result = 0;
    int32_t m_LeftMargin = 0;
    int32_t m_TopMargin = 0;
    int32_t m_RightMargin = 0;
    int32_t m_BottomMargin = 0;
    int32_t m_ButtonGap = 0;
    int32_t m_LabelGap = 0;
    int32_t m_MaxWidth = 720;
};
