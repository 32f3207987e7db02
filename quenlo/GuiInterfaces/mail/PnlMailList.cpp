/*
 * Shows one page of eight mails out of a list of mail ids, and turns clicks and check boxes into
 * viewer calls and server requests. Mail events refill the id list from the mail spec, the page is
 * cut from those ids, and each shown mail writes its id onto the row's icon, where later clicks,
 * checks and highlights read it back. Deletions run as a chain driven by the server's answers, so
 * the pending list lives on between events. The controls have to be bound by OnInitPanel first;
 * many methods return early while they are still null.
 */
#include "PnlMailList.h"

#include <algorithm>
#include <cmath>

#include "CharSelRecords.h"
#include "DAOMail.h"
#include "Datalayer.h"
#include "DlgMailBox.h"
#include "DlgMailViewer.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDDialog.h"
#include "HUDFrame.h"
#include "HUDLabel.h"
#include "HUDMessageBox.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "HUDTimerLabel.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "SoundSamples.h"
#include "SpecPointers.h"
#include "iltmessage.h"
#include "utlCommon.h"

namespace {

constexpr const char* kMailListSource = "PnlMailList";
constexpr int32_t kMailListEventClick = 107;
constexpr int32_t kMailListEventCheck = 109;
// Key under which a row's icon carries the id of its mail. This property is the only link from a
// row back to a mail, so it is emptied when the row is cleared.
constexpr const char* kMailListIdProperty = "MailUUID";
constexpr int32_t kMailListSelectedFrame = 1021;
constexpr int32_t kMailListEmptyIcon = 2100;
// Icons by the flag word: bit 0, bit 1, neither.
constexpr int32_t kMailListIconBit0 = 2193;
constexpr int32_t kMailListIconBit1 = 2194;
constexpr int32_t kMailListIconPlain = 2195;
constexpr int32_t kMailListColourPlayerSender = 1285;
constexpr int32_t kMailListColourSystemSender = 1286;
constexpr int32_t kMailListColourRead = 1287;
constexpr int32_t kMailListColourTitle = 1288;
// The open-all parameter of each kind.
constexpr uint32_t kMailListOpenAllPlayer = 1;
constexpr uint32_t kMailListOpenAllSystem = 129;

// Shared by the constructor and the destructor, so whatever gets registered is also unregistered.
const uint32_t kMailListEvents[] = {INLMSG_O2C_MAIL_LIST_INIT, INLMSG_O2C_MAIL_LIST_ADD, INLMSG_S2C_PLAYER_LOGOUT,
                                    INLMSG_S2O_MAIL_OPERATE_RESPONSE};

// Finds a child by name and checks its class in one step: a missing child and one of another class
// both leave the member null and log the failure. The caller passes its own __LINE__ so the log
// points at the binding that failed.
template <typename T>
bool MailListBind(CHUDPanel* panel, T*& member, const char* name, const char* memberName, int line)
{
    member = dynamic_cast<T*>(panel->FindChildByName(name));
    if (!member)
        LogLoadControlFailed(memberName, kMailListSource, line);
    return member != nullptr;
}

// Every entry of the array is of the control class.
template <typename T>
bool MailListKinds(CHUDWindow* const* array, const char* memberName, int line)
{
    // A null entry fails the cast as well. Passing this check is what lets the GetRow... accessors
    // use a plain static_cast later.
    for (int32_t i = 0; i < PnlMailList::kRows; ++i)
        if (!dynamic_cast<T*>(array[i])) {
            LogLoadControlFailed(memberName, kMailListSource, line);
            return false;
        }
    return true;
}

const HUDColorStyle* MailListColour(int32_t id)
{
    CHUDRes* res = GetHUDRes();
    return res ? res->GetColorStyle(id) : nullptr;
}

const HUDBGStyle* MailListBG(int32_t id)
{
    CHUDRes* res = GetHUDRes();
    return res ? res->GetBGStyle(id) : nullptr;
}

} // namespace

