// The mailbox spec.
#include "DAOMail.h"

#include <algorithm>
#include <functional>

#include "ClientNotify.h"
#include "InlMsg.h"
#include "MailActivityMessages.h"
#include "SpecDispatcher.h"
#include "iltmessage.h"
#include "kyvwin.h"

namespace {

// Holds the client's copy of the mailbox: received lists become owned entries, client requests go
// to the game connection, and operation results change or remove entries. m_Mails owns the mails,
// sorted by key with the largest first; m_Keys repeats those keys in the same order, and m_IdSlots
// finds mails by id, so the three must change together. Sent reads wait in a queue, because a
// detail is matched to its read by order alone.
bool LargerKey(const CMailEntry* a, const CMailEntry* b)
{
    return a->nSortKey > b->nSortKey;
}

void SortLargestKeyFirst(std::vector<CMailEntry*>& mails)
{
    // Mails with equal keys may change places here, unlike in AddMails, which sorts stably.
    std::sort(mails.begin(), mails.end(), LargerKey);
}

// A text read into a buffer of the given size: cut to size - 1 bytes.
std::string ReadBoundedText(IMessageReader* reader, char* buffer, uint32_t size)
{
    // Callers pass uninitialised buffers; this makes the result an empty string when there is no
    // reader.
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
    // Counts down from the value received: 60 seconds stored at tick second 100 and asked for at
    // 115 give 45. Past the end the result is negative.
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
    // Ids left here would be given to the first details that arrive after the reset.
    m_ReadsWaiting.clear();
}

// --- the id table ------------------------------------------------------------------------

size_t CDAOMail::FindId(std::string_view id, size_t hash) const
{
    // The mask works because the table size is a power of two: InsertId starts at 64 and doubles.
    // The table must not be empty, so callers check that or grow it first.
    const size_t mask = m_IdSlots.size() - 1;
    // Probes slot by slot from the home place and wraps at the end. The result is the slot of the
    // id or, if it is not held, the free slot where it belongs. The loop ends because InsertId
    // keeps at least half of the slots free.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const IdSlot& slot = m_IdSlots[i];
        if (!slot.pMail || (slot.nHash == hash && slot.pMail->strMailId == id))
            return i;
    }
}

void CDAOMail::InsertId(CMailEntry* mail, size_t hash)
{
    // Grows before more than half would be used: with 32 ids in 64 slots the next gives 33 * 2 =
    // 66, so the table becomes 128. An empty table takes this path too and gets its first 64
    // slots.
    if ((m_nIdCount + 1) * 2 > m_IdSlots.size()) {
        std::vector<IdSlot> old(std::max<size_t>(64, m_IdSlots.size() * 2));
        old.swap(m_IdSlots);
        // The ids held are distinct: each goes to the first free slot from
        // its home, and no mail is read to compare ids.
        const size_t mask = m_IdSlots.size() - 1;
        for (const IdSlot& slot : old) {
            if (!slot.pMail)
                continue;
            size_t i = slot.nHash & mask;
            while (m_IdSlots[i].pMail)
                i = (i + 1) & mask;
            m_IdSlots[i] = slot;
        }
    }
    // The id must not be held already, or its slot would be overwritten and counted twice. The key
    // text stays in the mail, so the mail must outlive its slot.
    m_IdSlots[FindId(mail->strMailId, hash)] = IdSlot{hash, mail};
    ++m_nIdCount;
}

void CDAOMail::EraseId(std::string_view id)
{
    if (m_IdSlots.empty())
        return;
    size_t hole = FindId(id, std::hash<std::string_view>()(id));
    if (!m_IdSlots[hole].pMail)
        return;
    // The slots after the hole, up to the next free one, move back into it
    // when their own place is not between the hole and where they stand.
    const size_t mask = m_IdSlots.size() - 1;
    for (size_t i = (hole + 1) & mask; m_IdSlots[i].pMail; i = (i + 1) & mask) {
        const size_t home = m_IdSlots[i].nHash & mask;
        // Say homes 5, 5, 7 stand in slots 5, 6, 7 and slot 5 is erased. Slot 6 has home 5, which
        // is not after the hole, so it moves to 5 and the hole becomes 6; slot 7 is at home and
        // stays. The second form covers a wrap: with the hole at 62 and i at 1, homes 63, 0 and 1
        // stay.
        const bool stays = hole < i ? (hole < home && home <= i) : (hole < home || home <= i);
        if (!stays) {
            m_IdSlots[hole] = m_IdSlots[i];
            hole = i;
        }
    }
    // Only the last hole is emptied. A free slot inside a run would end FindId too early and hide
    // the mails behind it.
    m_IdSlots[hole] = IdSlot{};
    --m_nIdCount;
}

