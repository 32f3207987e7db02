// The mailbox spec: the mails the game server lists, kept in a fixed order
// with each mail's lifetime counted down locally; the detail of the mail
// last opened; the sending of new mails and of the mail operations (read,
// delete, pay, take items), and the results of those operations applied to
// the list.
#pragma once

#include "DataObject.h"
#include "ItemDAO.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One mail of the list, in the order of the server's record.
struct MAIL_ENTRY {
    std::string strMailId; // the key of every look-up
    std::string strSender;
    std::string strTitle;
    uint32_t nSortKey = 0;
    uint32_t nRemainingSeconds = 0; // at receipt
    uint32_t nKind = 0;             // 1 system mail
    uint32_t nState = 0;            // 0 unread, 1 read, 2 pay on delivery, not yet paid
    uint32_t nValue = 0;
};

class CMailEntry : public MAIL_ENTRY {
public:
    // Stamped with the tick time now.
    explicit CMailEntry(const MAIL_ENTRY& entry);
    virtual ~CMailEntry() = default;

    // The lifetime left: the remaining seconds at receipt less the tick
    // time since the entry was made.
    virtual float GetRemainingSeconds() const;

    // The system tick count in seconds.
    static float TickSeconds();

    float m_fCreateTick = 0.0f;
};

// The mail last opened.
struct MAIL_DETAIL {
    // The mail whose read request this detail answered (the message itself
    // names none): empty when no read was waiting.
    std::string strMailId;
    std::string strBody;
    uint8_t byPayKind = 0;
    uint32_t nPayAmount = 0;
    std::vector<ITEM_INSTANCE> vItems;
};

class CDAOMail : public CDataObject {
public:
    enum : uint32_t { kKindSystem = 1 };
    enum : uint32_t { kStateUnread = 0, kStateRead = 1, kStateUnpaid = 2 };
    enum : uint32_t {
        kOperationRead = 2,
        kOperationDelete = 3,
        kOperationDeleteOther = 4,
        kOperationPay = 5,
        kOperationTakeItems = 6,
    };
    enum : uint8_t { kListNew = 0, kListAdd = 1 };
    static constexpr uint8_t kResultDone = 1;
    static constexpr size_t kMaxCollected = 40;
    // The request texts are read into buffers of these sizes.
    static constexpr uint32_t kMailTextBuffer = 1024;
    static constexpr uint32_t kMailIdBuffer = 128;

    CDAOMail();
    ~CDAOMail() override;

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // Empties the mail list; the current mail stays.
    void Reset() override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    // --- client operations ---------------------------------------------------------
    // At most 40 mails of kind 1 (filter 1) or of the other kinds (filter 0),
    // taken from the smallest sort keys up, then ordered largest key first.
    virtual std::vector<CMailEntry*> CollectMails(uint32_t filter);
    virtual const std::vector<CMailEntry*>& GetMailList();
    virtual uint32_t CountPlayerMails();
    virtual uint32_t CountSystemMails();
    virtual CMailEntry* GetMail(const char* mailId);
    // Null until a mail was opened.
    virtual const MAIL_DETAIL* GetCurrentMail();
    virtual bool HasUnreadMail();

private:
    static std::span<const SpecRoute> Routes();

    void ClearMails();
    void AddMails(const std::vector<MAIL_ENTRY>& mails);
    void ApplyResult(uint32_t operation, uint32_t result, const std::string& mailId);

    int OnSend(IMessageReader* reader);
    int OnOperate(IMessageReader* reader);
    int OnMailList(CPacketBuffer* buffer);
    int OnMailDetail(CPacketBuffer* buffer);
    int OnOperateResponse(CPacketBuffer* buffer);

    std::vector<CMailEntry*> m_Mails; // owned; sorted by sort key, largest first
    // The sort keys of m_Mails, in its order: a batch finds its places here
    // without visiting the entries.
    std::vector<uint32_t> m_Keys;
    // The ids of the list: an open-addressed table of the entries by the
    // hash of their id, a power of two in size and at most half full.
    struct IdSlot {
        size_t nHash = 0;
        CMailEntry* pMail = nullptr; // null: a free slot
    };
    size_t FindId(std::string_view id, size_t hash) const; // its slot, or the free slot where it would go
    void InsertId(CMailEntry* mail, size_t hash);
    void EraseId(std::string_view id);
    std::vector<IdSlot> m_IdSlots;
    size_t m_nIdCount = 0;
    std::vector<CMailEntry*> m_Added; // scratch of AddMails
    std::unique_ptr<MAIL_DETAIL> m_pCurrentMail;
    // The mails of the read requests sent and not yet answered, oldest
    // first: the server answers them in order, each with a detail, or with a
    // refusal naming the mail.
    std::deque<std::string> m_ReadsWaiting;
    static constexpr size_t kMaxReadsWaiting = 64;
};