// Events are registered before any control exists, so OnEvent can run ahead of OnInitPanel. The
// null checks in the methods it reaches cover that time.
PnlMailList::PnlMailList(CHUDDialog* parent) : CHUDPanel(parent)
{
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kMailListEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PnlMailList::OnEvent));
}

PnlMailList::~PnlMailList()
{
    // Uses FindInstance and tests its result, since the data layer may already be gone when the
    // panel is destroyed.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kMailListEvents)
            events->Unregister(eventId, this);
}

int PnlMailList::OnInitPanel()
{
    // The row controls are numbered from 0, so the last index is 7. Existence is tested first,
    // then the class of each array, then the single controls; the first failure returns 0 and no
    // handler is attached.
    const int32_t last = kRows - 1;
    if (!LoadControlArray(this, m_pRowButtons, "DlgMail_Inbox_BtnItemBG_%d", 0, last) ||
        !LoadControlArray(this, m_pIcons, "DlgMail_Inbox_Pic_%02d", 0, last) ||
        !LoadControlArray(this, m_pTitles, "DlgMail_Inbox_LblTitle_%02d", 0, last) ||
        !LoadControlArray(this, m_pSenders, "DlgMail_Inbox_LblAddress_%02d", 0, last) ||
        !LoadControlArray(this, m_pTimes, "DlgMail_Inbox_LblTime_%02d", 0, last) ||
        !LoadControlArray(this, m_pCaptions, "DlgMail_Inbox_LblCaption_%02d", 0, last) ||
        !LoadControlArray(this, m_pChecks, "DlgMail_Inbox_Chk_%02d", 0, last))
        return 0;
    if (!MailListKinds<CHUDButton>(m_pRowButtons, "m_ui.m_pBtnItemBG", __LINE__) ||
        !MailListKinds<CHUDPicture>(m_pIcons, "m_ui.m_pPicIcon", __LINE__) ||
        !MailListKinds<CHUDLabel>(m_pTitles, "m_ui.m_pLblTitle", __LINE__) ||
        !MailListKinds<CHUDLabel>(m_pSenders, "m_ui.m_pLblAddress", __LINE__) ||
        !MailListKinds<CHUDTimerLabel>(m_pTimes, "m_ui.m_pLblTime", __LINE__) ||
        !MailListKinds<CHUDLabel>(m_pCaptions, "m_ui.m_pLblCaption", __LINE__) ||
        !MailListKinds<CHUDCheckBox>(m_pChecks, "m_ui.m_pChkItem", __LINE__))
        return 0;
    if (!MailListBind(this, m_pFrmDataBG, "DlgMail_Inbox_FrmDataBG", "m_ui.m_pFrmDataBG", __LINE__) ||
        !MailListBind(this, m_pBtnOpenAll, "DlgMail_Inbox_BtnOpenAll", "m_ui.m_pBtnOpenAll", __LINE__) ||
        !MailListBind(this, m_pBtnDelete, "DlgMail_Inbox_BtnDelete", "m_ui.m_pBtnDelete", __LINE__) ||
        !MailListBind(this, m_pChkCheckAll, "DlgMail_Inbox_ChkChooseAll", "m_ui.m_pChkCheckAll", __LINE__) ||
        !MailListBind(this, m_pBtnPagePrior, "DlgMail_Inbox_BtnPageUP", "m_ui.m_pBtnPagePrior", __LINE__) ||
        !MailListBind(this, m_pBtnPageNext, "DlgMail_Inbox_BtnPageDown", "m_ui.m_pBtnPageNext", __LINE__) ||
        !MailListBind(this, m_pLblPage, "DlgMail_Inbox_LblPage", "m_ui.m_pLblPage", __LINE__))
        return 0;

    // Has to be set before ResetView below, because ClearRows gives this style to each row's icon.
    m_pEmptyIcon = MailListBG(kMailListEmptyIcon);
    for (int32_t row = 0; row < kRows; ++row) {
        m_pIcons[row]->SetBGStyle(m_pEmptyIcon);
        // The row is captured by value, since the handler runs long after the loop variable is
        // gone. Icon and row button open the same mail.
        m_pIcons[row]->AddEventHandler(this, kMailListEventClick, [this, row](CHUDMessage*) { OpenRow(row); });
        m_pRowButtons[row]->AddEventHandler(this, kMailListEventClick, [this, row](CHUDMessage*) { OpenRow(row); });
        m_pChecks[row]->AddEventHandler(this, kMailListEventCheck, [this](CHUDMessage*) { UpdateDeleteButton(); });
    }
    m_pChkCheckAll->AddEventHandler(this, kMailListEventCheck, [this](CHUDMessage*) { CheckAll(); });
    m_pBtnDelete->AddEventHandler(this, kMailListEventClick, [this](CHUDMessage*) { DeleteChecked(); });
    m_pBtnOpenAll->AddEventHandler(this, kMailListEventClick, [this](CHUDMessage*) { OpenAll(); });
    m_pBtnPagePrior->AddEventHandler(this, kMailListEventClick, [this](CHUDMessage*) { PriorPage(); });
    m_pBtnPageNext->AddEventHandler(this, kMailListEventClick, [this](CHUDMessage*) { NextPage(); });

    // Taken from the first row while nothing is highlighted yet, and then used as the unselected
    // look of all rows. It must be read before ResetView, which already applies it.
    m_pNormalFrame = m_pRowButtons[0]->GetSplitStyle();
    if (CHUDRes* res = GetHUDRes())
        m_pSelectedFrame = res->GetSplitStyle(kMailListSelectedFrame);
    ResetView();
    return 1;
}