void CDAOMail::ClearMails()
{
    // The slots are emptied before the mails are deleted, so none points at a freed mail. The
    // table keeps its size for the next list.
    std::fill(m_IdSlots.begin(), m_IdSlots.end(), IdSlot{});
    m_nIdCount = 0;
    for (CMailEntry* mail : m_Mails)
        delete mail;
    m_Mails.clear();
    m_Keys.clear();
}

// --- client operations -------------------------------------------------------------------

std::vector<CMailEntry*> CDAOMail::CollectMails(uint32_t filter)
{
    std::vector<CMailEntry*> taken;
    // Only 0, the mails of other kinds, and 1, the system mails, select anything.
    if (filter > 1)
        return taken;
    const bool system = filter == 1;
    // Walks from the back, where the keys are smallest, so a full result keeps the smallest keys.
    // With a limit of 2, keys 90, 70, 50 would give 70 and 50, which are then sorted largest
    // first.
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

// The list keeps ownership: the pointer ends with a new list, a reset or a successful delete of
// that mail.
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
    // Null until a first valid detail arrives. The next valid one frees this object, so the
    // pointer must not be kept across messages.
    return m_pCurrentMail.get();
}

bool CDAOMail::HasUnreadMail()
{
    // Unpaid mails count as unread too, since any state other than kStateRead does.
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
        // Two values share the 64 bits, the low half first: 0x0000000200000001 gives 1 and 2.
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
    // Only a read that was really sent may wait. Queueing a failed one would shift the later
    // details onto the wrong ids.
    if (GetSpecDispatcher()->SendToGame(message) && operation == kOperationRead) {
        // Bounded: a server that never answers cannot grow the list.
        if (m_ReadsWaiting.size() >= kMaxReadsWaiting)
            m_ReadsWaiting.pop_front();
        m_ReadsWaiting.push_back(id);
    }
    return 0;
}

// --- messages: a message cut short changes nothing and tells nobody ----------------------

int CDAOMail::OnMailList(CPacketBuffer* buffer)
{
    MailListResponse message(buffer);
    // The mode is checked before anything changes, so an unknown mode cannot clear or extend the
    // list.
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
    // Sent after the merge, so a window that reads the list on this event sees the new mails.
    CSpecDispatcher::NotifyClient(message.byMode == kListNew ? INLMSG_O2C_MAIL_LIST_INIT : INLMSG_O2C_MAIL_LIST_ADD);
    return 1;
}

