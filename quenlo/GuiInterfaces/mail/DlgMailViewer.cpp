/*
 * Shows one mail with its text, money and attachments, and sends the player's choices about it as
 * requests. OpenMail asks the server for the mail and fills the header from the mail spec at once;
 * the body and items follow when the detail answer reaches OnEvent. Buttons and slots change no
 * mail themselves: the view is updated when the matching answer arrives. The id in m_strMailId
 * ties it together, since answers for another mail must not touch the view. m_nMailState keeps the
 * state read at opening, and m_nPaid records a payment made since.
 */
#include "DlgMailViewer.h"

#include "CharSelRecords.h"
#include "DAOMail.h"
#include "DAOPartner.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "DlgMailBox.h"
#include "GuiTextFormats.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDMultilineEditBox.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "ItemHelpers.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "TrumpSpec.h"
#include "iltmessage.h"
#include "utlCommon.h"

namespace {

constexpr const char* kViewerSource = "DlgMailViewer";
constexpr int32_t kViewerEventClick = 107;
constexpr int32_t kViewerEventSlotDown = 7;
constexpr int32_t kViewerEventDragQuery = 1;
constexpr uint32_t kViewerDragAccepted = 1;
constexpr int32_t kViewerBagSlotKind = 2;
constexpr int32_t kViewerKeyEscape = 27;
constexpr int32_t kViewerItemRecord = 2;
// Any higher currency type has no text.
constexpr uint32_t kViewerLastCurrency = 11;

// Used for both registering and unregistering, so an event added here is also released. OnEvent
// needs a case for it.
const uint32_t kViewerEvents[] = {INLMSG_S2O_MAIL_DETAIL_RESPONSE, INLMSG_S2O_MAIL_OPERATE_RESPONSE,
                                  INLMSG_MAIL_TRUMP_INFO_UPDATE, INLMSG_O2C_MAIL_PARTNER_UPDATE,
                                  INLMSG_S2C_PLAYER_LOGOUT};

template <typename T>
bool ViewerBind(CHUDDialog* dialog, T*& member, const char* name, const char* memberName, int line)
{
    member = dynamic_cast<T*>(dialog->FindChildByName(name));
    if (!member)
        LogLoadControlFailed(memberName, kViewerSource, line);
    return member != nullptr;
}

// The mail body stores its line breaks as the two characters "\n".
std::u16string ViewerBodyText(const std::string& utf8)
{
    std::u16string text;
    MultiByteToWide(utf8.c_str(), text, true);
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The four characters a, backslash, n, b become three: a, line break, b. A backslash at
        // the end or before another character is kept, and i + 1 is checked first so the
        // look-ahead stays inside the text.
        if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
            out += u'\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

const CMailEntry* ViewerMail(const std::string& id)
{
    // Looks the entry up afresh on each call, so callers see the spec's current state. A result
    // that is not null also proves that g_pDaoMail is set, which Pay relies on.
    return g_pDaoMail && !id.empty() ? g_pDaoMail->GetMail(id.c_str()) : nullptr;
}

} // namespace

DlgMailViewer::DlgMailViewer() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgMailViewer, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kViewerEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgMailViewer::OnEvent));
}

DlgMailViewer::~DlgMailViewer()
{
    if (g_pDlgMailViewer == this)
        g_pDlgMailViewer = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kViewerEvents)
            events->Unregister(eventId, this);
}

