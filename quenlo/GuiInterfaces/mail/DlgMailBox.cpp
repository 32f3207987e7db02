/*
 * Runs the mail window: it loads three panels, shows the one whose radio button is checked, and
 * builds and parses the mail requests that the viewer shares. Opening the window selects the
 * player inbox, reloads both lists and opens the package window beside it; hiding it undoes this
 * and also closes the viewer. Events drive the visibility and the caption, while DlgMailViewer
 * calls in to refresh rows, open the next mail or start a reply. The panels must exist before the
 * radio handlers can switch them.
 */
#include "DlgMailBox.h"

#include "CharSelRecords.h"
#include "DAOMail.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "DlgMailViewer.h"
#include "DlgPackage.h"
#include "HUDButton.h"
#include "HUDPanel.h"
#include "HUDRadioButton.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvText.h"
#include "PlayerStatus.h"
#include "PnlMailList.h"
#include "PnlMailSend.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "iltmessage.h"
#include "utlCommon.h"

namespace {

constexpr const char* kMailBoxSource = "DlgMailBox";
constexpr int32_t kMailBoxEventClick = 107;
constexpr int32_t kMailBoxEventRadio = 109;
constexpr int32_t kMailBoxKeyEscape = 27;
constexpr size_t kMailTitleLength = 12;
// The id field of a mail answer is read into a buffer of this size.
constexpr uint32_t kMailIdBuffer = 128;

// The constructor and the destructor both walk this table, so registrations stay matched; a new
// event also needs a case in OnEvent.
const uint32_t kMailBoxEvents[] = {INLMSG_S2C_PLAYER_LOGOUT, INLMSG_MAIL_SHOW, INLMSG_O2C_MAIL_LIST_INIT,
                                   INLMSG_O2C_MAIL_LIST_ADD};

template <typename T>
bool MailBoxBind(CHUDDialog* dialog, T*& member, const char* name, const char* memberName, int line)
{
    // The cast also rejects a control that exists under the name but has another type, so a layout
    // mistake is logged here instead of failing at first use.
    member = dynamic_cast<T*>(dialog->FindChildByName(name));
    if (!member)
        LogLoadControlFailed(memberName, kMailBoxSource, line);
    return member != nullptr;
}

// The first 'count' UTF-16 units, one less when the cut would split a pair.
std::u16string MailCut(const std::u16string& text, size_t count)
{
    if (text.size() <= count)
        return text;
    // Cutting at 12 when unit 11 is the first half of a pair keeps 11 units, since a lone half is
    // not valid text.
    size_t keep = count;
    if (keep > 0 && text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF)
        --keep;
    return text.substr(0, keep);
}

} // namespace

MailOperateResult ReadMailOperateResult(IMessageReader* reader)
{
    MailOperateResult out;
    if (!reader)
        return out;
    // The reads follow the order of the message and each one moves the reader on, so they cannot
    // be swapped. A null reader has already returned zeros and an empty id.
    out.operation = reader->ReadBits(32);
    out.result = reader->ReadBits(32);
    char id[kMailIdBuffer] = {};
    reader->ReadString(id, sizeof(id));
    // Forces an end to the text whatever ReadString left in the last byte.
    id[sizeof(id) - 1] = 0;
    out.mailId = id;
    return out;
}

void SendMailOperate(uint32_t operation, const char* mailId, uint32_t parameter)
{
    CShellRequest(INLMSG_C2S_MAIL_OPERATE).U32(operation).U32(parameter).Text(mailId ? mailId : "").ToServer(0);
}

std::u16string FormatMailTitle(const std::string& titleUtf8, uint32_t kind)
{
    std::u16string title;
    MultiByteToWide(titleUtf8.c_str(), title, true);
    // The prefix is added before the cut and counts towards the 12. A prefix of 4 and a title of
    // 10 make 14 units, which become 12 plus "..", again 14.
    if (kind == kMailKindReturned)
        title = GetHUDString("IDS_PNLMAIL_BACK_SUFIX") + title;
    if (title.size() > kMailTitleLength)
        title = MailCut(title, kMailTitleLength) + u"..";
    return title;
}

DlgMailBox::DlgMailBox() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgMailBox, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kMailBoxEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgMailBox::OnEvent));
}

DlgMailBox::~DlgMailBox()
{
    if (g_pDlgMailBox == this)
        g_pDlgMailBox = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kMailBoxEvents)
            events->Unregister(eventId, this);
}

int DlgMailBox::OnCreate()
{
    if (!CHUDDialog::OnCreate())
        return 0;
    // A panel whose layout fails is removed again, and fails the dialog.
    m_pPlayerInbox = LoadPanelUi<PnlMailList>("DlgMail_Inbox.xml", this);
    if (!m_pPlayerInbox)
        return 0;
    m_pSystemInbox = LoadPanelUi<PnlMailList>("DlgMail_Inbox.xml", this);
    if (!m_pSystemInbox)
        return 0;
    m_pOutbox = LoadPanelUi<PnlMailSend>("DlgMail_Outbox.xml", this);
    if (!m_pOutbox)
        return 0;
    // Both inboxes come from the same layout, so only this call makes them list different mails.
    m_pPlayerInbox->SetListKind(PnlMailList::kKindPlayer);
    m_pSystemInbox->SetListKind(PnlMailList::kKindSystem);
    return 1;
}

