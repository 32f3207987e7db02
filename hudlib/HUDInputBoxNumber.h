// CHUDInputBoxNumber: the modal dialog (window type 14) that asks for a
// number in a range: a prompt, a number field kept inside the range while
// it is typed, OK and Cancel. Built from "DlgInputBox.xml", keeping the
// layout's sizes and positions.
#pragma once

#include <cstdint>
#include <string>

#include "HUDBoxRef.h"
#include "HUDDialog.h"

class CHUDButton;
class CHUDEditBox;
class CHUDLabel;
class CHUDNumberEditBox;

constexpr int32_t kHUDTypeInputBoxNumber = 14;

class CHUDInputBoxNumber : public CHUDDialog {
public:
    CHUDInputBoxNumber(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDInputBoxNumber() override;

    // value is set only on 1 (confirmed).
    static int32_t Show(int32_t& value, const std::u16string& prompt, const std::u16string& title, int32_t minimum,
                        int32_t maximum, THUDBoxRef<CHUDInputBoxNumber>* outBox = nullptr);

    void OnKeyDown(CHUDKeyMessage* message) override;
    int OnInitDialog() override;
    // Cancelled from outside (CHUDScreen::CancelModalDialogs): answers 8.
    void OnCancel() override;

    int32_t GetResult() const { return m_Result; }
    CHUDNumberEditBox* GetNumberEdit() const { return m_pNumberEdit; }
    CHUDButton* GetOKButton() const { return m_pOKButton; }
    CHUDButton* GetCancelButton() const { return m_pCancelButton; }
    CHUDLabel* GetLabel() const { return m_pLabel; }

private:
    void CheckNumber();
    void Confirm();
    void Cancel();

    CHUDLabel* m_pLabel = nullptr;
    CHUDNumberEditBox* m_pNumberEdit = nullptr;
    CHUDEditBox* m_pPasswordEdit = nullptr;
    CHUDEditBox* m_pPlainEdit = nullptr;
    CHUDButton* m_pOKButton = nullptr;
    CHUDButton* m_pCancelButton = nullptr;
    int32_t m_Minimum = 0;
    int32_t m_Maximum = 0;
    int32_t m_Result = 0;
};
