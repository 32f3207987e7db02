/*
 * Fills in, checks and sends one outgoing mail from the outbox controls. OnInitPanel binds the
 * controls and hooks their events, which lead to UpdateSendButton, ApplyMode, RemoveAttachment and
 * Send. An attachment is kept in three places that must agree: the object in the slot, the entry
 * of m_BagIndex with the same index, and the lock on the bag item; AddAttachment sets all three
 * and ReleaseAttachment undoes them. ClearForm brings the form back to its start state after init,
 * on show, on hide and once the server reports a mail as sent. Datalayer events load the contacts
 * at login and refresh the silver label.
 */
#include "PnlMailSend.h"

#include <algorithm>
#include <cstring>

#include <DataRecords.h>

#include "BagItemActions.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgMailBox.h"
#include "DlgPackage.h"
#include "DlgSystemPrompt.h"
#include "GuiTextFormats.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDComboBox.h"
#include "HUDDialog.h"
#include "HUDEditBox.h"
#include "HUDLabel.h"
#include "HUDListItem.h"
#include "HUDMessageBox.h"
#include "HUDMultilineEditBox.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "LoginProfiles.h"
#include "MiscSpec.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "UserProfile.h"
#include "iltmessage.h"
#include "utlCommon.h"

namespace {

constexpr const char* kMailSendSource = "PnlMailSend";
constexpr int32_t kMailSendEventClick = 107;
constexpr int32_t kMailSendEventCheck = 109;
constexpr int32_t kMailSendEventChanged = 115;
// The bag number for GetItem, used when an item is attached and again when its stack is read in
// Send, so that m_BagIndex means the same place both times.
constexpr uint32_t kMailSendBag = 2;
constexpr int32_t kMailSendLiveItem = 1;
constexpr uint32_t kMailSendBound = 0x2;
constexpr uint32_t kMailSendPromptColour = 0xFFFFFFFF;
constexpr int32_t kMailSendSilver = 3;
// Global variables of the misc spec: postage currency, base, per item.
constexpr uint8_t kMailSendPostageCurrency = 4;
constexpr uint8_t kMailSendPostageBase = 5;
constexpr uint8_t kMailSendPostageEach = 6;
constexpr const char* kMailSendContactList = "ContactList";

// The constructor registers and the destructor unregisters from this one table, so an id added
// here is covered on both sides but still needs its case in OnEvent.
const uint32_t kMailSendEvents[] = {INLMSG_S2C_ACCOUNT_LOGIN, INLMSG_CURRENCY_NOTIFY,
                                    INLMSG_S2O_MAIL_OPERATE_RESPONSE};

// A missing child and a child of the wrong type both end as null, because dynamic_cast passes null
// through. The line comes from the caller, since __LINE__ used in here would name this helper
// instead of the failing control.
template <typename T>
bool MailSendBind(CHUDPanel* panel, T*& member, const char* name, const char* memberName, int line)
{
    member = dynamic_cast<T*>(panel->FindChildByName(name));
    if (!member)
        LogLoadControlFailed(memberName, kMailSendSource, line);
    return member != nullptr;
}

// The leading decimal digits of the box (empty: 0), held to 'digits'
// digits: a longer number counts as the largest it may be.
int64_t MailSendNumber(const CHUDEditBox* edit, size_t digits)
{
    // With digits = 2 the limit is 100: "7" gives 7, "12a3" stops at the letter and gives 12, and
    // "123" reaches 123 at its third digit and gives 99. Returning there also keeps a very long
    // text from overflowing the value.
    int64_t value = 0;
    int64_t limit = 1;
    for (size_t i = 0; i < digits; ++i)
        limit *= 10;
    for (char16_t c : edit->GetText()) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c - u'0');
        if (value >= limit)
            return limit - 1;
    }
    return value;
}

// The amount in wen: 2 ding, 3 liang and 4 wen give 2 * 10000 + 3 * 100 + 4 = 20304. The largest
// sum is 99999 * 10000 + 99 * 100 + 99 = 999999999, which fits a signed 32-bit field, and the
// casts in UpdateSendButton and Send depend on that.
int64_t MailSendSum(CHUDEditBox* const boxes[3])
{
    if (!boxes[0])
        return 0;
    return MailSendNumber(boxes[0], PnlMailSend::kDingDigits) * 10000 +
           MailSendNumber(boxes[1], PnlMailSend::kSmallUnitDigits) * 100 +
           MailSendNumber(boxes[2], PnlMailSend::kSmallUnitDigits);
}