void PnlMailList::SetListKind(int32_t kind)
{
    // The kind goes first: the page count, and with it the state of the page buttons, depends on
    // it.
    m_nKind = kind;
    ResetView();
    ShowPage();
}

void PnlMailList::ResetView()
{
    // Null until the controls are bound; a logout event or an early SetListKind then changes no
    // view state.
    if (!m_pBtnOpenAll)
        return;
    m_pBtnOpenAll->Enable(true);
    m_nPage = 1;
    UpdatePageLabel();
    UpdatePageButtons();
    UpdateDeleteButton();
    ClearRows();
}

void PnlMailList::ReloadMailIds()
{
    // Cleared before the spec is tested, so without a spec the list ends up empty instead of
    // keeping old ids. Ids are stored rather than entry pointers, and each use looks the entry up
    // again.
    m_MailIds.clear();
    if (!g_pDaoMail)
        return;
    for (const CMailEntry* mail : g_pDaoMail->CollectMails(uint32_t(m_nKind)))
        if (mail)
            m_MailIds.push_back(mail->strMailId);
}

int32_t PnlMailList::GetPageCount() const
{
    if (!g_pDaoMail)
        return 0;
    // Rounds up without floating point: 8 mails give 15 / 8 = 1 page, 9 give 16 / 8 = 2, and 41
    // would give 6 but are cut to 5. No mails give 0 pages, which keeps the next button off on
    // page 1.
    const uint32_t count = m_nKind == kKindSystem ? g_pDaoMail->CountSystemMails() : g_pDaoMail->CountPlayerMails();
    return int32_t(std::min<uint32_t>(kMaxPages, (count + kRows - 1) / kRows));
}

void PnlMailList::UpdatePageLabel()
{
    if (!m_pLblPage)
        return;
    std::u16string text;
    FormatW(text, GetHUDString("IDS_PAGE_FMT").c_str(), m_nPage);
    m_pLblPage->SetCaption(text);
}

void PnlMailList::UpdatePageButtons()
{
    if (!m_pBtnPagePrior)
        return;
    m_pBtnPagePrior->Enable(m_nPage >= 2);
    m_pBtnPageNext->Enable(m_nPage < GetPageCount());
}

void PnlMailList::PriorPage()
{
    if (m_nPage <= 1)
        return;
    --m_nPage;
    UpdatePageLabel();
    UpdatePageButtons();
    ShowPage();
}

void PnlMailList::NextPage()
{
    if (m_nPage >= GetPageCount())
        return;
    ++m_nPage;
    UpdatePageLabel();
    UpdatePageButtons();
    ShowPage();
}