int DlgMailViewer::OnInitDialog()
{
    if (!LoadControlArray(this, m_pSlots, "DlgMail_Open_Slot%d", 0, kSlots - 1))
        return 0;
    // This check is what allows the static_cast to CHUDSlot in the handlers' setup and in GetSlot.
    for (CHUDWindow* slot : m_pSlots)
        if (!dynamic_cast<CHUDSlot*>(slot)) {
            LogLoadControlFailed("m_ui.m_pSlots", kViewerSource, __LINE__);
            return 0;
        }
    // These controls are only required to exist. The pointer is overwritten on each pass and not
    // kept.
    CHUDWindow* decoration = nullptr;
    for (const char* name : {"DlgMail_Open_Frm", "DlgMail_Open_FrmTextBG", "DlgMail_Open_FrmAnnexBG",
                             "DlgMail_Open_FrmBtnPayGetArea", "DlgMail_Open_PicBtnPay2GetBG"})
        if (!ViewerBind(this, decoration, name, name, __LINE__))
            return 0;
    if (!ViewerBind(this, m_pPicType, "DlgMail_Open_SlotFrom", "m_ui.m_pPicType", __LINE__) ||
        !ViewerBind(this, m_pLblFrom, "DlgMail_Open_LblFrom", "m_ui.m_pLblFrom", __LINE__) ||
        !ViewerBind(this, m_pLblTitle, "DlgMail_Open_LblTitle", "m_ui.m_pLblTitle", __LINE__) ||
        !ViewerBind(this, m_pEdtSubject, "DlgMail_Open_EdtSubject", "m_ui.m_pEdtSubject", __LINE__) ||
        !ViewerBind(this, m_pLblPay, "DlgMail_Open_LblPay", "m_ui.m_pLblPay", __LINE__) ||
        !ViewerBind(this, m_pLblPayInfo, "DlgMail_Open_LblPayInfo", "m_ui.m_pLblPayInfo", __LINE__) ||
        !ViewerBind(this, m_pBtnPay4Get, "DlgMail_Open_BtnPay2Get", "m_ui.m_pBtnPay4Get", __LINE__) ||
        !ViewerBind(this, m_pBtnTakeMoney, "DlgMail_Open_BtnTakeMoney", "m_ui.m_pBtnTakeMoney", __LINE__) ||
        !ViewerBind(this, m_pBtnReply, "DlgMail_Open_BtnReply", "m_ui.m_pBtnReply", __LINE__) ||
        !ViewerBind(this, m_pBtnRTS, "DlgMail_Open_BtnUntread", "m_ui.m_pBtnRTS", __LINE__) ||
        !ViewerBind(this, m_pBtnDelete, "DlgMail_Open_BtnDelete", "m_ui.m_pBtnDelete", __LINE__) ||
        !ViewerBind(this, m_pBtnHelp, "DlgMail_Open_BtnHelp", "m_ui.m_pBtnHelp", __LINE__) ||
        !ViewerBind(this, m_pBtnClose, "DlgMail_Open_BtnClose", "m_ui.m_pBtnClose", __LINE__))
        return 0;

    for (int32_t i = 0; i < kSlots; ++i) {
        auto* slot = static_cast<CHUDSlot*>(m_pSlots[i]);
        slot->SetSlotKind(kSlotKind);
        slot->SetSlotIndex(i);
        // Pressed, never dragged out.
        slot->EnableDrag(false);
        // The index is captured by value, so each slot reports its own number after the loop has
        // ended.
        slot->AddEventHandler(this, kViewerEventSlotDown, [this, i](CHUDMessage*) { ClickAttachment(i); });
        slot->AddEventHandler(this, kViewerEventDragQuery, [](CHUDMessage* message) {
            auto* drag = static_cast<CHUDDragMessage*>(message);
            auto* source = drag ? dynamic_cast<CHUDSlot*>(drag->GetSource()) : nullptr;
            // A drag is marked as accepted only when it comes from a slot of kind 2 that allows
            // dragging. A null message leaves source null and is ignored.
            if (source && source->CanDrag() && source->GetSlotKind() == kViewerBagSlotKind)
                drag->SetResultFlags(kViewerDragAccepted, 1);
        });
    }
    m_pBtnPay4Get->AddEventHandler(this, kViewerEventClick, [this](CHUDMessage*) { Pay(); });
    m_pBtnTakeMoney->AddEventHandler(this, kViewerEventClick, [this](CHUDMessage*) { TakeMoney(); });
    m_pBtnReply->AddEventHandler(this, kViewerEventClick, [this](CHUDMessage*) { Reply(); });
    m_pBtnRTS->AddEventHandler(this, kViewerEventClick, [this](CHUDMessage*) { ReturnToSender(); });
    m_pBtnDelete->AddEventHandler(this, kViewerEventClick, [this](CHUDMessage*) { Delete(); });
    m_pBtnHelp->AddEventHandler(this, kViewerEventClick, [this](CHUDMessage*) { ShowHelp(); });
    m_pBtnClose->AddEventHandler(this, kViewerEventClick, [this](CHUDMessage*) { Show(false); });
    // Comes last because it uses the labels, buttons and slots bound above.
    ClearView();
    return 1;
}