std::string MailSendUtf8(const std::u16string& text)
{
    std::string utf8;
    WideToMultiByte(text.c_str(), utf8, true);
    return utf8;
}

} // namespace

// Events can arrive from here on, before OnInitPanel has bound a control, so what OnEvent calls
// has to cope with null controls.
PnlMailSend::PnlMailSend(CHUDDialog* parent) : CHUDPanel(parent)
{
    ClaimWindowGlobal(g_pPnlMailSend, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kMailSendEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PnlMailSend::OnEvent));
}

PnlMailSend::~PnlMailSend()
{
    // A global that already names another panel is left alone.
    if (g_pPnlMailSend == this)
        g_pPnlMailSend = nullptr;
    // The callbacks hold this pointer, so they must go before the object does; without a Datalayer
    // there is nothing to take them out of.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kMailSendEvents)
            events->Unregister(eventId, this);
}

// Works in a fixed order: bind everything, then set up the slots and handlers, then clear the
// form, which touches nearly all of the controls. A failed bind returns 0 before a handler is
// attached.
int PnlMailSend::OnInitPanel()
{
    if (!LoadControlArray(this, m_pSlots, "DlgMail_Outbox_Slot%d", 0, kSlots - 1))
        return 0;
    // GetSlot uses a static_cast on these windows; this check is what makes that cast valid.
    for (CHUDWindow* slot : m_pSlots)
        if (!dynamic_cast<CHUDSlot*>(slot)) {
            LogLoadControlFailed("m_ui.m_pSlots", kMailSendSource, __LINE__);
            return 0;
        }
    // The chain stops at the first control that fails, so the log names that one and the later
    // ones stay null.
    if (!MailSendBind(this, m_pCbbReciverName, "DlgMail_Outbox_CbbReciverName", "m_ui.m_pCbbReciverName",
                      __LINE__) ||
        !MailSendBind(this, m_pLblPostage, "DlgMail_Outbox_LblPostage", "m_ui.m_pLblPostage", __LINE__) ||
        !MailSendBind(this, m_pRadSendMoney, "DlgMail_Outbox_RadSendMoney", "m_ui.m_pRadSendMoney", __LINE__) ||
        !MailSendBind(this, m_pRadAskMoney, "DlgMail_Outbox_RadAskMoney", "m_ui.m_pRadAskMoney", __LINE__) ||
        !MailSendBind(this, m_pPicMoney, "DlgMail_Outbox_PicMoney", "m_ui.m_pPicMoney", __LINE__) ||
        !MailSendBind(this, m_pBtnSend, "DlgMail_Outbox_BtnSend", "m_ui.m_pBtnSend", __LINE__) ||
        !MailSendBind(this, m_pLblCash, "DlgMail_Outbox_LblCash", "m_ui.m_pLblCash", __LINE__) ||
        !MailSendBind(this, m_pEdtSend[0], "DlgMail_Outbox_EdtSendMoney_Ding", "m_ui.m_pEdtSendDing", __LINE__) ||
        !MailSendBind(this, m_pEdtSend[1], "DlgMail_Outbox_EdtSendMoney_Liang", "m_ui.m_pEdtSendLiang", __LINE__) ||
        !MailSendBind(this, m_pEdtSend[2], "DlgMail_Outbox_EdtSendMoney_Wen", "m_ui.m_pEdtSendWen", __LINE__) ||
        !MailSendBind(this, m_pEdtAsk[0], "DlgMail_Outbox_EdtAskMoney_Ding", "m_ui.m_pEdtAskDing", __LINE__) ||
        !MailSendBind(this, m_pEdtAsk[1], "DlgMail_Outbox_EdtAskMoney_Liang", "m_ui.m_pEdtAskLiang", __LINE__) ||
        !MailSendBind(this, m_pEdtAsk[2], "DlgMail_Outbox_EdtAskMoney_Wen", "m_ui.m_pEdtAskWen", __LINE__) ||
        !MailSendBind(this, m_pEdtTitle, "DlgMail_Outbox_EdtTitle", "m_ui.m_pEdtTitle", __LINE__) ||
        !MailSendBind(this, m_pEdtText, "DlgMail_Outbox_EdtText", "m_ui.m_pEdtText", __LINE__))
        return 0;

    for (int32_t i = 0; i < kSlots; ++i) {
        CHUDSlot* slot = GetSlot(i);
        slot->SetSlotKind(kSlotKind);
        slot->SetSlotIndex(i);
        // Where a bag item dropped here goes (the inventory reads it).
        SetSlotPlace(slot, uint32_t(kSlotKind), i);
        slot->SetDragEnable(true);
        slot->EnableDrag(true);
        // The index is captured by value, so each slot keeps its own number after the loop has
        // ended.
        slot->AddEventHandler(this, kSlotEventRightClick, [this, i](CHUDMessage*) { RemoveAttachment(i); });
    }
    // Shared by the boxes whose content decides whether the mail can be sent. The body is not
    // hooked, because UpdateSendButton does not look at it.
    auto update = [this](CHUDMessage*) { UpdateSendButton(); };
    m_pCbbReciverName->AddEventHandler(this, kMailSendEventChanged, update);
    m_pEdtTitle->AddEventHandler(this, kMailSendEventChanged, update);
    for (int32_t unit = 0; unit < 3; ++unit) {
        m_pEdtSend[unit]->AddEventHandler(this, kMailSendEventChanged, update);
        m_pEdtAsk[unit]->AddEventHandler(this, kMailSendEventChanged, update);
    }
    for (CHUDRadioButton* radio : {m_pRadSendMoney, m_pRadAskMoney})
        radio->AddEventHandler(this, kMailSendEventCheck, [this](CHUDMessage*) { ApplyMode(); });
    m_pBtnSend->AddEventHandler(this, kMailSendEventClick, [this](CHUDMessage*) { Send(); });
    ClearForm();
    return 1;
}