void CDAOMail::AddMails(const std::vector<MAIL_ENTRY>& mails)
{
    // Only the batch is sorted; each of its mails then finds its place in
    // the list's keys, and the list's pointers and keys move once, from the
    // back: a batch costs nearly the same on a long list as on a short one.
    m_Added.clear();
    for (const MAIL_ENTRY& mail : mails) {
        const size_t hash = std::hash<std::string_view>()(mail.strMailId);
        // A held id is skipped, so the held mail keeps its state. As each new mail enters the
        // table at once, an id repeated within the batch is skipped as well.
        if (!m_IdSlots.empty() && m_IdSlots[FindId(mail.strMailId, hash)].pMail)
            continue;
        auto* entry = new CMailEntry(mail);
        InsertId(entry, hash);
        m_Added.push_back(entry);
    }
    if (m_Added.empty())
        return;
    // Stable, so mails with equal keys keep the order of the batch; the placing below puts them
    // behind held mails with the same key.
    std::stable_sort(m_Added.begin(), m_Added.end(), LargerKey);
    size_t held = m_Mails.size();
    size_t end = held + m_Added.size();
    m_Mails.resize(end);
    m_Keys.resize(end);
    CMailEntry** const list = m_Mails.data();
    uint32_t* const keys = m_Keys.data();
    // Fills the list from the back, smallest new key first. Held keys 90, 50, 20 and new keys 60,
    // 10: 10 goes to index 4 and nothing moves; for 60 the place is 1, so 50 and 20 move to 2 and
    // 3 and 60 goes to 1. The result is 90, 60, 50, 20, 10. The held mails before the last place
    // never move.
    for (size_t i = m_Added.size(); i-- > 0;) {
        CMailEntry* mail = m_Added[i];
        const uint32_t key = mail->nSortKey;
        // The place follows the keys not below the mail's; it is near the
        // last one found, so the search steps back from there, doubling.
        size_t low = 0, high = held; // keys[high, held) are below the mail's
        // With 100 keys held the probes are 99, 97, 93 and so on. Each key below the mail's lowers
        // high, and the first that is not sets low, so the binary search covers only the last gap.
        for (size_t step = 1; high > 0; step *= 2) {
            const size_t probe = high > step ? high - step : 0;
            if (keys[probe] >= key) {
                low = probe + 1;
                break;
            }
            high = probe;
        }
        const size_t place = size_t(std::upper_bound(keys + low, keys + high, key, std::greater<uint32_t>()) - keys);
        // The ranges may overlap and the target lies further back, so the move must run from the
        // end.
        std::move_backward(list + place, list + held, list + end);
        std::move_backward(keys + place, keys + held, keys + end);
        end -= held - place;
        --end;
        list[end] = mail;
        keys[end] = key;
        held = place;
    }
    // The entries belong to m_Mails now; only the pointers are dropped here.
    m_Added.clear();
}

int CDAOMail::OnMailDetail(CPacketBuffer* buffer)
{
    MailDataResponse message(buffer);
    // A detail answers the oldest waiting read, also one cut short.
    std::string mailId;
    if (!m_ReadsWaiting.empty()) {
        mailId = std::move(m_ReadsWaiting.front());
        m_ReadsWaiting.pop_front();
    }
    if (!message.IsValid())
        return 1;
    auto detail = std::make_unique<MAIL_DETAIL>();
    detail->strMailId = std::move(mailId);
    detail->strBody = message.stMail.strText;
    detail->byPayKind = message.stMail.byValue;
    detail->nPayAmount = message.stMail.nValue;
    detail->vItems.reserve(message.stMail.vItems.size());
    for (const ItemEntry& item : message.stMail.vItems) {
        ITEM_INSTANCE record{};
        // Copies just the ItemEntry part; the other fields of the record keep their initial
        // values.
        static_cast<ItemEntry&>(record) = item;
        detail->vItems.push_back(record);
    }
    // The detail is complete before it replaces the old one, and it is in place before the client
    // is told.
    m_pCurrentMail = std::move(detail);
    CSpecDispatcher::NotifyClient(INLMSG_S2O_MAIL_DETAIL_RESPONSE);
    return 1;
}

int CDAOMail::OnOperateResponse(CPacketBuffer* buffer)
{
    MailOperateResponse message(buffer);
    if (!message.IsValid())
        return 1;
    // A refused read gets no detail: it waits no more.
    if (message.byOperation == kOperationRead && message.byResult != kResultDone) {
        // Only the first waiting read of this id goes; a second read of the same mail keeps its
        // place in the queue.
        auto waiting = std::find(m_ReadsWaiting.begin(), m_ReadsWaiting.end(), message.strText);
        if (waiting != m_ReadsWaiting.end())
            m_ReadsWaiting.erase(waiting);
    }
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
        // An unpaid mail stays unpaid when read; only a successful pay operation turns it into a
        // read one.
        if (mail->nState == kStateUnread)
            mail->nState = kStateRead;
        break;
    case kOperationPay:
        if (mail->nState == kStateUnpaid)
            mail->nState = kStateRead;
        break;
    case kOperationDelete:
    case kOperationDeleteOther:
        // The order matters: the id is taken from the mail before it is deleted, and the index for
        // m_Keys is worked out before erasing from m_Mails makes the iterator invalid.
        EraseId(mail->strMailId);
        m_Keys.erase(m_Keys.begin() + (it - m_Mails.begin()));
        m_Mails.erase(it);
        delete mail;
        break;
    default:
        break;
    }
}