void DlgMailViewer::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kViewerKeyEscape) {
        Show(false);
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

CHUDSlot* DlgMailViewer::GetSlot(int32_t index) const
{
    // Gives null outside 0 to kSlots - 1, so callers with an unchecked index must test the result.
    return index >= 0 && index < kSlots ? static_cast<CHUDSlot*>(m_pSlots[index]) : nullptr;
}

void DlgMailViewer::ClearView()
{
    // The label stands for all bound controls: while it is null, OnInitDialog has not got that far
    // and there is nothing to clear.
    if (!m_pLblFrom)
        return;
    m_pLblFrom->SetCaption(std::u16string());
    m_pLblTitle->SetCaption(std::u16string());
    m_pBtnPay4Get->Show(false);
    m_pBtnTakeMoney->Show(false);
    m_pEdtSubject->SetText(std::u16string());
    m_pLblPay->SetCaption(std::u16string());
    for (int32_t i = 0; i < kSlots; ++i) {
        GetSlot(i)->SetObject(nullptr);
        GetSlot(i)->Enable(false);
        // The flag alone says whether m_Items[i] counts. The old item data stays in the array and
        // must not be read while the flag is false.
        m_bFilled[i] = false;
    }
}

void DlgMailViewer::OpenMail(const std::string& mailId)
{
    if (!m_pLblFrom)
        return;
    // Only asks for the detail; the body and the attachments stay empty until
    // INLMSG_S2O_MAIL_DETAIL_RESPONSE arrives and ShowDetail runs.
    SendMailOperate(kMailOperationRead, mailId.c_str(), 0);
    m_strMailId = mailId;
    // A payment belongs to the mail it was made for.
    m_nPaid = 0;
    // Has to run before the header is filled, as it would wipe the new sender and title.
    ClearView();
    if (const CMailEntry* mail = ViewerMail(mailId)) {
        const bool system = mail->nKind == kMailKindSystem;
        std::u16string sender;
        if (system) {
            sender = GetHUDString("IDS_DLGMAILOPEN_SENDER_SYS");
        } else {
            std::u16string name;
            MultiByteToWide(mail->strSender.c_str(), name, true);
            FormatW(sender, GetHUDString("IDS_DLGMAILOPEN_SENDER").c_str(), name);
        }
        m_pLblFrom->SetCaption(sender);
        m_pLblTitle->SetCaption(GetHUDString("IDS_DLGMAILOPEN_SENDER_TITLE") +
                                FormatMailTitle(mail->strTitle, mail->nKind));
        if (CHUDRes* res = GetHUDRes())
            m_pPicType->SetBGStyle(res->GetBGStyle(system ? kSystemPicture : kPlayerPicture));
        // Copies, not references: later changes in the spec do not reach them. ClickAttachment
        // compares this copy with the live entry to tell which of the two still says unpaid.
        m_nMailState = mail->nState;
        m_nMailKind = mail->nKind;
        // System mail can be neither answered nor returned, and a mail that was already returned
        // can be answered but not sent back again.
        m_pBtnReply->Enable(!system);
        m_pBtnRTS->Enable(!system && mail->nKind != kMailKindReturned);
        // Reads the state and kind set just above, so it must follow them.
        UpdateDeleteButton();
    }
    Show(true);
}

void DlgMailViewer::UpdateDeleteButton()
{
    // An unpaid mail cannot be deleted unless it came back to its sender.
    m_pBtnDelete->Enable(m_nMailState != kMailStateUnpaid || m_nMailKind == kMailKindReturned || m_nPaid != 0);
}

std::u16string DlgMailViewer::MoneyText() const
{
    const MAIL_DETAIL* detail = g_pDaoMail ? g_pDaoMail->GetCurrentMail() : nullptr;
    // Type 11 is the last one with a text. From 12 on the result is empty, and so it is without a
    // current detail.
    if (!detail || detail->byPayKind > kViewerLastCurrency)
        return std::u16string();
    return FormatCost(detail->byPayKind, detail->nPayAmount, 0);
}

void DlgMailViewer::ShowDetail()
{
    // The view is emptied before the checks below, so a missing mail or detail leaves no trace of
    // what was drawn before.
    m_pEdtSubject->SetText(std::u16string());
    m_pLblPay->SetCaption(std::u16string());
    for (int32_t i = 0; i < kSlots; ++i) {
        GetSlot(i)->SetObject(nullptr);
        GetSlot(i)->Enable(false);
        m_bFilled[i] = false;
    }
    const MAIL_DETAIL* detail = g_pDaoMail ? g_pDaoMail->GetCurrentMail() : nullptr;
    if (!ViewerMail(m_strMailId) || !detail)
        return;
    m_pEdtSubject->SetText(ViewerBodyText(detail->strBody));
    if (detail->nPayAmount != 0) {
        // The same amount means two things: a price still owed, with the pay button, or money
        // waiting to be collected, with the take button. Only one of the two buttons is shown.
        const bool unpaid = m_nMailState == kMailStateUnpaid;
        m_pBtnPay4Get->Show(unpaid);
        m_pBtnTakeMoney->Show(!unpaid);
        std::u16string line;
        FormatW(line,
                GetHUDString(unpaid ? "IDS_DLGMAILOPEN_NEEDPAY_MONEY_FMT" : "IDS_DLGMAILOPEN_HAVE_MONEY_FMT").c_str(),
                MoneyText());
        m_pLblPay->SetCaption(line);
        m_pLblPay->Show(true);
    } else {
        m_pBtnPay4Get->Show(false);
        m_pBtnTakeMoney->Show(false);
        m_pLblPay->Show(false);
    }
    for (const ITEM_INSTANCE& item : detail->vItems) {
        // The slot number comes from the message and indexes two arrays, so one past the end must
        // be skipped before the writes below.
        if (item.bySlot >= kSlots)
            continue;
        // The item is copied because RefreshLateDetails may redraw the slot later, and
        // PutAttachment reads only from m_Items.
        m_Items[item.bySlot] = item;
        m_bFilled[item.bySlot] = true;
        PutAttachment(item.bySlot);
    }
}

void DlgMailViewer::PutAttachment(int32_t index)
{
    const ItemImage* item = &m_Items[index];
    CItemSlotObject* object = nullptr;
    // The item's guid decides the kind of object: talisman details are tried first, then a partner
    // record, and anything else is drawn as a plain item. Details that have not arrived yet also
    // end up as a plain item, and RefreshLateDetails puts that right.
    if (const TrumpDetail* talisman = g_pTrumpSpec ? g_pTrumpSpec->GetTrumpDetail(item->szGuid) : nullptr)
        object = CreateEquipSlotObject(item, talisman);
    else if (const PartnerRecord* partner =
                 g_pDaoFellow ? g_pDaoFellow->GetPartnerDetailByGuid(item->szGuid) : nullptr)
        object = CreateItemInstanceSlotObject(partner, item);
    else
        object = CreateItemSlotObject(item, kViewerItemRecord);
    CHUDSlot* slot = GetSlot(index);
    slot->Enable(true);
    slot->SetObject(object);
    if (!object)
        return;
    UpdateSlotUsableState(slot, item);
    // Items of an unpaid mail are visible but marked unusable. The answer to the payment removes
    // the mark.
    if (m_nMailState == kMailStateUnpaid && !m_nPaid)
        slot->AddObjectState(kSlotStateNoUse);
}

void DlgMailViewer::RefreshLateDetails(bool talisman)
{
    for (int32_t i = 0; i < kSlots; ++i) {
        auto* object = m_bFilled[i] ? dynamic_cast<CItemSlotObject*>(GetSlot(i)->GetObject()) : nullptr;
        if (!object)
            continue;
        // True looks for missing talisman details, false for missing partner records. Ordinary
        // items lack both and are simply rebuilt the same way; slots that already have the detail
        // are left alone.
        const bool lacking = talisman ? object->GetTrump() == nullptr : object->GetPartnerRecord() == nullptr;
        if (lacking)
            PutAttachment(i);
    }
}

CHUDSlot* DlgMailViewer::FindAttachmentSlot(uint32_t templateId) const
{
    // With several attachments of one template the lowest slot wins; null means none matches.
    for (int32_t i = 0; i < kSlots; ++i) {
        CHUDSlot* slot = GetSlot(i);
        auto* object = slot ? dynamic_cast<CItemSlotObject*>(slot->GetObject()) : nullptr;
        const ItemImage* item = object ? object->GetItem() : nullptr;
        if (item && item->nTemplateId == templateId)
            return slot;
    }
    return nullptr;
}

void DlgMailViewer::ClickAttachment(int32_t index)
{
    CHUDSlot* slot = GetSlot(index);
    if (!slot || !slot->GetObject())
        return;
    // Pressing an item of an unpaid mail offers the payment instead of taking it.
    if (m_nMailState == kMailStateUnpaid && m_nPaid == 0) {
        Pay();
        return;
    }
    const CMailEntry* mail = ViewerMail(m_strMailId);
    // Reached when this view counts the mail as paid or free but the spec's entry still says
    // unpaid. The player gets a notice and no request is sent.
    if (mail && mail->nState == kMailStateUnpaid) {
        CHUDMessageBox::Show(GetHUDString("IDS_DLGMAILOPEN_UNPAID_PROMPT"), GetHUDString("IDS_PLEASE_CONFIRM"),
                             kHUDMessageBoxOK);
        return;
    }
    // The slot is sent as a bit, so slot 3 becomes 1 << 3 = 8. The answer uses the same bits.
    SendMailOperate(kMailOperationTakeItems, m_strMailId.c_str(), 1u << index);
}

void DlgMailViewer::Pay()
{
    const CMailEntry* mail = ViewerMail(m_strMailId);
    // The current detail is needed as well as the entry, because MoneyText takes the price in the
    // prompt from it.
    if (!mail || mail->nState != kMailStateUnpaid || !g_pDaoMail->GetCurrentMail())
        return;
    std::u16string prompt;
    FormatW(prompt, GetHUDString("IDS_DLGMAILOPEN_WILLPAY_PROMPT").c_str(), MoneyText());
    // The payment is for the mail shown when asked: a reply while the box is
    // up (a delete done) may open the next mail in this viewer.
    const std::string mailId = m_strMailId;
    // Created before the box opens, so that Shown can be asked once it has closed. Shown is tested
    // ahead of m_strMailId, and that order should stay.
    CHUDBoxOwner owner(this);
    if (CHUDMessageBox::Show(prompt, GetHUDString("IDS_PLEASE_CONFIRM"), kHUDMessageBoxOK | kHUDMessageBoxCancel) !=
            kHUDMessageBoxOK ||
        !owner.Shown() || m_strMailId != mailId)
        return;
    // Looked up again because the first pointer dates from before the box, and the mail may have
    // been paid or removed in the meantime.
    const CMailEntry* again = ViewerMail(mailId);
    if (again && again->nState == kMailStateUnpaid)
        SendMailOperate(kMailOperationPay, mailId.c_str(), 0);
}

void DlgMailViewer::TakeMoney()
{
    // The money line and its button stay visible until the answer reports success.
    SendMailOperate(kMailOperationTakeMoney, m_strMailId.c_str(), 0);
}

void DlgMailViewer::Reply()
{
    const CMailEntry* mail = ViewerMail(m_strMailId);
    // The reply form belongs to the mail box window, so without it there is nowhere to write.
    if (!mail || !g_pDlgMailBox)
        return;
    std::u16string sender;
    MultiByteToWide(mail->strSender.c_str(), sender, true);
    // The title passed on is already shortened to the form shown here, and StartReply cuts it once
    // more after adding its prefix.
    g_pDlgMailBox->StartReply(sender, FormatMailTitle(mail->strTitle, mail->nKind));
}

void DlgMailViewer::ReturnToSender()
{
    if (!m_strMailId.empty())
        SendMailOperate(kMailOperationReturn, m_strMailId.c_str(), 0);
}

void DlgMailViewer::Delete()
{
    if (m_strMailId.empty())
        return;
    // Guards the question in the same way as Pay: the copy makes sure that the mail deleted is the
    // one the player was asked about, even if the viewer has moved on.
    const std::string mailId = m_strMailId;
    CHUDBoxOwner owner(this);
    if (CHUDMessageBox::Show(GetHUDString("IDS_DLGMAIL_INBOXITEM_DEL_PROMPT"), GetHUDString("IDS_PLEASE_CONFIRM"),
                             kHUDMessageBoxOK | kHUDMessageBoxCancel) == kHUDMessageBoxOK &&
        owner.Shown() && m_strMailId == mailId)
        SendMailOperate(kMailOperationDelete, mailId.c_str(), 0);
}

void DlgMailViewer::ShowHelp()
{
    int32_t topic = 0;
    // Unlike the mail box, which asks its visible panel, the viewer has a single topic among its
    // own properties.
    if (GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

uint32_t DlgMailViewer::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    // Events are registered in the constructor, so they can arrive before OnInitDialog has bound
    // any control.
    if (!m_pLblFrom)
        return 1;
    switch (eventId) {
    case INLMSG_S2O_MAIL_DETAIL_RESPONSE: {
        // The mail spec matches each detail to the read request it answers:
        // one for a mail no longer shown is not drawn into the view.
        const MAIL_DETAIL* detail = g_pDaoMail ? g_pDaoMail->GetCurrentMail() : nullptr;
        if (detail && !m_strMailId.empty() && detail->strMailId == m_strMailId)
            ShowDetail();
        break;
    }
    case INLMSG_MAIL_TRUMP_INFO_UPDATE: RefreshLateDetails(true); break;
    case INLMSG_O2C_MAIL_PARTNER_UPDATE: RefreshLateDetails(false); break;
    case INLMSG_S2C_PLAYER_LOGOUT:
        ClearView();
        // With the id empty, detail and operation answers that arrive late no longer match this
        // view.
        m_strMailId.clear();
        break;
    case INLMSG_S2O_MAIL_OPERATE_RESPONSE: {
        const MailOperateResult answer = ReadMailOperateResult(reader);
        // Worked out before the switch, because opening the next mail below changes m_strMailId.
        const bool shown = !m_strMailId.empty() && answer.mailId == m_strMailId;
        const bool done = answer.result == kMailResultDone;
        switch (answer.operation) {
        // The row is refreshed even when another mail is now shown, since the list still has to
        // show this one as read.
        case kMailOperationRead:
            if (done && g_pDlgMailBox)
                g_pDlgMailBox->RefreshMailRows(answer.mailId);
            break;
        case kMailOperationDelete:
            if (!done)
                break;
            // The viewer closes before the mail box opens the next mail, because that mail appears
            // in this same window and would otherwise be hidden at once.
            if (shown)
                Show(false);
            if (g_pDlgMailBox)
                g_pDlgMailBox->OpenNextAfterDelete(answer.mailId);
            break;
        case kMailOperationReturn:
            if (done && shown)
                Show(false);
            break;
        case kMailOperationPay:
            if (!done)
                break;
            if (g_pDlgMailBox)
                g_pDlgMailBox->RefreshMailRows(answer.mailId);
            if (shown) {
                // m_nMailState stays unpaid, so this flag is what unlocks the slots and the delete
                // button. It must be set before UpdateDeleteButton reads it.
                m_nPaid = 1;
                for (int32_t i = 0; i < kSlots; ++i)
                    if (GetSlot(i)->GetObject())
                        GetSlot(i)->RemoveObjectState(kSlotStateNoUse);
                UpdateDeleteButton();
                m_pLblPay->Show(false);
                m_pBtnPay4Get->Show(false);
            }
            break;
        case kMailOperationTakeItems:
            if (!shown)
                break;
            for (int32_t i = 0; i < kSlots; ++i)
                if (answer.result & (1u << i)) {
                    GetSlot(i)->SetObject(nullptr);
                    GetSlot(i)->Enable(false);
                    m_bFilled[i] = false;
                }
            break;
        case kMailOperationTakeMoney:
            // Only the money line and its button go; attachments not yet taken stay in their
            // slots.
            if (done && shown) {
                m_pLblPay->Show(false);
                m_pBtnTakeMoney->Show(false);
            }
            break;
        default: break;
        }
        break;
    }
    default: break;
    }
    return 1;
}