CHUDSlot* PnlMailSend::GetSlot(int32_t index) const
{
    return index >= 0 && index < kSlots ? static_cast<CHUDSlot*>(m_pSlots[index]) : nullptr;
}

CHUDEditBox* PnlMailSend::GetSendMoneyBox(int32_t unit) const
{
    return unit >= 0 && unit < 3 ? m_pEdtSend[unit] : nullptr;
}

CHUDEditBox* PnlMailSend::GetAskMoneyBox(int32_t unit) const
{
    return unit >= 0 && unit < 3 ? m_pEdtAsk[unit] : nullptr;
}

// Gives -1 for an empty slot as well as for an index out of range.
int32_t PnlMailSend::GetBagIndex(int32_t slot) const
{
    return slot >= 0 && slot < kSlots ? m_BagIndex[slot] : -1;
}

int64_t PnlMailSend::GetSendAmount() const
{
    return MailSendSum(m_pEdtSend);
}

int64_t PnlMailSend::GetAskAmount() const
{
    return MailSendSum(m_pEdtAsk);
}

bool PnlMailSend::IsAskMode() const
{
    return m_pRadAskMoney && m_pRadAskMoney->GetCheck() != 0;
}

// Counts the objects in the slots and skips null slots, so it gives 0 before the controls are
// loaded.
int32_t PnlMailSend::GetAttachmentCount() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < kSlots; ++i)
        if (m_pSlots[i] && GetSlot(i)->GetObject())
            ++count;
    return count;
}

// The recipient is emptied here because ClearForm leaves its text alone; after a successful send
// the name therefore stays in the box for the next mail.
void PnlMailSend::OnPanelShow()
{
    if (!m_pCbbReciverName)
        return;
    m_pCbbReciverName->SetText(std::u16string());
    ClearForm();
}

// Clearing on hide also gives back the bag locks, so closing the panel with items attached does
// not leave them locked.
void PnlMailSend::OnPanelHide()
{
    if (!m_pCbbReciverName)
        return;
    m_pCbbReciverName->SetText(std::u16string());
    ClearForm();
}

