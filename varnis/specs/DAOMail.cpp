// The mailbox spec.
#include "DAOMail.h"

#include <algorithm>

#include "ClientNotify.h"
#include "InlMsg.h"
#include "MailActivityMessages.h"
#include "SpecDispatcher.h"
#include "iltmessage.h"
#include "kyvwin.h"

namespace {

bool LargerKey(const CMailEntry* a, const CMailEntry* b)
{
    return a->nSortKey > b->nSortKey;
}

void SortLargestKeyFirst(std::vector<CMailEntry*>& mails)
{
    std::sort(mails.begin(), mails.end(), LargerKey);
}

// A text read into a buffer of the given size: cut to size - 1 bytes.
std::string ReadBoundedText(IMessageReader* reader, char* buffer, uint32_t size)
{
    buffer[0] = '\0';
    if (reader)
        reader->ReadString(buffer, size);
    return std::string(buffer);
}

} // namespace

// --- CMailEntry --------------------------------------------------------------------------

CMailEntry::CMailEntry(const MAIL_ENTRY& entry) : MAIL_ENTRY(entry), m_fCreateTick(TickSeconds()) {}

float CMailEntry::TickSeconds()
{
    return float(GetTickCount()) * 0.001f;
}

float CMailEntry::GetRemainingSeconds() const
{
    return float(nRemainingSeconds) - (TickSeconds() - m_fCreateTick);
}

// --- CDAOMail ----------------------------------------------------------------------------

std::span<const SpecRoute> CDAOMail::Routes()
{
    using S = CDAOMail;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_C2S_MAIL_SEND, &S::OnSend),
        SpecRoute::Request(INLMSG_C2S_MAIL_OPERATE, &S::OnOperate),
        SpecRoute::Packet(MailListResponse::kId, INLMSG_S2O_MAIL_LIST, &S::OnMailList),
        SpecRoute::Packet(MailDataResponse::kId, INLMSG_S2O_MAIL_DETAIL_RESPONSE, &S::OnMailDetail),
        SpecRoute::Packet(MailOperateResponse::kId, INLMSG_S2O_MAIL_OPERATE_RESPONSE, &S::OnOperateResponse),
    };
    return kRoutes;
}

CDAOMail::CDAOMail()
{
    RegisterRoutes(Routes());
}

CDAOMail::~CDAOMail()
{
    ClearMails();
}

int CDAOMail::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CDAOMail::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

void CDAOMail::Reset()
{
    ClearMails();
}

void CDAOMail::ClearMails()
{
    m_HeldIds.clear();
    for (CMailEntry* mail : m_Mails)
        delete mail;
    m_Mails.clear();
}

// --- client operations -------------------------------------------------------------------

std::vector<CMailEntry*> CDAOMail::CollectMails(uint32_t filter)
{
    std::vector<CMailEntry*> taken;
    if (filter > 1)
        return taken;
    const bool system = filter == 1;
    for (auto it = m_Mails.rbegin(); it != m_Mails.rend() && taken.size() < kMaxCollected; ++it)
        if (((*it)->nKind == kKindSystem) == system)
            taken.push_back(*it);
    SortLargestKeyFirst(taken);
    return taken;
}

const std::vector<CMailEntry*>& CDAOMail::GetMailList()
{
    return m_Mails;
}

uint32_t CDAOMail::CountPlayerMails()
{
    return uint32_t(std::count_if(m_Mails.begin(), m_Mails.end(),
                                  [](const CMailEntry* mail) { return mail->nKind != kKindSystem; }));
}

uint32_t CDAOMail::CountSystemMails()
{
    return uint32_t(m_Mails.size()) - CountPlayerMails();
}

CMailEntry* CDAOMail::GetMail(const char* mailId)
{
    if (!mailId)
        return nullptr;
    for (CMailEntry* mail : m_Mails)
        if (mail->strMailId == mailId)
            return mail;
    return nullptr;
}

const MAIL_DETAIL* CDAOMail::GetCurrentMail()
{
    return m_pCurrentMail.get();
}

bool CDAOMail::HasUnreadMail()
{
    return std::any_of(m_Mails.begin(), m_Mails.end(),
                       [](const CMailEntry* mail) { return mail->nState != kStateRead; });
}

// --- requests ----------------------------------------------------------------------------