int DlgMailBox::OnInitDialog()
{
    // The chain stops at the first control that is missing. Handlers are added only once all five
    // are bound, so they can use the members without checks.
    if (!MailBoxBind(this, m_pRadList, "DlgMail_RadP2PInbox", "m_ui.m_pRadList", __LINE__) ||
        !MailBoxBind(this, m_pRadListSys, "DlgMail_RadSystemInbox", "m_ui.m_pRadListSys", __LINE__) ||
        !MailBoxBind(this, m_pRadSend, "DlgMail_RadOutbox", "m_ui.m_pRadSend", __LINE__) ||
        !MailBoxBind(this, m_pBtnHelp, "DlgMail_BtnHelp", "m_ui.m_pBtnHelp", __LINE__) ||
        !MailBoxBind(this, m_pBtnClose, "DlgMail_BtnClose", "m_ui.m_pBtnClose", __LINE__))
        return 0;
    for (CHUDRadioButton* radio : {m_pRadList, m_pRadListSys, m_pRadSend})
        radio->AddEventHandler(this, kMailBoxEventRadio, [this](CHUDMessage*) { ShowTabPanels(); });
    m_pBtnHelp->AddEventHandler(this, kMailBoxEventClick, [this](CHUDMessage*) { ShowHelp(); });
    m_pBtnClose->AddEventHandler(this, kMailBoxEventClick, [this](CHUDMessage*) { Show(false); });
    return 1;
}

void DlgMailBox::ShowTabPanels()
{
    if (!m_pRadList)
        return;
    // The panels follow the radio buttons and never the other way round: change the check first,
    // then call this.
    if (m_pPlayerInbox)
        m_pPlayerInbox->Show(m_pRadList->GetCheck() != 0);
    if (m_pSystemInbox)
        m_pSystemInbox->Show(m_pRadListSys->GetCheck() != 0);
    if (m_pOutbox)
        m_pOutbox->Show(m_pRadSend->GetCheck() != 0);
}

void DlgMailBox::RefreshMailRows(const std::string& mailId)
{
    // The caller has only the mail's id, not the inbox it is listed in, so both are asked.
    for (PnlMailList* inbox : {m_pPlayerInbox, m_pSystemInbox})
        if (inbox)
            inbox->RefreshRowByMailId(mailId);
}

void DlgMailBox::OpenNextAfterDelete(const std::string& mailId)
{
    for (PnlMailList* inbox : {m_pPlayerInbox, m_pSystemInbox})
        if (inbox && inbox->GetOpenedMailId() == mailId)
            inbox->OpenNextMail();
}

void DlgMailBox::StartReply(const std::u16string& recipient, const std::u16string& title)
{
    if (!m_pRadSend || !m_pOutbox)
        return;
    // The check has to be set before ShowTabPanels, which reads it to decide what is visible.
    m_pRadSend->SetCheck(1);
    m_pOutbox->Show(true);
    ShowTabPanels();
    m_pOutbox->SetRecipient(recipient, false);
    // The prefix counts towards the 12 here too, but no dots are added. A 3-unit prefix before a
    // 14-unit title is cut from 17 to 12.
    m_pOutbox->SetTitle(MailCut(GetHUDString("IDS_PNLMAIL_RE_SUFIX") + title, kReplyTitleLength));
    m_pOutbox->UpdateSendButton();
}

void DlgMailBox::UpdateCaption()
{
    if (!g_pDaoMail)
        return;
    // The kinds are counted apart and the limit itself is not full: 40 player and 40 system mails
    // keep the normal caption, while 41 of either kind change it.
    const bool full = g_pDaoMail->CountSystemMails() > kFullCount || g_pDaoMail->CountPlayerMails() > kFullCount;
    SetCaption(GetHUDString(full ? "IDS_DLGMAIL_FULL" : "IDS_DLGMAIL"));
}

void DlgMailBox::ShowHelp()
{
    // The help topic belongs to the visible tab, so it is read from the first visible child that
    // is a panel. Without such a panel or a HelpID nothing opens.
    CHUDWindow* page = FindChildIf(
        [](CHUDWindow* window, void*) { return dynamic_cast<CHUDPanel*>(window) && window->IsVisible(); }, nullptr);
    int32_t topic = 0;
    if (page && page->GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

void DlgMailBox::OnShow()
{
    if (g_pDlgPackage)
        g_pDlgPackage->Show(true);
    // Paired with RemovePlayerStatus in OnHide; an early return added to either method would leave
    // the status out of step.
    AddPlayerStatus(kPlayerStatus);
    // The window opens on the player inbox whichever tab was last used.
    if (m_pRadList)
        m_pRadList->SetCheck(1);
    ShowTabPanels();
    for (PnlMailList* inbox : {m_pPlayerInbox, m_pSystemInbox})
        if (inbox)
            inbox->ReloadMailIds();
    CHUDDialog::OnShow();
}

void DlgMailBox::OnHide()
{
    if (g_pDlgPackage)
        g_pDlgPackage->Show(false);
    if (g_pDlgMailViewer)
        g_pDlgMailViewer->Show(false);
    // The outbox starts a new mail and gives its items back.
    if (m_pOutbox)
        m_pOutbox->OnPanelHide();
    RemovePlayerStatus(kPlayerStatus);
    SendGUIControl(GUICONTROL_CLOSED, kGuiControlFlag);
    CHUDDialog::OnHide();
}

void DlgMailBox::OnKeyDown(CHUDKeyMessage* message)
{
    // Escape is used up here and does not reach the base class.
    if (message && message->m_Key == kMailBoxKeyEscape) {
        Show(false);
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

uint32_t DlgMailBox::OnEvent(uint32_t eventId, IMessageReader*)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGOUT: Show(false); break;
    case INLMSG_MAIL_SHOW: Show(true); break;
    case INLMSG_O2C_MAIL_LIST_INIT:
    case INLMSG_O2C_MAIL_LIST_ADD: UpdateCaption(); break;
    default: break;
    }
    return 1;
}