// Puts the item into the lowest free slot: with slots 0 and 2 taken it goes into slot 1. When all
// seven are taken the call does nothing and shows no message.
void PnlMailSend::AddAttachment(CHUDSlot* bagSlot)
{
    if (!m_pSlots[0] || !bagSlot || !g_pItemDAO)
        return;
    int32_t free = -1;
    for (int32_t i = 0; i < kSlots && free < 0; ++i)
        if (!GetSlot(i)->GetObject())
            free = i;
    if (free < 0)
        return;
    // The bag slot's place: its index is the inventory's tag.
    const int32_t bagIndex = GetSlotIndex(bagSlot);
    // The sign is tested before the cast, since -1 would turn into a huge unsigned index. A
    // template id of 0 counts as an empty place.
    const ItemImage* item = bagIndex >= 0 ? g_pItemDAO->GetItem(kMailSendBag, uint32_t(bagIndex)) : nullptr;
    if (!item || item->nTemplateId == 0)
        return;
    // The bound flag is tested first, so an item that is both bound and limited in time is refused
    // with the message for bound items.
    const char* refusal = nullptr;
    if (item->dwFlags & kMailSendBound)
        refusal = "IDS_PNLMAIL_SEND_DROPREJECT_BIND";
    else if (item->nLifetime != 0 || item->byTimeLimit != 0)
        refusal = "IDS_PNLMAIL_SEND_DROPREJECT_TIME";
    if (refusal) {
        if (g_pDlgSystemPrompt)
            g_pDlgSystemPrompt->AddText(GetHUDString(refusal), kMailSendPromptColour);
        return;
    }
    if (g_pDlgPackage)
        g_pDlgPackage->LockItem(bagIndex);
    CHUDSlot* slot = GetSlot(free);
    slot->SetObject(CreateItemSlotObject(item, kMailSendLiveItem));
    // ReleaseAttachment needs this index to unlock the item again; the slot object alone does not
    // lead back to the bag place.
    m_BagIndex[free] = bagIndex;
    UpdateSlotUsableState(slot, item);
    // The first item lends its name to an empty title. A title that was typed, or came from an
    // earlier item, is kept.
    if (m_pEdtTitle->GetText().empty()) {
        const ItemTemplate* data = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(item->nTemplateId) : nullptr;
        if (data) {
            std::u16string name;
            // The length is bounded by the array, because a name that fills it may have no
            // terminating zero.
            MultiByteToWide(std::string(data->szName, strnlen(data->szName, sizeof(data->szName))).c_str(), name,
                            true);
            m_pEdtTitle->SetText(name);
        }
    }
    UpdatePostage();
    UpdateSendButton();
}

// Does no range check, so callers must pass 0 to kSlots - 1. The unlock has to come before the
// index is reset, as the bag place is lost afterwards. An empty slot has -1 and skips the unlock,
// which lets ClearForm call this for every slot.
void PnlMailSend::ReleaseAttachment(int32_t index)
{
    if (m_BagIndex[index] >= 0 && g_pDlgPackage)
        g_pDlgPackage->UnlockItem(m_BagIndex[index]);
    GetSlot(index)->SetObject(nullptr);
    m_BagIndex[index] = -1;
}

void PnlMailSend::RemoveAttachment(int32_t index)
{
    CHUDSlot* slot = GetSlot(index);
    if (!slot || !slot->GetObject())
        return;
    ReleaseAttachment(index);
    UpdatePostage();
    UpdateSendButton();
}

// If one of the three global variables cannot be read, the label keeps its former text.
void PnlMailSend::UpdatePostage()
{
    if (!m_pLblPostage || !g_pMiscSpec)
        return;
    uint32_t currency = 0, base = 0, each = 0;
    if (!g_pMiscSpec->GetGlobalVar(kMailSendPostageCurrency, currency) ||
        !g_pMiscSpec->GetGlobalVar(kMailSendPostageBase, base) ||
        !g_pMiscSpec->GetGlobalVar(kMailSendPostageEach, each))
        return;
    // The base plus a fee per attached slot, not per piece in a stack: base 30 and 20 each with
    // three slots filled give 90. The factors are widened first, so the product is formed in 64
    // bits.
    const int64_t postage = int64_t(base) + int64_t(GetAttachmentCount()) * int64_t(each);
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLGMAIL_LBLPOSTAGE").c_str(), FormatCost(int32_t(currency), postage, 0));
    m_pLblPostage->SetCaption(text);
}