int CDAOMail::OnSend(IMessageReader* reader)
{
    char text[kMailTextBuffer];
    MailCreateEntry mail;
    mail.strText2 = ReadBoundedText(reader, text, sizeof(text)); // recipient
    mail.strText3 = ReadBoundedText(reader, text, sizeof(text)); // title
    mail.strText4 = ReadBoundedText(reader, text, sizeof(text)); // body
    mail.nValue2 = ReadRequestU32(reader);                       // money mode
    mail.nValue4 = ReadRequestU32(reader);                       // amount
    mail.byValue = 3;
    const uint32_t attachments = ReadRequestU32(reader, 8);
    mail.vItems.reserve(attachments);
    for (uint32_t i = 0; i < attachments; ++i) {
        const uint64_t attachment = reader ? reader->ReadBits64(64) : 0;
        mail.vItems.push_back({uint32_t(attachment), uint32_t(attachment >> 32)});
    }
    MailCreateRequest message(CSpecDispatcher::kSlotGame, 1, mail);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CDAOMail::OnOperate(IMessageReader* reader)
{
    const uint32_t operation = ReadRequestU32(reader);
    const uint32_t operand = ReadRequestU32(reader);
    char mailId[kMailIdBuffer];
    const std::string id = ReadBoundedText(reader, mailId, sizeof(mailId));
    MailOperateRequest message(CSpecDispatcher::kSlotGame, uint8_t(operation), id, operand);
    GetSpecDispatcher()->SendToGame(message);
    return 0;
}

// --- messages: a message cut short changes nothing and tells nobody ----------------------

int CDAOMail::OnMailList(CPacketBuffer* buffer)
{
    MailListResponse message(buffer);
    if (!message.IsValid() || (message.byMode != kListNew && message.byMode != kListAdd))
        return 1;
    std::vector<MAIL_ENTRY> mails;
    mails.reserve(message.vMails.size());
    for (const MailListEntry& entry : message.vMails) {
        MAIL_ENTRY mail;
        mail.strMailId = entry.strText1;
        mail.strSender = entry.strText2;
        mail.strTitle = entry.strText3;
        mail.nSortKey = entry.dwValues[0];
        mail.nRemainingSeconds = entry.dwValues[1];
        mail.nKind = entry.dwValues[2];
        mail.nState = entry.dwValues[3];
        mail.nValue = entry.dwValues[4];
        mails.push_back(std::move(mail));
    }
    if (message.byMode == kListNew)
        ClearMails();
    AddMails(mails);
    CSpecDispatcher::NotifyClient(message.byMode == kListNew ? INLMSG_O2C_MAIL_LIST_INIT : INLMSG_O2C_MAIL_LIST_ADD);
    return 1;
}

void CDAOMail::AddMails(const std::vector<MAIL_ENTRY>& mails)
{
    // Only the batch is sorted; each of its mails then finds its place in
    // the sorted list by halving, and the list's pointers move once, from the
    // back: a batch costs the same on a long list as on a short one.
    m_Added.clear();
    for (const MAIL_ENTRY& mail : mails) {
        if (m_HeldIds.contains(std::string_view(mail.strMailId)))
            continue;
        auto* entry = new CMailEntry(mail);
        m_HeldIds.insert(entry->strMailId);
        m_Added.push_back(entry);
    }
    if (m_Added.empty())
        return;
    std::stable_sort(m_Added.begin(), m_Added.end(), LargerKey);
    size_t held = m_Mails.size();
    size_t end = held + m_Added.size();
    m_Mails.resize(end);
    const auto first = m_Mails.begin();
    for (size_t i = m_Added.size(); i-- > 0;) {
        CMailEntry* mail = m_Added[i];
        const size_t place = size_t(std::upper_bound(first, first + ptrdiff_t(held), mail, LargerKey) - first);
        std::move_backward(first + ptrdiff_t(place), first + ptrdiff_t(held), first + ptrdiff_t(end));
        end -= held - place;
        m_Mails[--end] = mail;
        held = place;
    }
    m_Added.clear();
}

int CDAOMail::OnMailDetail(CPacketBuffer* buffer)
{
    MailDataResponse message(buffer);
    if (!message.IsValid())
        return 1;
    auto detail = std::make_unique<MAIL_DETAIL>();
    detail->strBody = message.stMail.strText;
    detail->byPayKind = message.stMail.byValue;
    detail->nPayAmount = message.stMail.nValue;
    detail->vItems.reserve(message.stMail.vItems.size());
    for (const ItemEntry& item : message.stMail.vItems) {
        ITEM_INSTANCE record{};
        static_cast<ItemEntry&>(record) = item;
        detail->vItems.push_back(record);
    }
    m_pCurrentMail = std::move(detail);
    CSpecDispatcher::NotifyClient(INLMSG_S2O_MAIL_DETAIL_RESPONSE);
    return 1;
}

int CDAOMail::OnOperateResponse(CPacketBuffer* buffer)
{
    MailOperateResponse message(buffer);
    if (!message.IsValid())
        return 1;
    // The windows hear of the result while the mail is still as it was.
    CClientNotify(INLMSG_S2O_MAIL_OPERATE_RESPONSE)
        .U32(message.byOperation)
        .U32(message.byResult)
        .Text(message.strText.c_str())
        .Send();
    ApplyResult(message.byOperation, message.byResult, message.strText);
    return 1;
}

void CDAOMail::ApplyResult(uint32_t operation, uint32_t result, const std::string& mailId)
{
    if (result != kResultDone)
        return;
    auto it = std::find_if(m_Mails.begin(), m_Mails.end(),
                           [&](const CMailEntry* mail) { return mail->strMailId == mailId; });
    if (it == m_Mails.end())
        return;
    CMailEntry* mail = *it;
    switch (operation) {
    case kOperationRead:
        if (mail->nState == kStateUnread)
            mail->nState = kStateRead;
        break;
    case kOperationPay:
        if (mail->nState == kStateUnpaid)
            mail->nState = kStateRead;
        break;
    case kOperationDelete:
    case kOperationDeleteOther:
        m_HeldIds.erase(std::string_view(mail->strMailId));
        m_Mails.erase(it);
        delete mail;
        break;
    default:
        break;
    }
}