std::vector<const CMailEntry*> PnlMailList::SelectPage() const
{
    std::vector<const CMailEntry*> page;
    if (!g_pDaoMail)
        return page;
    // Page 2 starts at number 8 and takes numbers 8 to 15.
    const int32_t first = (m_nPage - 1) * kRows;
    int32_t number = 0;
    for (const std::string& id : m_MailIds) {
        const CMailEntry* mail = g_pDaoMail->GetMail(id.c_str());
        if (!mail)
            continue;
        if (number >= first && number < first + kRows)
            page.push_back(mail);
        // Counts only mails the spec still knows. An id whose mail was deleted uses up no number,
        // so the following mails move up and fill the gap without the id list being reloaded.
        ++number;
    }
    return page;
}

void PnlMailList::ShowPage()
{
    if (!m_pBtnOpenAll)
        return;
    // Clearing comes first so that rows beyond a short page stay blank and disabled. It also
    // removes all check marks; a running deletion chain is not affected, as it keeps its own copy
    // of the ids.
    ClearRows();
    if (!g_pDaoMail)
        return;
    if (m_MailIds.empty()) {
        m_pBtnOpenAll->Enable(false);
        UpdatePageButtons();
        return;
    }
    m_pBtnOpenAll->Enable(true);
    std::vector<const CMailEntry*> page = SelectPage();
    // A page whose mails are all gone falls back to the last one holding any.
    while (page.empty() && m_nPage >= 2) {
        // With 17 mails, page 3 holds one. Once that is deleted the page comes back empty and the
        // view steps to page 2. The loop ends at page 1 at the latest, even if no mail is left.
        --m_nPage;
        UpdatePageLabel();
        page = SelectPage();
    }
    for (size_t row = 0; row < page.size(); ++row)
        FillRow(int32_t(row), *page[row]);
    // ClearRows put the normal frame on each row, so the opened mail has to be marked again if it
    // is on this page.
    Highlight(m_strOpened);
    // Done last, because the fallback above may have lowered the page number.
    UpdatePageButtons();
}

void PnlMailList::ClearRows()
{
    if (!m_pChkCheckAll)
        return;
    m_pChkCheckAll->SetCheck(0);
    for (int32_t row = 0; row < kRows; ++row) {
        CHUDWindow* icon = m_pIcons[row];
        icon->Show(false);
        icon->SetBGStyle(m_pEmptyIcon);
        // An empty id marks the row as empty: OpenRow ignores it and DeleteChecked skips it.
        icon->GetProperties().SetString(kMailListIdProperty, std::string());
        icon->Enable(false);
        m_pRowButtons[row]->Enable(false);
        m_pRowButtons[row]->SetSplitStyle(m_pNormalFrame);
        m_pRowButtons[row]->SetTipsText(std::u16string(), false);
        GetRowTitle(row)->SetCaption(std::u16string());
        GetRowSender(row)->SetCaption(std::u16string());
        GetRowCaption(row)->SetCaption(std::u16string());
        CHUDTimerLabel* time = GetRowTime(row);
        time->SetFormatText(std::u16string());
        time->SetCaption(std::u16string());
        time->Show(false);
        GetRowCheck(row)->SetCheck(0);
        // The enabled state of the check box doubles as the sign that a row holds a mail.
        // CheckAll, OpenAll and the open-all answer rely on it, so only ClearRows and FillRow
        // should change it.
        GetRowCheck(row)->Enable(false);
    }
    UpdateDeleteButton();
}