void PnlMailSend::RefreshCash()
{
    if (m_pLblCash)
        m_pLblCash->SetCaption(FormatCost(kMailSendSilver, int64_t(GetSilverAmount()), 0));
}

// Both rows are emptied whichever radio button was used, so an amount typed for one mode cannot
// carry over into the other. In ask mode this also turns the send button off until a new amount is
// entered.
void PnlMailSend::ApplyMode()
{
    if (!m_pRadAskMoney)
        return;
    const bool ask = IsAskMode();
    for (int32_t unit = 0; unit < 3; ++unit) {
        m_pEdtSend[unit]->SetText(std::u16string());
        m_pEdtAsk[unit]->SetText(std::u16string());
        m_pEdtAsk[unit]->Enable(ask);
    }
    UpdateSendButton();
}

// A mail needs a recipient and a title. Giving money also needs that much silver, with an empty
// row counting as 0; asking for money needs an amount above 0 and at least one item.
void PnlMailSend::UpdateSendButton()
{
    if (!m_pBtnSend)
        return;
    bool ready = !m_pCbbReciverName->GetText().empty() && !m_pEdtTitle->GetText().empty();
    if (ready && m_pRadSendMoney->GetCheck())
        ready = HasEnoughSilver(int32_t(GetSendAmount()));
    if (ready && IsAskMode())
        ready = GetAskAmount() != 0 && GetAttachmentCount() > 0;
    m_pBtnSend->Enable(ready);
}

// Only a gift of money above 0 asks for confirmation; other mails go out at once. The form and its
// locks stay as they are until the server answers in OnEvent.
void PnlMailSend::Send()
{
    if (!m_pBtnSend)
        return;
    const bool give = m_pRadSendMoney->GetCheck() != 0;
    const int64_t given = GetSendAmount();
    const std::u16string recipient = m_pCbbReciverName->GetText();
    if (give && given != 0) {
        std::u16string question;
        FormatW(question, GetHUDString("IDS_PNLMAIL_SEND_CONFIRM_FMT").c_str(), FormatCost(kMailSendSilver, given, 0),
                recipient, 1);
        // Created before the question and asked after it: the || evaluates Shown() only once the
        // box has returned OK, and a panel no longer shown sends nothing.
        CHUDBoxOwner owner(this);
        if (CHUDMessageBox::Show(question, GetHUDString("IDS_PLEASE_CONFIRM"),
                                 kHUDMessageBoxOK | kHUDMessageBoxCancel) != kHUDMessageBoxOK ||
            !owner.Shown())
            return;
        // The form is read again: a hide (a logout) clears it while the
        // question is up, and the player may have changed it meanwhile.
        if (m_pCbbReciverName->GetText() != recipient || m_pRadSendMoney->GetCheck() == 0 ||
            GetSendAmount() != given || !m_pBtnSend->IsEnable())
            return;
    }
    const uint32_t mode = give ? kModeSendMoney : kModeAskMoney;
    const uint32_t amount = uint32_t(give ? given : GetAskAmount());
    // The order of the fields is the message format: recipient, title, body, mode, amount, an
    // 8-bit item count, then one 64-bit entry per item.
    CShellRequest request(INLMSG_C2S_MAIL_SEND);
    request.Text(MailSendUtf8(recipient).c_str())
        .Text(MailSendUtf8(m_pEdtTitle->GetText()).c_str())
        .Text(MailSendUtf8(m_pEdtText->GetText()).c_str())
        .U32(mode)
        .U32(amount)
        .Bits(uint32_t(GetAttachmentCount()), 8);
    // Writes exactly as many entries as the count above promised, because both go by whether the
    // slot holds an object.
    for (int32_t i = 0; i < kSlots; ++i) {
        if (!GetSlot(i)->GetObject())
            continue;
        // The stack size is read at the moment of sending, so a change since the item was attached
        // is picked up; an item that cannot be found is sent with a count of 0.
        const ItemImage* item =
            g_pItemDAO && m_BagIndex[i] >= 0 ? g_pItemDAO->GetItem(kMailSendBag, uint32_t(m_BagIndex[i])) : nullptr;
        const uint64_t count = item ? item->nStackCount : 0;
        // The stack count is in the upper half and the bag index in the lower: 5 pieces from place
        // 12 become 0x000000050000000C.
        request.U64(count << 32 | uint32_t(m_BagIndex[i]));
    }
    request.ToServer(0);
}

