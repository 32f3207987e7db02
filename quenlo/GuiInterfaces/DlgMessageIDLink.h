// The play-time notice: a blocking box shown when the server reports the
// player's accumulated online time, whose rich text holds a link to the
// authentication web page. One instance, made with the world screen.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDRichLabel;

class DlgMessageIDLink;
inline DlgMessageIDLink* g_pDlgMessageIDLink = nullptr;

class DlgMessageIDLink : public CHUDDialog {
public:
    // The long notice's report, and where the short one ends.
    static constexpr uint32_t kLongNoticeSeconds = 10800;
    static constexpr uint32_t kShortNoticeLimit = 10500;

    DlgMessageIDLink();
    ~DlgMessageIDLink() override;
    int OnInitDialog() override;

    // Up to 10500 s: a bottom prompt and the short notice; exactly 10800 s
    // the long notice; anything else nothing. True for the long notice, or
    // a notice that replaced a long one, unless a newer notice replaced it
    // while it was shown. Blocks while the notice is shown.
    bool ShowPlayTimeNotice(uint32_t onlineSeconds);

    CHUDRichLabel* GetRichLabel() const { return m_pRblText; }
    CHUDButton* GetCloseButton() const { return m_pBtnClose; }
    CHUDButton* GetLinkButton() const { return m_pBtnLink; }

private:
    void Fill(bool longNotice);
    void Fit();
    void OpenAuthPage();

    CHUDRichLabel* m_pRblText = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDButton* m_pBtnLink = nullptr;
    // The notice shown is the long one.
    bool m_bLongNotice = false;
    // Bind-time measures: the dialog's size beyond the rich label's, the
    // rich label's width, the link button's top to the dialog's bottom.
    int32_t m_nExtraWidth = 0;
    int32_t m_nExtraHeight = 0;
    int32_t m_nTextWidth = 0;
    int32_t m_nButtonToBottom = 0;
};
