/*
 * Builds the play-time notice from string-table texts, fits the dialog to them and shows it
 * modally. OnInitDialog records the layout's measures once; ShowPlayTimeNotice then calls Fill,
 * Fit and ShowModal in that order, as Fit measures what Fill wrote. A new notice can arrive while
 * an older call still waits in ShowModal, so a counter shared by the calls decides which one
 * reports the long notice to its caller.
 */
#include "DlgMessageIDLink.h"

#include <string>

#include "DialogFactory.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDClient.h"
#include "HUDRichLabel.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "RichTextMarkup.h"
#include "SystemMessage.h"

namespace {

constexpr int32_t kEventClick = 107;
constexpr int32_t kEventRichLink = 1006;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kFontStyle = 10000;

// How many play-time notices were shown: a notice that a newer one replaced
// while it waited no longer answers for the player.
uint32_t g_nPlayTimeNoticesShown = 0;

// The string table's text as UTF-8, escaped for an element's text.
std::string MarkupText(const char* key)
{
    std::string text;
    WideToMultiByte(GetHUDString(key).c_str(), text, true);
    EscapeRichText(text);
    return text;
}

// Returns markup for one white text run, not plain text; MarkupText has already escaped the
// content.
std::string String(const char* key)
{
    std::string out;
    WriteRichString(out, 0, MarkupText(key).c_str(), kWhite, kFontStyle);
    return out;
}

std::string AuthLink()
{
    std::string out;
    // The click handler does not look at the link's value, so a click on any link in the label
    // opens the same page.
    WriteRichLink(out, 0, MarkupText("IDS_DLG_MESSAGEBOX_ILLTIME_ADULTAUTH").c_str(), "111", kWhite, kFontStyle, 0);
    return out;
}

} // namespace

DlgMessageIDLink::DlgMessageIDLink() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgMessageIDLink, this);
}

DlgMessageIDLink::~DlgMessageIDLink()
{
    if (g_pDlgMessageIDLink == this)
        g_pDlgMessageIDLink = nullptr;
}

int DlgMessageIDLink::OnInitDialog()
{
    m_pRblText = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgMessage_IDLink_Rbl"));
    m_pBtnClose = dynamic_cast<CHUDButton*>(GetChildByName("DlgMessage_IDLink_BtnClose"));
    m_pBtnLink = dynamic_cast<CHUDButton*>(GetChildByName("DlgMessage_IDLink_BtnLink"));
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pRblText, "m_pRblText", __LINE__},
                 {m_pBtnClose, "m_pBtnClose", __LINE__},
                 {m_pBtnLink, "m_pBtnLink", __LINE__}};
    for (const auto& bind : binds)
        if (!bind.window) {
            GetHUDSystem()->DebugMsg("Load Control Failed %s, File %s, Line %d", bind.member, "DlgMessageIDLink",
                                     bind.line);
            return 0;
        }
    // Taken from the untouched layout, since Fit later changes these sizes; working from the
    // stored differences keeps repeated fits from adding up.
    const HUD_SIZE size = GetSize();
    const HUD_RECT& text = m_pRblText->GetRect();
    m_nExtraWidth = size.width - text.width;
    m_nExtraHeight = size.height - text.height;
    m_nTextWidth = text.width;
    m_nButtonToBottom = size.height - m_pBtnLink->GetRect().y;
    m_pBtnClose->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { OnCancel(); });
    // The button closes the notice before opening the page, whereas the link in the text below
    // leaves the notice open.
    m_pBtnLink->AddEventHandler(this, kEventClick, [this](CHUDMessage*) {
        OnCancel();
        OpenAuthPage();
    });
    m_pRblText->AddEventHandler(this, kEventRichLink, [this](CHUDMessage*) { OpenAuthPage(); });
    return 1;
}