// Call this after the panel is shown, since OnPanelShow empties the name and ClearForm makes the
// box editable again.
void PnlMailSend::SetRecipient(const std::u16string& name, bool editable)
{
    if (!m_pCbbReciverName)
        return;
    m_pCbbReciverName->SetText(name);
    m_pCbbReciverName->Enable(editable);
}

void PnlMailSend::SetTitle(const std::u16string& title)
{
    if (m_pEdtTitle)
        m_pEdtTitle->SetText(title);
}

void PnlMailSend::ClearForm()
{
    if (!m_pBtnSend)
        return;
    m_pCbbReciverName->Enable(true);
    m_pEdtTitle->SetText(std::u16string());
    m_pEdtText->SetText(std::u16string());
    // Releases the slots directly instead of through RemoveAttachment, so the postage is worked
    // out once, after the last slot is empty, and falls back to the base.
    for (int32_t i = 0; i < kSlots; ++i)
        ReleaseAttachment(i);
    UpdatePostage();
    for (int32_t unit = 0; unit < 3; ++unit) {
        m_pEdtSend[unit]->SetText(std::u16string());
        m_pEdtAsk[unit]->SetText(std::u16string());
    }
    // Has to be set before ApplyMode, which reads the mode to enable or disable the ask boxes.
    m_pRadSendMoney->SetCheck(1);
    ApplyMode();
}

void PnlMailSend::AddContact(const std::u16string& name)
{
    if (!m_pCbbReciverName)
        return;
    // Compares the exact text, so names that differ only in case are separate contacts. A known
    // name returns before the profile is written.
    for (int32_t i = 0; i < m_pCbbReciverName->GetItemCount(); ++i)
        if (m_pCbbReciverName->GetItemText(m_pCbbReciverName->GetItem(i)) == name)
            return;
    m_Contacts.push_back(MailSendUtf8(name));
    // std::unique folds only neighbouring equal entries; repeats elsewhere in the list are caught
    // by the search of the box above.
    m_Contacts.erase(std::unique(m_Contacts.begin(), m_Contacts.end()), m_Contacts.end());
    g_ProfileAccount.SetStringList(kMailSendContactList, m_Contacts);
    m_pCbbReciverName->InsertItem(name, m_pCbbReciverName->GetItemCount());
}

// The old list and the box are emptied before the profile is tried, so a login without a stored
// list does not show the names of the account before it.
void PnlMailSend::LoadContacts()
{
    m_Contacts.clear();
    if (!m_pCbbReciverName)
        return;
    m_pCbbReciverName->ResetContent();
    if (!g_ProfileAccount.IsLoaded() || !g_ProfileAccount.GetStringList(kMailSendContactList, m_Contacts))
        return;
    for (const std::string& contact : m_Contacts) {
        std::u16string name;
        MultiByteToWide(contact.c_str(), name, true);
        m_pCbbReciverName->InsertItem(name, m_pCbbReciverName->GetItemCount());
    }
}

uint32_t PnlMailSend::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_ACCOUNT_LOGIN: LoadContacts(); break;
    case INLMSG_CURRENCY_NOTIFY: RefreshCash(); break;
    case INLMSG_S2O_MAIL_OPERATE_RESPONSE: {
        const MailOperateResult answer = ReadMailOperateResult(reader);
        // The same response serves other mail operations too, so the operation is checked as well
        // as the result. A failed send leaves the form filled in and its items locked, ready for
        // another try.
        if (answer.operation == kMailOperationSend && answer.result == kMailResultDone && m_pCbbReciverName) {
            AddContact(m_pCbbReciverName->GetText());
            ClearForm();
        }
        break;
    }
    default: break;
    }
    return 1;
}
