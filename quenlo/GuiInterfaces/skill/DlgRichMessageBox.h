// The modal question box whose body is rich-text markup: coloured,
// multi-paragraph requirements, costs and confirmations, answered with OK
// (or Enter, Y) and Cancel (or Escape, N). No window keeps one: each
// question builds a fresh box on the current screen, runs it modally and
// destroys it (ShowRichMessageBox).
#pragma once

#include <cstdint>
#include <string>

#include "HUDBoxRef.h"
#include "HUDDialog.h"

class CHUDButton;
class CHUDFrame;
class CHUDPanel;
class CHUDRichLabel;

// The answers of the box.
enum : int32_t {
    kRichBoxNotShown = 0,
    kRichBoxOK = 1,
    kRichBoxCancel = 8,
};

class DlgRichMessageBox : public CHUDDialog {
public:
    DlgRichMessageBox();
    ~DlgRichMessageBox() override;

    int OnInitDialog() override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    // Cancelled from outside (the screen's modal boxes cancelled): answers
    // kRichBoxCancel.
    void OnCancel() override;

    // Appends the markup document to the body and fits the box to it.
    void SetContent(const char* markup);
    // Shows (1) or hides (0) the frame and cover behind the text; the label
    // takes the framed or the plain split style with it.
    void SetFramed(int32_t framed);
    // Grows or shrinks the box vertically to the body at the label's width.
    void Relayout();
    int32_t GetResult() const { return m_nResult; }

    CHUDButton* GetOKButton() const { return m_ui.m_pBtnOK; }
    CHUDButton* GetCancelButton() const { return m_ui.m_pBtnCancel; }
    CHUDFrame* GetBackground() const { return m_ui.m_pFrmBG; }
    CHUDRichLabel* GetBody() const { return m_ui.m_pRbl; }
    CHUDPanel* GetCover() const { return m_ui.pWndPnl; }

    static constexpr int32_t kFramedSplitStyle = 100006;
    static constexpr int32_t kPlainSplitStyle = 10001;

private:
    void Confirm();
    void Refuse();

    int32_t m_nResult = kRichBoxNotShown;
    // Measured from the layout when the controls are bound.
    int32_t m_nLabelGap = 0;
    int32_t m_nBottomMargin = 0;
    int32_t m_nFrameGap = 0;
    int32_t m_nCoverGap = 0;
    struct {
        CHUDButton* m_pBtnOK = nullptr;
        CHUDButton* m_pBtnCancel = nullptr;
        CHUDFrame* m_pFrmBG = nullptr;
        CHUDRichLabel* m_pRbl = nullptr;
        CHUDPanel* pWndPnl = nullptr;
    } m_ui;
};

// Asks the question modally on the current screen: body is one markup
// document (a "Content" root with its paragraphs), an empty caption shows
// "IDS_MESSAGEBOX". The button set is accepted for the callers' sake; both
// buttons always show. While the box runs, *openBox (when given) holds it;
// it is empty again on return (the caller may go meanwhile). Answers kRichBoxOK, kRichBoxCancel (also
// for a box closed some other way), or kRichBoxNotShown when there is no
// screen or the layout failed.
int32_t ShowRichMessageBox(const char* body, const std::u16string& caption, int32_t buttons,
                           THUDBoxRef<DlgRichMessageBox>* openBox = nullptr, int32_t framed = 1);
