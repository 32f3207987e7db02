// CHUDInputBox: the modal dialog (window type 13) that asks for one text: a
// prompt, one field (plain, password or numeric, chosen per call) and up to
// two buttons, sized around the prompt. Built from "DlgInputBox.xml"; Show
// runs it on the active screen and returns 1 (confirmed), 8 (cancelled, also
// from outside or by the engine shutting down) or 0 (not shown at all).
#pragma once

#include <cstdint>
#include <string>

#include "HUDBoxRef.h"
#include "HUDDialog.h"

class CHUDButton;
class CHUDEditBox;
class CHUDLabel;

constexpr int32_t kHUDTypeInputBox = 13;

// Flags of CHUDInputBox::Show.
constexpr int32_t kHUDInputBoxOK = 0x01;
constexpr int32_t kHUDInputBoxCancel = 0x08;
constexpr int32_t kHUDInputBoxPassword = 0x20;
constexpr int32_t kHUDInputBoxNumber = 0x40;

class CHUDInputBox : public CHUDDialog {
public:
    CHUDInputBox(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDInputBox() override;

    // text: in, the text to return into (left alone on 8 and on failure).
    // maxLength -1 keeps the field's own.
    static int32_t Show(std::u16string& text, const std::u16string& prompt, const std::u16string& title, int32_t flags,
                        const std::u16string& defaultText, int32_t maxLength, THUDBoxRef<CHUDInputBox>* outBox = nullptr);

    void OnKeyDown(CHUDKeyMessage* message) override;
    int OnInitDialog() override;
    // Cancelled from outside (CHUDScreen::CancelModalDialogs).
    void OnCancel() override;

    // Shows the buttons and the field of the flags and sizes the dialog.
    void Arrange(int32_t flags);
    int32_t GetResult() const { return m_Result; }
    CHUDLabel* GetLabel() const { return m_pLabel; }
    CHUDEditBox* GetActiveEdit() const { return m_pActiveEdit; }
    CHUDButton* GetOKButton() const { return m_pOKButton; }
    CHUDButton* GetCancelButton() const { return m_pCancelButton; }

private:
    void CheckText();
    void Confirm();
    void Cancel();

    CHUDLabel* m_pLabel = nullptr;
    CHUDEditBox* m_pPlainEdit = nullptr;
    CHUDEditBox* m_pPasswordEdit = nullptr;
    CHUDEditBox* m_pNumberEdit = nullptr;
    CHUDButton* m_pOKButton = nullptr;
    CHUDButton* m_pCancelButton = nullptr;
    CHUDEditBox* m_pActiveEdit = nullptr;
    int32_t m_Flags = 0;
    int32_t m_Result = 0;
    int32_t m_LeftMargin = 0;
    int32_t m_TopMargin = 0;
    int32_t m_RightMargin = 0;
    int32_t m_BottomMargin = 0;
    int32_t m_LabelGap = 0;
    int32_t m_ButtonGap = 0;
    int32_t m_EditGap = 0;
    int32_t m_MaxWidth = 720;
};