void PnlMailList::FillRow(int32_t row, const CMailEntry& mail)
{
    // Frame and check mark are left alone in this method, so RefreshRowByMailId can redraw a row
    // without losing its highlight or its selection.
    const bool system = mail.nKind == kMailKindSystem;
    std::u16string sender;
    if (system)
        sender = GetHUDString("IDS_DLGMAIL_INBOXITEM_SENDER_SYS");
    else
        MultiByteToWide(mail.strSender.c_str(), sender, true);
    CHUDLabel* senderLabel = GetRowSender(row);
    CHUDLabel* titleLabel = GetRowTitle(row);
    senderLabel->SetCaption(sender);
    titleLabel->SetCaption(GetHUDString("IDS_DLGMAIL_INBOXITEM_LBLTITLE") + FormatMailTitle(mail.strTitle, mail.nKind));
    // A read mail gets one colour for sender and title, whoever sent it. Otherwise the sender's
    // colour tells system mail from player mail.
    if (mail.nState == kMailStateRead) {
        senderLabel->SetColorStyle(MailListColour(kMailListColourRead));
        titleLabel->SetColorStyle(MailListColour(kMailListColourRead));
    } else {
        senderLabel->SetColorStyle(
            MailListColour(system ? kMailListColourSystemSender : kMailListColourPlayerSender));
        titleLabel->SetColorStyle(MailListColour(kMailListColourTitle));
    }

    CHUDWindow* icon = m_pIcons[row];
    // Bit 0 wins: a value of 3 shows the bit 0 icon, 2 the bit 1 icon, and 4 the plain one.
    const int32_t iconStyle = (mail.nValue & 1) ? kMailListIconBit0
                              : (mail.nValue & 2) ? kMailListIconBit1
                                                  : kMailListIconPlain;
    icon->SetBGStyle(MailListBG(iconStyle));
    icon->GetProperties().SetString(kMailListIdProperty, mail.strMailId);
    icon->Show(true);
    icon->Enable(true);

    CHUDTimerLabel* time = GetRowTime(row);
    time->SetFormatText(std::u16string());
    time->SetUnitLimit(1);
    time->SetUnitKeys("IDS_TIME_DAY", "IDS_TIME_HOUR", "IDS_TIME_MINUTE", "IDS_TIME_SECOND");
    const float left = mail.GetRemainingSeconds();
    // Converting a float outside the range of uint32_t is undefined, so both ends are bounded.
    // 4294967040 is the largest float below 2^32; zero, negative and NaN values become 0.
    time->SetTime(left > 0.0f ? uint32_t(std::min(left, 4294967040.0f)) : 0u);
    time->Show(true);

    // A state other than these three leaves the caption blank.
    const char* caption = mail.nState == kMailStateUnread ? "IDS_DLGMAILOPEN_NOREAD"
                          : mail.nState == kMailStateRead ? "IDS_DLGMAILOPEN_READ"
                          : mail.nState == kMailStateUnpaid ? "IDS_DLGMAILOPEN_PAY"
                                                            : nullptr;
    GetRowCaption(row)->SetCaption(caption ? GetHUDString(caption) : std::u16string());

    // Payment comes before the sender: an unpaid system mail gets the pay hint, not the system
    // one.
    const char* hint = mail.nState == kMailStateUnpaid ? "IDS_DLGMAIL_INBOXITEM_HINT_PAYMAIL"
                       : system                        ? "IDS_DLGMAIL_INBOXITEM_HINT_SYS"
                                                       : "IDS_DLGMAIL_INBOXITEM_HINT_NORMAL";
    m_pRowButtons[row]->Enable(true);
    m_pRowButtons[row]->SetTipsText(GetHUDString(hint), true);
    GetRowCheck(row)->Enable(true);
}

std::string PnlMailList::GetRowMailId(int32_t row) const
{
    std::string id;
    // Bad row numbers and controls not yet bound give an empty id, so callers need only test for
    // empty.
    if (row >= 0 && row < kRows && m_pIcons[row])
        m_pIcons[row]->GetProperties().GetString(kMailListIdProperty, id);
    return id;
}

void PnlMailList::RefreshRowByMailId(const std::string& mailId)
{
    if (!g_pDaoMail || mailId.empty() || !m_pIcons[0])
        return;
    const CMailEntry* mail = g_pDaoMail->GetMail(mailId.c_str());
    if (!mail)
        return;
    // A mail that is not on the current page matches no row, and nothing is redrawn.
    for (int32_t row = 0; row < kRows; ++row)
        if (GetRowMailId(row) == mailId) {
            FillRow(row, *mail);
            return;
        }
}

