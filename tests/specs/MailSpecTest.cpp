// The mailbox spec: requests against golden bytes, mail lists built as
// bytes, notifications read back bit by bit, lifetimes on the tick count.
#include "ItemSpecTestSupport.h"

#include <algorithm>
#include <map>
#include <random>

#include "DAOMail.h"
#include "MailActivityMessages.h"
#include "iltmessage.h"
#include "kyvwin.h"

namespace {

using wire::Builder;

// Tests fill this in braces by position, so the member order is part of every case: {"B", 1, 1, 1,
// 99, "changed"} is key 1, kind 1, state 1 and 99 seconds. A new member belongs at the end with a
// default, or those lists shift silently.
struct Mail {
    std::string id;
    uint32_t key;
    uint32_t kind = 0;
    uint32_t state = 0;
    uint32_t seconds = 3600;
    std::string title = "title";
};

class MailSpecTest : public ItemSpecTest {
public:
    CDAOMail& Mailbox() { return *g_pDaoMail; }

    // Writes the list message by hand, so a change in the reader's layout shows up as a failure
    // here. The wire order differs from the struct: the title comes before the key, and the
    // seconds before kind and state. The closing 42 is the same for all mails and is read back as
    // nValue.
    void MailList(uint8_t kind, const std::vector<Mail>& mails)
    {
        Builder b;
        b.u8(kind).u16(uint16_t(mails.size()));
        for (const Mail& m : mails)
            b.str(m.id).str("sender").str(m.title).u32(m.key).u32(m.seconds).u32(m.kind).u32(m.state).u32(42);
        ReceiveBytes(MailListResponse::kId, b.bytes());
    }
    void OperateResponse(uint8_t operation, uint8_t result, const std::string& id)
    {
        ReceiveBytes(MailOperateResponse::kId, Builder().u8(operation).u8(result).str(id).bytes());
    }
    // Reduces entries to their keys in list order, so that one comparison checks both which mails
    // are held and how they are sorted.
    std::vector<uint32_t> Keys(const std::vector<CMailEntry*>& mails)
    {
        std::vector<uint32_t> keys;
        for (const CMailEntry* mail : mails)
            keys.push_back(mail->nSortKey);
        return keys;
    }
};

// --- requests -------------------------------------------------------------------------------

TEST_F(MailSpecTest, SendingAMailCarriesTheBodyRecord)
{
    struct Case {
        const char* what;
        std::vector<uint64_t> attachments;
        // Each 64-bit attachment is expected as two words, low half first: 0x0000000300000005
        // becomes 5 and then 3.
        Bytes tail; // the attachment count and words
    };
    const Case cases[] = {
        {"no attachments", {}, Builder().u16(0)},
        {"two attachments", {0x0000000300000005ull, 0x0000000100000011ull},
         Builder().u16(2).u32(5).u32(3).u32(0x11).u32(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The writes must follow the order in which the request is read: three texts, two 32-bit
        // values, an 8-bit count, then the attachments.
        const int answer = Request(INLMSG_C2S_MAIL_SEND, [&](IMessageWriter& w) {
            w.WriteString("Bob");
            w.WriteString("Greetings");
            w.WriteString("The body");
            w.WriteBits(2, 32);
            w.WriteBits(500, 32);
            w.WriteBits(uint32_t(c.attachments.size()), 8);
            for (uint64_t attachment : c.attachments)
                w.WriteBits64(attachment, 64);
        });
        EXPECT_EQ(answer, 1);
        Builder expected;
        // The request's 2 lands in the middle of the three words after the body, and its 500
        // behind the byte 3. The empty text, the zeros and that 3 are not taken from the request.
        expected.u8(1).str("").str("Bob").str("Greetings").str("The body").u32(0).u32(2).u32(0).u8(3).u32(500);
        expected.raw(c.tail.data(), c.tail.size());
        EXPECT_EQ(TakePayloads(), (Payloads{{197, expected}}));
    }
}

TEST_F(MailSpecTest, RequestTextsAreCutToTheirBuffers)
{
    // Both texts are longer than what may travel: of 2000 characters 1023 are expected, and of the
    // 300 in the id 127.
    const std::string longText(2000, 'x');
    const std::string longId(300, 'i');
    Request(INLMSG_C2S_MAIL_SEND, [&](IMessageWriter& w) {
        w.WriteString(longText.c_str());
        w.WriteString("t");
        w.WriteString("b");
        w.WriteBits(0, 32);
        w.WriteBits(0, 32);
        w.WriteBits(0, 8);
    });
    const int answer = Request(INLMSG_C2S_MAIL_OPERATE, [&](IMessageWriter& w) {
        w.WriteBits(0x105, 32); // only the low byte travels
        w.WriteBits(7, 32);
        w.WriteString(longId.c_str());
    });
    // Operating on a mail answers 0 although its message does go out, as the payloads below show;
    // sending a mail answers 1.
    EXPECT_EQ(answer, 0);
    Builder mail;
    mail.u8(1).str("").str(std::string(1023, 'x')).str("t").str("b").u32(0).u32(0).u32(0).u8(3).u32(0).u16(0);
    // The id moves ahead of the second number on the wire: the request gives 0x105, 7, id, and the
    // message carries 5, id, 7.
    EXPECT_EQ(TakePayloads(), (Payloads{{197, mail}, {196, Builder().u8(5).str(std::string(127, 'i')).u32(7)}}));
    EXPECT_EQ(RequestU32s(INLMSG_O2C_MAIL_LIST_INIT, {}), 0) << "not a request of the spec";
}

// --- the list -----------------------------------------------------------------------------------

TEST_F(MailSpecTest, ListKindsReplaceAddOrAreIgnored)
{
    MailList(0, {{"A", 5}, {"B", 9}});
    // B is already held, so only C is added. With C's key 7 the list reads 9, 7, 5, largest key
    // first.
    MailList(1, {{"B", 1, 1, 1, 99, "changed"}, {"C", 7}});
    ASSERT_EQ(Keys(Mailbox().GetMailList()), (std::vector<uint32_t>{9, 7, 5}));
    const CMailEntry* kept = Mailbox().GetMail("B");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->strTitle, "title") << "a known mail is not updated";
    EXPECT_EQ(kept->nState, 0u);
    EXPECT_EQ(kept->nValue, 42u);
    EXPECT_EQ(kept->strSender, "sender");

    MailList(2, {{"D", 3}});
    EXPECT_EQ(Mailbox().GetMailList().size(), 3u);
    MailList(0, {{"E", 4}, {"E", 8}}); // a repeated id within one list, too
    EXPECT_EQ(Keys(Mailbox().GetMailList()), (std::vector<uint32_t>{4}));
    EXPECT_EQ(Mailbox().GetMail("A"), nullptr);
    // Four lists were received but three notices are expected: the list of kind 2 is dropped
    // without telling anybody.
    EXPECT_EQ(EventsOf(TakeNotices()),
              (std::vector<uint32_t>{INLMSG_O2C_MAIL_LIST_INIT, INLMSG_O2C_MAIL_LIST_ADD, INLMSG_O2C_MAIL_LIST_INIT}));
}

// Lists arriving in random batches, with repeated ids and many equal keys,
// against one sort of every first-sent mail; mails deleted between batches
// may come back as new.
TEST_F(MailSpecTest, BatchesInAnyOrderGiveTheListOfOneSortOverTheirMails)
{
    // The fixed seed makes the generator repeat its numbers, so a failing run can be repeated with
    // the same library. The distributions and shuffles may still differ between standard
    // libraries.
    std::mt19937 random(122);
    std::vector<Mail> sent;
    // 600 mails share the 151 keys from 0 to 150, so equal keys are certain to occur.
    for (uint32_t i = 0; i < 600; ++i)
        sent.push_back({"M" + std::to_string(i), std::uniform_int_distribution<uint32_t>(0, 150)(random)});
    std::vector<Mail> expected; // the first version of each id, in arrival order
    // Applies the rule to the model before sending the same batch: a new list clears it, and after
    // that the first mail with an id wins, also within the batch. The batch must already be in its
    // final order when it gets here, because that order decides which mail is first.
    auto deliver = [&](uint8_t kind, std::vector<Mail> batch) {
        if (kind == CDAOMail::kListNew)
            expected.clear();
        for (const Mail& m : batch)
            if (std::none_of(expected.begin(), expected.end(), [&](const Mail& e) { return e.id == m.id; }))
                expected.push_back(m);
        MailList(kind, batch);
    };
    // Equal keys may come in any order: the list must match a sort of the
    // same mails in its keys, and in its ids within each key.
    auto check = [&] {
        std::vector<Mail> sorted = expected;
        std::sort(sorted.begin(), sorted.end(), [](const Mail& a, const Mail& b) { return a.key > b.key; });
        const std::vector<CMailEntry*>& list = Mailbox().GetMailList();
        std::vector<uint32_t> keys;
        for (const Mail& m : sorted)
            keys.push_back(m.key);
        // This comes first because equal key lists also mean equal lengths, which the loop below
        // relies on when it indexes both lists with i.
        ASSERT_EQ(Keys(list), keys);
        std::vector<std::pair<uint32_t, std::string>> want, have;
        for (size_t i = 0; i < list.size(); ++i) {
            want.emplace_back(sorted[i].key, sorted[i].id);
            have.emplace_back(list[i]->nSortKey, list[i]->strMailId);
        }
        // Sorting the pairs by key and then id removes the free order among equal keys. What is
        // left to differ is a wrong, missing or extra mail.
        std::sort(want.begin(), want.end());
        std::sort(have.begin(), have.end());
        ASSERT_EQ(have, want);
    };

    size_t at = 0;
    deliver(CDAOMail::kListNew, {sent.begin(), sent.begin() + 40});
    for (at = 40; at < sent.size();) {
        // Batches hold 1 to 90 fresh mails, and the last one is cut to what is left, so the loop
        // ends exactly at 600.
        const size_t count = std::min(sent.size() - at, size_t(1 + random() % 90));
        std::vector<Mail> batch(sent.begin() + ptrdiff_t(at), sent.begin() + ptrdiff_t(at + count));
        // Some known ids again, with other keys: the first version stays.
        for (int i = 0; i < 5; ++i)
            batch.push_back({sent[random() % at].id, 9999});
        at += count;
        std::shuffle(batch.begin(), batch.end(), random);
        deliver(CDAOMail::kListAdd, batch);
        // A failed ASSERT inside the lambda leaves only the lambda. This wrapper stops the test as
        // well, instead of letting later batches pile on more failures.
        ASSERT_NO_FATAL_FAILURE(check());
    }
    ASSERT_EQ(Mailbox().GetMailList().size(), 600u);

    for (const char* id : {"M3", "M300", "M599"}) {
        OperateResponse(CDAOMail::kOperationDelete, CDAOMail::kResultDone, id);
        expected.erase(std::find_if(expected.begin(), expected.end(), [&](const Mail& e) { return e.id == id; }));
    }
    ASSERT_EQ(Mailbox().GetMail("M300"), nullptr);
    // M300 and M3 were deleted and return as new with these keys, while M5 is still held and keeps
    // its old one. 151 is above the largest key drawn, 150, so M3 must end up in front.
    deliver(CDAOMail::kListAdd, {{"M300", 77}, {"M3", 151}, {"M5", 9999}});
    ASSERT_NO_FATAL_FAILURE(check());
    ASSERT_NE(Mailbox().GetMail("M300"), nullptr);
    EXPECT_EQ(Mailbox().GetMail("M300")->nSortKey, 77u);
    EXPECT_EQ(Mailbox().GetMailList().front()->strMailId, "M3");

    // A new list also forgets the known ids: M5 was held until now, yet here it is taken with its
    // new key 1.
    deliver(CDAOMail::kListNew, {{"M5", 1}, {"A", 2}});
    ASSERT_NO_FATAL_FAILURE(check());
}

// Deletions in any order between batches: a deleted id comes back as new
// with its new key, and every id still held is still known, however the
// deletions fell among the ids.
TEST_F(MailSpecTest, DeletedIdsComeBackAndHeldIdsStayKnown)
{
    std::mt19937 random(48);
    std::map<std::string, uint32_t> held; // the model: id -> key of its first version
    std::vector<Mail> first;
    for (uint32_t i = 0; i < 400; ++i) {
        first.push_back({"D" + std::to_string(i), uint32_t(random() % 1000)});
        held[first.back().id] = first.back().key;
    }
    MailList(CDAOMail::kListNew, first);
    for (int round = 0; round < 30; ++round) {
        // The ids are gathered first and erased afterwards, since erasing from the map while
        // looping over it would invalidate the loop's iterator. The shuffle then deletes them in
        // an order unlike the map's sorted one.
        std::vector<std::string> gone;
        for (const auto& [id, key] : held)
            if (random() % 3 == 0)
                gone.push_back(id);
        std::shuffle(gone.begin(), gone.end(), random);
        for (const std::string& id : gone) {
            OperateResponse(CDAOMail::kOperationDelete, CDAOMail::kResultDone, id);
            held.erase(id);
        }
        // Half of the deleted ids come back; every held id is sent again with
        // another key, which changes nothing.
        std::vector<Mail> batch;
        // About one held id in four is drawn. key + 1 differs from the held key, so an entry that
        // was overwritten would show in the comparison below.
        for (const auto& [id, key] : held)
            if (random() % 4 == 0)
                batch.push_back({id, key + 1});
        // Every second deleted id returns, so of five the ones at 0, 2 and 4. This has to follow
        // the loop over held: ids put back earlier could enter the batch twice with different
        // keys, and the shuffle would decide which came first.
        for (size_t i = 0; i < gone.size(); i += 2) {
            batch.push_back({gone[i], uint32_t(random() % 1000)});
            held[gone[i]] = batch.back().key;
        }
        std::shuffle(batch.begin(), batch.end(), random);
        MailList(CDAOMail::kListAdd, batch);

        const std::vector<CMailEntry*>& list = Mailbox().GetMailList();
        // The size is compared before the map is built, because the map would merge two entries
        // with the same id and hide the duplicate.
        ASSERT_EQ(list.size(), held.size()) << "round " << round;
        std::map<std::string, uint32_t> have;
        for (const CMailEntry* mail : list)
            have[mail->strMailId] = mail->nSortKey;
        ASSERT_EQ(have, held) << "round " << round;
        // With a strict comparison equal neighbours still count as sorted, so only a key that
        // rises along the list fails.
        ASSERT_TRUE(std::is_sorted(list.begin(), list.end(),
                                   [](const CMailEntry* a, const CMailEntry* b) { return a->nSortKey > b->nSortKey; }));
    }
}

TEST_F(MailSpecTest, CollectingTakesTheFortySmallestKeysLargestFirst)
{
    std::vector<Mail> mails;
    // Player mails get the keys 1 to 50, ten more than one collection returns. The system mails
    // have larger keys, so one that slipped into the wrong kind would change the result.
    for (uint32_t key = 1; key <= 50; ++key)
        mails.push_back({"P" + std::to_string(key), key});
    for (uint32_t key = 100; key < 103; ++key)
        mails.push_back({"S" + std::to_string(key), key, CDAOMail::kKindSystem});
    std::shuffle(mails.begin(), mails.end(), std::mt19937(7));
    MailList(0, mails);

    std::vector<uint32_t> forty;
    for (uint32_t key = 40; key >= 1; --key)
        forty.push_back(key);
    // The keys 41 to 50 are left out although they stand ahead of the others in the full list. The
    // limit of forty does not apply to the count below, which is 50.
    EXPECT_EQ(Keys(Mailbox().CollectMails(0)), forty);
    EXPECT_EQ(Keys(Mailbox().CollectMails(1)), (std::vector<uint32_t>{102, 101, 100}));
    EXPECT_TRUE(Mailbox().CollectMails(2).empty());
    EXPECT_EQ(Mailbox().CountPlayerMails(), 50u);
    EXPECT_EQ(Mailbox().CountSystemMails(), 3u);
}

TEST_F(MailSpecTest, LifetimeCountsDownOnTheTickCount)
{
    MailList(0, {{"A", 1, 0, 0, 3600}});
    // The clock counts milliseconds: 600'000 are 600 seconds, and 3600 - 600 leaves 3000. The
    // second step takes off another 3600 and gives -600, so the remaining time is not held at
    // zero.
    KyvClockAdvance(600'000);
    const CMailEntry* mail = Mailbox().GetMail("A");
    ASSERT_NE(mail, nullptr);
    EXPECT_NEAR(mail->GetRemainingSeconds(), 3000.0f, 0.1f);
    KyvClockAdvance(3'600'000);
    EXPECT_NEAR(mail->GetRemainingSeconds(), -600.0f, 0.1f);
}

TEST_F(MailSpecTest, UnreadMailIsAnyStateButRead)
{
    struct Case {
        uint32_t state;
        bool unread;
    };
    for (const Case c : {Case{0, true}, Case{1, false}, Case{2, true}}) {
        // A is read in each case, so B alone decides the answer. B is of the other kind, which
        // shows that both kinds are looked at.
        MailList(0, {{"A", 1, 0, 1}, {"B", 2, 1, c.state}});
        EXPECT_EQ(Mailbox().HasUnreadMail(), c.unread) << c.state;
    }
    MailList(0, {});
    EXPECT_FALSE(Mailbox().HasUnreadMail());
}

// --- operation results ---------------------------------------------------------------------

TEST_F(MailSpecTest, OperationResultsChangeTheList)
{
    struct Case {
        const char* what;
        uint32_t state;
        uint8_t operation;
        uint8_t result;
        const char* id;
        int after; // the mail's state afterwards, -1 when it is gone
    };
    const Case cases[] = {
        {"read an unread mail", 0, 2, 1, "M", 1},
        {"read leaves pay on delivery", 2, 2, 1, "M", 2},
        {"pay", 2, 5, 1, "M", 1},
        {"pay an unread mail", 0, 5, 1, "M", 0},
        {"delete", 1, 3, 1, "M", -1},
        {"delete, other kind", 0, 4, 1, "M", -1},
        {"failed delete", 1, 3, 0, "M", 1},
        {"take items", 0, 6, 1, "M", 0},
        {"unknown id", 0, 2, 1, "X", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MailList(0, {{"M", 1, 0, c.state}, {"N", 2}});
        // The list just sent has raised its own notice. It is dropped here so that exactly one is
        // left to check after the operation.
        ClearNotices();
        OperateResponse(c.operation, c.result, c.id);
        const CMailEntry* mail = Mailbox().GetMail("M");
        EXPECT_EQ(mail ? int(mail->nState) : -1, c.after);
        EXPECT_NE(Mailbox().GetMail("N"), nullptr);
        // The notice goes in every case, with the operation's fields.
        const std::vector<Notice> notices = TakeNotices();
        ASSERT_EQ(EventsOf(notices), (std::vector<uint32_t>{INLMSG_S2O_MAIL_OPERATE_RESPONSE}));
        auto payload = notices[0].Payload();
        // The reader moves forward with each call, so these reads must keep the payload's order.
        // The operation and result came in as single bytes and are passed on as 32-bit words.
        EXPECT_EQ(payload.U32(), c.operation);
        EXPECT_EQ(payload.U32(), c.result);
        EXPECT_EQ(ReadText(payload), c.id);
    }
}

TEST_F(MailSpecTest, DetailReplacesTheCurrentMail)
{
    EXPECT_EQ(Mailbox().GetCurrentMail(), nullptr);
    MailDataEntry first;
    first.strText = "first";
    // Three items first and one afterwards: if the second detail were added to the first instead
    // of replacing it, the size check below would see more than one.
    first.vItems.resize(3);
    Receive(MailDataResponse::kId, 0, first);

    MailDataEntry second;
    second.strText = "Pay me";
    second.byValue = 2;
    second.nValue = 1500;
    second.vItems.resize(1);
    second.vItems[0].nTemplateId = 600;
    second.vItems[0].bySlot = 4;
    Receive(MailDataResponse::kId, 0, second);

    const MAIL_DETAIL* detail = Mailbox().GetCurrentMail();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->strBody, "Pay me");
    EXPECT_EQ(detail->byPayKind, 2);
    EXPECT_EQ(detail->nPayAmount, 1500u);
    ASSERT_EQ(detail->vItems.size(), 1u);
    EXPECT_EQ(detail->vItems[0].nTemplateId, 600u);
    EXPECT_EQ(detail->vItems[0].bySlot, 4);
    // The round brackets matter: they make two copies of the event, one for each detail received,
    // where braces would make a list of the number 2 and the event.
    EXPECT_EQ(EventsOf(TakeNotices()), (std::vector<uint32_t>(2, INLMSG_S2O_MAIL_DETAIL_RESPONSE)));

    // A reset empties the list; the open mail stays.
    MailList(0, {{"A", 1}});
    Mailbox().Reset();
    EXPECT_TRUE(Mailbox().GetMailList().empty());
    EXPECT_NE(Mailbox().GetCurrentMail(), nullptr);
}

TEST_F(MailSpecTest, MessagesCutShortChangeNothingAndTellNobody)
{
    MailList(0, {{"A", 1}});
    ClearNotices();
    // The list promises two mails and ends after the first id. Its kind 0 would replace the whole
    // list, so A surviving shows that nothing is cleared before the message has been read
    // completely.
    ReceiveBytes(MailListResponse::kId, Builder().u8(0).u16(2).str("B").bytes());
    ReceiveBytes(MailOperateResponse::kId, Builder().u8(3).bytes());
    ReceiveBytes(MailDataResponse::kId, Builder().str("body").u8(1).bytes());
    EXPECT_TRUE(TakeNotices().empty());
    EXPECT_NE(Mailbox().GetMail("A"), nullptr);
    EXPECT_EQ(Mailbox().GetMailList().size(), 1u);
    EXPECT_EQ(Mailbox().GetCurrentMail(), nullptr);
}

} // namespace
