// CHUDMultilineInputBox: the ready-made dialog (window type 24) around one
// multi-line edit box with OK, Cancel and Close buttons, built from
// "DlgMultilineInputBox.xml" and run modally: the caller sets the caption,
// text and maximum length, runs ShowModal, then reads GetResult (1 OK,
// 8 cancelled, also from outside; 0 before any button) and GetText.
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"

class CHUDButton;
class CHUDMultilineEditBox;

constexpr int32_t kHUDTypeMultilineInputBox = 24;

class CHUDMultilineInputBox : public CHUDDialog {
public:
    // Loads the layout and joins the active screen.
    CHUDMultilineInputBox();
    // Leaves its screen first.
    ~CHUDMultilineInputBox() override;

    void OnKeyDown(CHUDKeyMessage* message) override;
    int OnInitDialog() override;
    // Cancelled from outside (CHUDScreen::CancelModalDialogs).
    void OnCancel() override;

    // 0 when the layout failed to load (then nothing else works).
    int IsLoaded() const { return m_pEdit ? 1 : 0; }
    void SetText(const std::u16string& text);
    std::u16string GetText() const;
    void SetMaxLength(int32_t units);
    int32_t GetResult() const { return m_Result; }
    CHUDMultilineEditBox* GetEditBox() const { return m_pEdit; }
    CHUDButton* GetOKButton() const { return m_pOK; }
    CHUDButton* GetCancelButton() const { return m_pCancel; }
    CHUDButton* GetCloseButton() const { return m_pClose; }

private:
    void Accept();
    void Cancel();

    CHUDButton* m_pClose = nullptr;
    CHUDButton* m_pOK = nullptr;
    CHUDButton* m_pCancel = nullptr;
    CHUDMultilineEditBox* m_pEdit = nullptr;
    int32_t m_Result = 0;
};