void PnlMailList::Highlight(const std::string& mailId)
{
    // All rows are reset first, so at most the rows of the given mail stay marked. An empty id
    // simply removes the highlight.
    for (int32_t row = 0; row < kRows; ++row)
        m_pRowButtons[row]->SetSplitStyle(m_pNormalFrame);
    if (mailId.empty())
        return;
    for (int32_t row = 0; row < kRows; ++row)
        if (GetRowMailId(row) == mailId)
            m_pRowButtons[row]->SetSplitStyle(m_pSelectedFrame);
}

void PnlMailList::OpenRow(int32_t row)
{
    const std::string id = GetRowMailId(row);
    if (!id.empty())
        OpenMail(id);
}

void PnlMailList::OpenMail(const std::string& mailId)
{
    if (m_pIcons[0])
        Highlight(mailId);
    if (g_pDlgMailViewer)
        g_pDlgMailViewer->OpenMail(mailId);
    m_strOpened = mailId;
    // Emptied before the search, so the last mail of the list, or one that is not in it, leaves no
    // follower and OpenNextMail returns false.
    m_strNext.clear();
    auto it = std::find(m_MailIds.begin(), m_MailIds.end(), mailId);
    // The follower comes from the whole id list, not from the page, so it may lie on the next
    // page. With ids A, B, C, opening B remembers C.
    if (it != m_MailIds.end() && it + 1 != m_MailIds.end())
        m_strNext = *(it + 1);
}

bool PnlMailList::OpenNextMail()
{
    if (m_strNext.empty())
        return false;
    // The copy is needed: OpenMail takes a reference and clears m_strNext before it searches for
    // the id, so passing the member itself would make it search for an empty string.
    const std::string next = m_strNext;
    OpenMail(next);
    return true;
}

void PnlMailList::CheckAll()
{
    if (!m_pChkCheckAll)
        return;
    const int32_t state = m_pChkCheckAll->GetCheck();
    // Empty rows are forced to unchecked, so ticking the box on an empty page does not enable the
    // delete button.
    for (int32_t row = 0; row < kRows; ++row)
        GetRowCheck(row)->SetCheck(GetRowCheck(row)->IsEnable() ? state : 0);
    UpdateDeleteButton();
}

void PnlMailList::UpdateDeleteButton()
{
    if (!m_pBtnDelete)
        return;
    bool any = false;
    for (int32_t row = 0; row < kRows; ++row)
        any = any || GetRowCheck(row)->GetCheck() != 0;
    m_pBtnDelete->Enable(any);
}

void PnlMailList::DeleteChecked()
{
    if (!m_pBtnDelete)
        return;
    // The owner is asked only after OK was pressed: if the panel is no longer shown by then,
    // nothing is deleted.
    CHUDBoxOwner owner(this);
    if (CHUDMessageBox::Show(GetHUDString("IDS_DLGMAIL_INBOXITEM_DEL_PROMPT"), GetHUDString("IDS_PLEASE_CONFIRM"),
                             kHUDMessageBoxOK | kHUDMessageBoxCancel) != kHUDMessageBoxOK ||
        !owner.Shown())
        return;
    m_Pending.clear();
    for (int32_t row = 0; row < kRows; ++row) {
        // Rows and check marks are read after the confirmation, so the requests follow what the
        // page holds at that moment.
        const std::string id = GetRowMailId(row);
        if (GetRowCheck(row)->GetCheck() && !id.empty())
            m_Pending.push_back(id);
    }
    // One request at a time: the next leaves when this one is answered.
    if (!m_Pending.empty())
        SendMailOperate(kMailOperationDelete, m_Pending.front().c_str(), 0);
}

void PnlMailList::OpenAll()
{
    if (!m_pBtnOpenAll)
        return;
    // The parameter selects the inbox, so this reaches mails on other pages too, not just the
    // visible ones.
    SendMailOperate(kMailOperationOpenAll, "",
                    m_nKind == kKindSystem ? kMailListOpenAllSystem : kMailListOpenAllPlayer);
    for (int32_t row = 0; row < kRows; ++row)
        if (GetRowCheck(row)->IsEnable()) {
            // Blocks opening single mails until the server answers. The check boxes stay enabled
            // on purpose: OnEvent uses them to find the same rows and switch them back on.
            m_pIcons[row]->Enable(false);
            m_pRowButtons[row]->Enable(false);
        }
    m_pBtnOpenAll->Enable(false);
}