void DlgMessageIDLink::OpenAuthPage()
{
    std::string address;
    // The same string serves as the link's visible text in AuthLink and as the address here, so a
    // change to it affects both. It is used unescaped, as it does not enter markup.
    WideToMultiByte(GetHUDString("IDS_DLG_MESSAGEBOX_ILLTIME_ADULTAUTH").c_str(), address, true);
    // Only web pages leave the client, never a program or a file.
    OpenWebAddress(address.c_str());
}

void DlgMessageIDLink::Fill(bool longNotice)
{
    std::string doc = GetRichMarkupOpen(1);
    if (longNotice) {
        doc += "<Paragraph>" + String("IDS_DLG_MESSAGEBOX_ILLTIME_RICHLABEL21") + "</Paragraph>";
        doc += "<Paragraph>" + String("IDS_DLG_MESSAGEBOX_ILLTIME_RICHLABEL22") + AuthLink() +
               String("IDS_DLG_MESSAGEBOX_ILLTIME_RICHLABEL23") + "</Paragraph>";
    } else {
        doc += "<Paragraph>" + String("IDS_DLG_MESSAGEBOX_ILLTIME_RICHLABEL11") + AuthLink() +
               String("IDS_DLG_MESSAGEBOX_ILLTIME_RICHLABEL12") + "</Paragraph>";
        doc += "<Paragraph>" + String("IDS_DLG_MESSAGEBOX_ILLTIME_RICHLABEL13") + "</Paragraph>";
    }
    doc += GetRichMarkupClose(1);
    m_pRblText->Clear();
    m_pRblText->AppendContent(doc);
}

// Example: a 400 by 300 dialog with a 360 by 200 label leaves 40 and 100 extra. Content of 360 by
// 120 makes the dialog 400 by 220, and a link button that was 40 above the bottom moves to y =
// 180. Both buttons take that y.
void DlgMessageIDLink::Fit()
{
    const HUD_SIZE content = m_pRblText->MeasureContent(m_nTextWidth);
    m_pRblText->SetSize(content);
    SetSize(HUD_SIZE(content.width + m_nExtraWidth, content.height + m_nExtraHeight));
    const int32_t y = GetSize().height - m_nButtonToBottom;
    for (CHUDButton* button : {m_pBtnClose, m_pBtnLink})
        button->SetPos(HUD_POSITION(button->GetRect().x, y));
}

bool DlgMessageIDLink::ShowPlayTimeNotice(uint32_t onlineSeconds)
{
    // A long notice this one replaces hands its way back to the login on.
    const bool replacedLong = IsVisible() && m_bLongNotice;
    // Happens before the time is checked, so a report that shows nothing still closes the open
    // notice.
    if (IsVisible())
        OnCancel();
    bool longNotice = false;
    // 10500 gives the short notice, 10501 to 10799 nothing, 10800 the long one, and anything above
    // nothing.
    if (onlineSeconds > kShortNoticeLimit) {
        if (onlineSeconds != kLongNoticeSeconds)
            return false;
        longNotice = true;
    } else {
        std::u16string duration;
        FormatDuration(duration, onlineSeconds, 2);
        std::u16string prompt;
        // The string table's text is a format of its own; its one argument
        // is the duration.
        FormatW(prompt, GetHUDString("IDS_DLG_MESSAGEBOX_ILLTIME_TIP2").c_str(), duration);
        std::string utf8;
        WideToMultiByte(prompt.c_str(), utf8, true);
        if (CSystemMessage* messages = CSystemMessage::GetInstance())
            messages->ShowText("%s", utf8.c_str());
    }
    Fill(longNotice);
    Fit();
    // Done after Fill, so the text follows this report's own kind while the result also carries
    // over a replaced long notice.
    longNotice = longNotice || replacedLong;
    m_bLongNotice = longNotice;
    // Numbered before blocking: if this call takes 1 and a newer one takes 2 during ShowModal,
    // this one compares 1 with 2 and returns false.
    const uint32_t notice = ++g_nPlayTimeNoticesShown;
    ShowModal();
    // A second notice during this one cancelled it and showed itself: the
    // newer one's caller acts for both, once.
    return longNotice && notice == g_nPlayTimeNoticesShown;
}
