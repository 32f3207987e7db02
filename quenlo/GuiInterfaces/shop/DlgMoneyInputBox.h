// The modal box that asks the player for a sum of money in ding, liang and
// wen and hands it back in wen. No window keeps one: DoModal builds a fresh
// box on the active screen, runs it modally and destroys it.
#pragma once

#include <cstdint>
#include <string>

#include "HUDBoxRef.h"
#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class CHUDNumberEditBox;

class DlgMoneyInputBox : public CHUDDialog {
public:
    static constexpr int32_t kTypeId = 46;
    // Answers, numbered as the message box numbers its buttons.
    enum : int32_t { kNotShown = 0, kConfirmed = 1, kCancelled = 8 };
    // Flags of DoModal: hide a unit, or give its edit the focus.
    enum : uint32_t {
        kHideDing = 0x01,
        kHideLiang = 0x02,
        kHideWen = 0x04,
        kFocusDing = 0x08,
        kFocusLiang = 0x10,
        kFocusWen = 0x20,
    };
    // The largest amount handed back; a sum beyond it is clamped.
    static constexpr int64_t kMaxAmount = 2147483647;

    DlgMoneyInputBox();
    ~DlgMoneyInputBox() override;

    int OnInitDialog() override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    // Cancelled from outside (the screen's modal boxes cancelled).
    void OnCancel() override;

    // Asks for a sum modally. A title or unit text that is not empty
    // replaces the layout's caption or unit label (which is then shown);
    // *dialog (when given) receives the box once it is on the screen.
    // Answers kConfirmed, kCancelled, or kNotShown without a screen or
    // layout; a box closed some other way (cancelled from outside) answers
    // kCancelled. *amount is written only when the box was confirmed.
    static int32_t DoModal(int32_t* amount, uint32_t flags, const std::u16string& title,
                           const std::u16string& unit, THUDBoxRef<DlgMoneyInputBox>* dialog = nullptr);

    // ding x 10,000 + liang x 100 + wen, in 0 .. kMaxAmount.
    int32_t GetAmount() const;
    int32_t GetResult() const { return m_nResult; }
    void ApplyFlags(uint32_t flags);

    CHUDNumberEditBox* GetDingEdit() const { return m_pEdtDing; }
    CHUDNumberEditBox* GetLiangEdit() const { return m_pEdtLiang; }
    CHUDNumberEditBox* GetWenEdit() const { return m_pEdtWen; }
    CHUDLabel* GetUnitLabel() const { return m_pLblUnit; }
    CHUDButton* GetConfirmButton() const { return m_pBtnYesOk; }
    CHUDButton* GetCancelButton() const { return m_pBtnCancel; }

private:
    void Confirm();
    void Cancel();
    void FocusEdit(CHUDNumberEditBox* edit);
    void FocusNextEdit();

    CHUDNumberEditBox* m_pEdtDing = nullptr;
    CHUDNumberEditBox* m_pEdtLiang = nullptr;
    CHUDNumberEditBox* m_pEdtWen = nullptr;
    CHUDLabel* m_pLblDing = nullptr;
    CHUDLabel* m_pLblLiang = nullptr;
    CHUDLabel* m_pLblWen = nullptr;
    CHUDLabel* m_pLblUnit = nullptr;
    CHUDButton* m_pBtnYesOk = nullptr;
    CHUDButton* m_pBtnCancel = nullptr;
    int32_t m_nResult = kNotShown;
};