CHUDButton* PnlMailList::GetRowButton(int32_t row) const
{
    // The cast is unchecked and relies on OnInitPanel having verified the class. Before that the
    // entry is null, and an index outside 0 to 7 gives null as well; the other row accessors work
    // the same way.
    return row >= 0 && row < kRows ? static_cast<CHUDButton*>(m_pRowButtons[row]) : nullptr;
}

CHUDPicture* PnlMailList::GetRowIcon(int32_t row) const
{
    return row >= 0 && row < kRows ? static_cast<CHUDPicture*>(m_pIcons[row]) : nullptr;
}

CHUDLabel* PnlMailList::GetRowTitle(int32_t row) const
{
    return row >= 0 && row < kRows ? static_cast<CHUDLabel*>(m_pTitles[row]) : nullptr;
}

CHUDLabel* PnlMailList::GetRowSender(int32_t row) const
{
    return row >= 0 && row < kRows ? static_cast<CHUDLabel*>(m_pSenders[row]) : nullptr;
}

CHUDTimerLabel* PnlMailList::GetRowTime(int32_t row) const
{
    return row >= 0 && row < kRows ? static_cast<CHUDTimerLabel*>(m_pTimes[row]) : nullptr;
}

CHUDLabel* PnlMailList::GetRowCaption(int32_t row) const
{
    return row >= 0 && row < kRows ? static_cast<CHUDLabel*>(m_pCaptions[row]) : nullptr;
}

CHUDCheckBox* PnlMailList::GetRowCheck(int32_t row) const
{
    return row >= 0 && row < kRows ? static_cast<CHUDCheckBox*>(m_pChecks[row]) : nullptr;
}

uint32_t PnlMailList::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_O2C_MAIL_LIST_ADD:
        if (g_pSoundSampleMgr)
            g_pSoundSampleMgr->PlaySoundEx(kNewMailSound, 0, -1, 0);
        [[fallthrough]];
    case INLMSG_O2C_MAIL_LIST_INIT:
        // The ids must be reloaded before the page is drawn, since ShowPage works only from the
        // stored list.
        ReloadMailIds();
        ShowPage();
        break;
    case INLMSG_S2C_PLAYER_LOGOUT: ResetView(); break;
    case INLMSG_S2O_MAIL_OPERATE_RESPONSE: {
        const MailOperateResult answer = ReadMailOperateResult(reader);
        if (answer.operation == kMailOperationDelete) {
            // Only the answer to this panel's own request moves the chain on:
            // a delete from the viewer or the other inbox must not send the
            // request still waiting for its answer a second time.
            auto it = std::find(m_Pending.begin(), m_Pending.end(), answer.mailId);
            if (it != m_Pending.end()) {
                // Happens whatever the result was, so one refused deletion does not stop the rest.
                // With A, B and C checked, A is sent first, its answer sends B, B's answer sends
                // C, and C's answer empties the list.
                m_Pending.erase(it);
                if (!m_Pending.empty())
                    SendMailOperate(kMailOperationDelete, m_Pending.front().c_str(), 0);
            }
            // Runs for deletions requested elsewhere too, since the mail may be on this page.
            if (answer.result == kMailResultDone)
                ShowPage();
        } else if (answer.operation == kMailOperationReturn) {
            if (answer.result == kMailResultDone)
                ShowPage();
        } else if (answer.operation == kMailOperationOpenAll && m_pBtnOpenAll) {
            for (int32_t row = 0; row < kRows; ++row)
                if (GetRowCheck(row)->IsEnable()) {
                    m_pIcons[row]->Enable(true);
                    m_pRowButtons[row]->Enable(true);
                }
            // Undoes the lock set by OpenAll without looking at the result, so a refused request
            // does not leave the rows disabled.
            m_pBtnOpenAll->Enable(true);
        }
        break;
    }
    default: break;
    }
    return 1;
}
