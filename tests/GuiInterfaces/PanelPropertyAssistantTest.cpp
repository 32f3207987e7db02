// The assistant tab on its own in a small host dialog: its controls, the
// settings records it keeps in step with them, what it sends the server
// (INLMSG_SAVE_CHAR_SETTING, the automatic-battle request) and the server
// copy it takes or ignores.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Base64.h"
#include "DialogFactory.h"
#include "DlgProperty.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDControlFactory.h"
#include "HUDMessage.h"
#include "HUDNumberEditBox.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "SlotObject.h"
#include "ItemDAO.h"
#include <DataRecords.h>
#include "PanelPropertyAssistant.h"
#include "WorldWindowTestSupport.h"

namespace {

// One INLMSG_SAVE_CHAR_SETTING as read back: each record present or not.
struct AssistSaved {
    bool bBattle = false;
    // Holds the decoded record bytes, not the Base64 text; it stays empty when the presence bit
    // was 0.
    std::vector<uint8_t> battle;
    bool bRecover = false;
    std::vector<uint8_t> recover;
};

// Medicine templates and a bag of keyed items.
class CAssistTabData final : public CDataTemplate {
public:
    ItemTemplate m_Keyed{};
    // One template is known at a time, so an id other than the one in m_Keyed gives null.
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        return id == m_Keyed.nTemplateId ? &m_Keyed : nullptr;
    }
};

// Answers item queries from a plain vector. Every lookup also compares the container, so a query
// for anything but kContainerBag finds nothing even when the slot, key or template matches.
class CAssistTabBag final : public CItemDAO {
public:
    // The lookups return pointers into this vector, so a Put or an erase can leave an earlier
    // result dangling.
    std::vector<ITEM_INSTANCE> m_Bag;
    const ITEM_INSTANCE* GetItem(uint32_t container, uint32_t slot) override
    {
        // The slot is the item's own bySlot, not its index here: after Put(0, ...) and Put(5, ...)
        // slot 5 is found at index 1.
        for (const ITEM_INSTANCE& item : m_Bag)
            if (container == kContainerBag && item.bySlot == slot)
                return &item;
        return nullptr;
    }
    const ITEM_INSTANCE* FindItemByGuid(uint32_t container, const char* key) override
    {
        // A null key matches nothing; the check also keeps it away from strcmp.
        for (const ITEM_INSTANCE& item : m_Bag)
            if (container == kContainerBag && key && std::strcmp(item.szGuid, key) == 0)
                return &item;
        return nullptr;
    }
    const ITEM_INSTANCE* FindItemByTemplate(uint32_t container, uint32_t templateId, uint32_t) override
    {
        // The first match in insertion order wins, whatever its slot number.
        for (const ITEM_INSTANCE& item : m_Bag)
            if (container == kContainerBag && item.nTemplateId == templateId)
                return &item;
        return nullptr;
    }
    uint32_t CountItemsByTemplate(uint32_t container, uint32_t templateId, uint32_t) override
    {
        uint32_t count = 0;
        // Adds up stack sizes rather than entries; Put makes stacks of 1, so two Puts of one
        // template count 2.
        for (const ITEM_INSTANCE& item : m_Bag)
            if (container == kContainerBag && item.nTemplateId == templateId)
                count += item.nStackCount;
        return count;
    }
    bool m_bCooling = false;
    // While m_bCooling is set, each item reports a cool-down of 5 with 1 elapsed, whatever the id.
    // Otherwise the result is 0 and the two outputs are left untouched.
    int32_t GetItemCooldown(float* total, float* elapsed, uint32_t) override
    {
        if (!m_bCooling)
            return 0;
        *total = 5.0f;
        *elapsed = 1.0f;
        return 1;
    }
    void Put(uint32_t slot, uint32_t templateId, char keyChar)
    {
        ITEM_INSTANCE item{};
        item.nTemplateId = templateId;
        item.nStackCount = 1;
        item.byContainer = uint8_t(kContainerBag);
        item.bySlot = uint8_t(slot);
        // Writes 36 key characters and no terminator; the strcmp in FindItemByGuid relies on the
        // zero left after them by the initialisation of item.
        std::memset(item.szGuid, keyChar, 36);
        m_Bag.push_back(item);
    }
};

class PanelPropertyAssistantTest : public worldtest::WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        // The layout must be written before LoadPanelUi asks for it by name.
        m_pBed->WriteFile("HUD/DlgProperty_Assistant.xml", logintest::ReadSourceFile("DlgProperty_Assistant.xml"));
        m_Objects.m_bHasPlayer = true;
        m_Objects.m_Player = logintest::MakeChar(7, "Own");
        m_pHost = std::make_unique<DlgProperty>();
        m_pTab = LoadPanelUi<PanelPropertyAssistant>("DlgProperty_Assistant.xml", m_pHost.get());
        ASSERT_NE(m_pTab, nullptr);
        // Drops whatever loading sent, so the tests count only messages they cause themselves.
        ClearSent();
    }
    void TearDown() override
    {
        m_pHost.reset(); // the tab with it
        g_pItemDAO = nullptr;
        WorldWindowTest::TearDown();
    }

    // Takes 8 bits at a time up to and including the zero byte, which leaves the reader on the
    // next presence bit. The texts follow single bits, so they need not start on a byte boundary.
    // Fewer than 8 bits left also ends the text.
    std::string ReadText(logintest::CFields& read)
    {
        std::string text;
        while (read.Remaining() >= 8) {
            const char c = char(read.Bits(8));
            if (!c)
                break;
            text += c;
        }
        return text;
    }
    // The size is the room offered to the decoder, not the length expected: length goes in as the
    // capacity and comes back as the bytes written. A 44-byte battle record read with room for 64
    // therefore comes back as 44 bytes.
    static std::vector<uint8_t> Decode(const std::string& text, size_t size)
    {
        std::vector<uint8_t> bytes(size);
        size_t length = size;
        EXPECT_TRUE(Base64Decode(text.c_str(), bytes.data(), length));
        bytes.resize(length);
        return bytes;
    }
    // Rebuilds each settings message in sending order. Other group 6 messages, such as the
    // automatic-battle request, are skipped by event id.
    std::vector<AssistSaved> Saved()
    {
        std::vector<AssistSaved> all;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            if (m.GetEventId() != uint32_t(INLMSG_SAVE_CHAR_SETTING))
                continue;
            logintest::CFields read(m);
            read.Bits(64);
            AssistSaved saved;
            // The bit is both stored and tested: a text follows only when it is 1. Battle must be
            // read before recovery, because nothing else in the message tells the two texts apart.
            if ((saved.bBattle = read.Bits(1) != 0))
                saved.battle = Decode(ReadText(read), 64);
            if ((saved.bRecover = read.Bits(1) != 0))
                saved.recover = Decode(ReadText(read), 128);
            // Bits left over would mean an extra field or a reader out of step with the message.
            EXPECT_EQ(read.Remaining(), 0u);
            all.push_back(saved);
        }
        return all;
    }
    template <typename T>
    static std::vector<uint8_t> Bytes(const T& record)
    {
        // Copies the whole object, padding included, so comparing two results is stricter than
        // comparing members.
        const auto* p = reinterpret_cast<const uint8_t*>(&record);
        return std::vector<uint8_t>(p, p + sizeof(T));
    }
    // An announced value of 0 stands for the text's real length; any other value is sent as it is,
    // so a test can announce a length that does not fit the text.
    void ServerCopy(uint32_t kind, const std::string& text, uint32_t announced = 0)
    {
        Notify(INLMSG_NTFY_CHAR_SETTING, [&](IMessageWriter& w) {
            w.WriteBits(kind, 32);
            w.WriteBits(announced ? announced : uint32_t(text.size()), 32);
            w.WriteString(text.c_str());
        });
    }
    template <typename T>
    static std::string Encode(const T& record)
    {
        std::string text;
        Base64Encode(&record, sizeof(T), text);
        return text;
    }

    // Runs the control's handler of the toolkit event, as input would.
    static void Fire(CHUDWindow* control, int32_t eventId)
    {
        // A null control fails the same way as a missing handler. The assertion leaves only this
        // helper; the calling test carries on.
        HUD_EVENT_HANDLER* handler = control ? control->GetEventHandler(eventId) : nullptr;
        ASSERT_NE(handler, nullptr);
        // The handler gets no message, so this suits only events whose handler does not read one.
        // The drag tests call the slot's handlers directly with a drag message instead.
        handler->method(nullptr);
    }

    std::unique_ptr<DlgProperty> m_pHost;
    // Not owned: the tab dies with m_pHost and this pointer must not be used after that.
    PanelPropertyAssistant* m_pTab = nullptr;
};

TEST_F(PanelPropertyAssistantTest, MissingControlFailsWithTheLogLine)
{
    for (const char* control : {"DlgProperty_Assistant_EdtPercent1", "DlgProperty_Assistant_SlotSpell_2",
                                "DlgProperty_Assistant_BtnAuto2"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgProperty_Assistant.xml", control));
        // Without this, the log lines of the previous pass would satisfy the checks of the next.
        m_pBed->Engine().ClearConsoleLines();
        DlgProperty host;
        EXPECT_EQ(LoadPanelUi<PanelPropertyAssistant>("Broken.xml", &host), nullptr);
        EXPECT_TRUE(ConsoleHas("Load Control Failed"));
        EXPECT_TRUE(ConsoleHas("GuiInterfaces\\PanelPropertyAssistant"));
    }
}

TEST_F(PanelPropertyAssistantTest, SaveCarriesOnlyTheChangedRecords)
{
    m_pTab->OnPanelShow();
    // Nothing changed: nothing sent on hide.
    m_pTab->OnPanelHide();
    EXPECT_TRUE(Saved().empty());

    // A radius above 4000 is cut to 4000, in the edit and in the record.
    m_pTab->OnPanelShow();
    // The value is set first and the handler run after it, as the handler is what cuts 5000 to
    // 4000 and updates the record.
    m_pTab->GetFightUI().m_pEdtAreaRadius->SetValue(5000);
    Fire(m_pTab->GetFightUI().m_pEdtAreaRadius, 115);
    EXPECT_EQ(m_pTab->GetFightUI().m_pEdtAreaRadius->GetValue(), 4000);
    EXPECT_EQ(m_pTab->GetBattle().GetSetting().nRadius, 4000u);
    EXPECT_NE(m_pTab->GetBattle().GetSetting().nStamp, 0u);
    m_pTab->OnPanelHide();
    std::vector<AssistSaved> saved = Saved();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(saved[0].bBattle);
    EXPECT_FALSE(saved[0].bRecover);
    EXPECT_EQ(saved[0].battle, Bytes(m_pTab->GetBattle().GetSetting()));

    // Both changed: both texts, battle first.
    ClearSent();
    m_pTab->OnPanelShow();
    // Direct calls mark both records as changed although no control was touched since the last
    // send.
    m_pTab->SaveBattleSettings();
    m_pTab->SaveRecoverSettings();
    m_pTab->SendChangedSettings();
    saved = Saved();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(saved[0].bBattle && saved[0].bRecover);
    EXPECT_EQ(saved[0].battle.size(), 44u);
    EXPECT_EQ(saved[0].recover, Bytes(m_pTab->GetRecover().GetSetting()));
    // The flags were cleared by the send.
    m_pTab->SendChangedSettings();
    // The first message is still recorded, since nothing was cleared in between; a second send
    // would make this 2.
    EXPECT_EQ(Saved().size(), 1u);
}

TEST_F(PanelPropertyAssistantTest, OlderServerCopyIsIgnored)
{
    AssistBattleSetting current;
    CAssistBattle::GetDefaultSettings(current);
    // This stamp is the boundary: a server copy with 4999 is dropped and one with 5000 is taken.
    current.nStamp = 5000;
    current.nRadius = 700;
    m_pTab->GetBattle().SetSetting(current);

    AssistBattleSetting older = current;
    older.nStamp = 4999;
    older.nRadius = 900;
    ServerCopy(1, Encode(older));
    EXPECT_EQ(m_pTab->GetBattle().GetSetting().nRadius, 700u);

    AssistBattleSetting newer = current;
    newer.nStamp = 5000; // not below: taken
    newer.nRadius = 1100;
    ServerCopy(1, Encode(newer));
    EXPECT_EQ(Bytes(m_pTab->GetBattle().GetSetting()), Bytes(newer));
    // Taking a copy refreshes the controls too, not just the record.
    EXPECT_EQ(m_pTab->GetFightUI().m_pEdtAreaRadius->GetValue(), 1100);

    AssistRecoverSetting recover;
    CAssistRecover::GetDefaultSettings(recover);
    // The records are judged by their own stamps: a recovery stamp of 1 is accepted although the
    // battle record stands at 5000. Kind 0 is recovery, kind 1 battle.
    recover.nStamp = 1;
    recover.nPercent[1] = 35;
    ServerCopy(0, Encode(recover));
    EXPECT_EQ(Bytes(m_pTab->GetRecover().GetSetting()), Bytes(recover));
}

TEST_F(PanelPropertyAssistantTest, MalformedServerCopyChangesNothing)
{
    AssistBattleSetting current;
    CAssistBattle::GetDefaultSettings(current);
    current.nStamp = 10;
    m_pTab->GetBattle().SetSetting(current);
    const std::vector<uint8_t> before = Bytes(m_pTab->GetBattle().GetSetting());
    // A text longer than the record, a huge announced length, an unknown
    // kind and a short notice.
    std::vector<uint8_t> big(200, 0xFF);
    // The text decodes to 200 bytes, far more than the 44 of a battle record.
    std::string longText;
    Base64Encode(big.data(), big.size(), longText);
    ServerCopy(1, longText);
    ServerCopy(1, std::string(600, 'Q'), 0xFFFFFFFF);
    // The record itself is well formed and its stamp is not older, so the kind alone has to get it
    // refused.
    ServerCopy(7, Encode(current));
    Notify(INLMSG_NTFY_CHAR_SETTING, [](IMessageWriter& w) { w.WriteBits(1, 32); });
    EXPECT_EQ(Bytes(m_pTab->GetBattle().GetSetting()), before);
}

TEST_F(PanelPropertyAssistantTest, TrumpFirstFollowsTrump)
{
    CHUDCheckBox* trump = m_pTab->GetFightUI().m_pChkAutoTrump;
    CHUDCheckBox* first = m_pTab->GetFightUI().m_pChkAutoTrumpFirst;
    trump->SetCheck(1);
    Fire(trump, 109);
    first->SetCheck(1);
    trump->SetCheck(0);
    Fire(trump, 109);
    EXPECT_FALSE(first->IsEnable());
    EXPECT_NE(first->GetCheck(), 0); // the mark stays
    // Clearing the mark by hand shows that switching trump on sets it again, rather than merely
    // leaving an old mark in place.
    first->SetCheck(0);
    trump->SetCheck(1);
    Fire(trump, 109);
    EXPECT_TRUE(first->IsEnable());
    EXPECT_NE(first->GetCheck(), 0);
}

TEST_F(PanelPropertyAssistantTest, StartAndStopGoThroughTheServer)
{
    m_pTab->SetAutoFight(true);
    std::vector<worldtest::Request> requests = Requests();
    ASSERT_FALSE(requests.empty());
    // The last word is 0 to start and 1 to stop. Starting changes no local state until the server
    // answers with 0.
    EXPECT_EQ(requests.back().words, (std::vector<uint32_t>{6, INLMSG_AUTOFIGHT_REQUEST, 0}));
    EXPECT_FALSE(m_pTab->IsAutoFighting());
    Notify(INLMSG_AUTOFIGHT_RESPONSE, [](IMessageWriter& w) { w.WriteBits(0, 32); });
    EXPECT_TRUE(m_pTab->IsAutoFighting());
    EXPECT_EQ(Sent(EMessageRoute::ToServer, 22).size(), 1u);
    ClearSent();
    // Stopping stops locally at once, then asks the server.
    m_pTab->SetAutoFight(false);
    EXPECT_FALSE(m_pTab->IsAutoFighting());
    // The walk stop, the battle flag, then the request (by its event id).
    std::vector<uint32_t> order;
    // Walks all recorded messages because Sent returns one group at a time, which would lose the
    // order between groups.
    for (const CRecordedMessage& m : m_pBed->Engine().GetRecordedMessages()) {
        if (m.m_Route != EMessageRoute::ToServer)
            continue;
        if (m.GetGroup() == 21 || m.GetGroup() == 22)
            order.push_back(m.GetGroup());
        else if (m.GetGroup() == 6 && m.GetEventId() == uint32_t(INLMSG_AUTOFIGHT_REQUEST))
            order.push_back(INLMSG_AUTOFIGHT_REQUEST);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{21, 22, INLMSG_AUTOFIGHT_REQUEST}));
    EXPECT_EQ(Requests().back().words, (std::vector<uint32_t>{6, INLMSG_AUTOFIGHT_REQUEST, 1}));
    // Logout while running stops and forgets the stamps.
    Notify(INLMSG_AUTOFIGHT_RESPONSE, [](IMessageWriter& w) { w.WriteBits(0, 32); });
    // Saved first so that the stamp of 0 after the logout is the logout's doing.
    m_pTab->SaveBattleSettings();
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pTab->IsAutoFighting());
    EXPECT_EQ(m_pTab->GetBattle().GetSetting().nStamp, 0u);
}

TEST_F(PanelPropertyAssistantTest, RecoverySlotFollowsTheBagAndLetsGoOutsideWindows)
{
    CAssistTabData data;
    data.m_Keyed.nTemplateId = 74310;
    data.m_Keyed.nItemType = 60;
    // With this template row 0 accepts the item and row 1 refuses it, leaving its item id at 0.
    data.m_Keyed.iReuseA = 200;
    CAssistTabBag bag;
    bag.Put(0, 74310, 'a');
    // Same template, different key: once the first item is gone, the slot can move on to this one
    // and the change shows in the key.
    bag.Put(5, 74310, 'b');
    g_pDataTemplate = &data;
    g_pItemDAO = &bag;
    m_pTab->SetRecoverItem(&bag.m_Bag[0], 0);
    EXPECT_EQ(std::string(m_pTab->GetRecover().GetSetting().szItemKey[0]), std::string(36, 'a'));
    EXPECT_EQ(m_pTab->GetRecover().GetSetting().nItem[0], 74310u);
    // Row 1 takes only items that restore MP.
    m_pTab->SetRecoverItem(&bag.m_Bag[1], 1);
    EXPECT_EQ(m_pTab->GetRecover().GetSetting().nItem[1], 0u);

    CHUDSlot* slot = m_pTab->GetRecoverUI().m_pSlotArray[0];
    // A running cool-down of the item shows on the slot.
    ASSERT_NE(slot->GetObject(), nullptr);
    CHUDSprite* mark = slot->GetObject()->GetMarkSprite();
    ASSERT_NE(mark, nullptr);
    // Hidden by hand, so that a visible mark below can only come from the cooling notice.
    mark->Show(false);
    bag.m_bCooling = true;
    Notify(INLMSG_S2C_ITEMCOOLING_UPDATE);
    EXPECT_TRUE(mark->IsVisible());
    bag.m_bCooling = false;
    // Dragged onto a window: kept; dropped outside every window: let go.
    CHUDDragData payload(0);
    CHUDDragMessage onWindow(slot, &payload);
    // Names a window as the drop target; with it the event 2 handler leaves the slot filled.
    onWindow.SetObject(3, &*m_pHost);
    slot->GetEventHandler(2)->method(&onWindow);
    EXPECT_FALSE(onWindow.TestResultFlags(1));
    EXPECT_NE(slot->GetObject(), nullptr);

    bag.m_Bag.erase(bag.m_Bag.begin());
    Notify(INLMSG_ITEM_CONTAINER_UPDATE, [](IMessageWriter& w) {
        w.WriteBits(2, 32);
        w.WriteBits(0, 32);
    });
    // The template id stayed the same, so only the key tells that the slot now refers to the
    // second item.
    EXPECT_EQ(std::string(m_pTab->GetRecover().GetSetting().szItemKey[0]), std::string(36, 'b'));

    CHUDDragMessage outside(slot, &payload);
    // Event 1 has to run first: with no target window it sets result flag 1, and the event 2
    // handler that follows then empties the slot and its record.
    slot->GetEventHandler(1)->method(&outside);
    EXPECT_TRUE(outside.TestResultFlags(1));
    slot->GetEventHandler(2)->method(&outside);
    EXPECT_EQ(slot->GetObject(), nullptr);
    EXPECT_EQ(m_pTab->GetRecover().GetSetting().nItem[0], 0u);
    // The tab goes while data and bag still exist, and only then are the globals turned away from
    // these locals. The later reset in TearDown finds nothing left to delete.
    m_pHost.reset();
    g_pItemDAO = nullptr;
    g_pDataTemplate = &m_Data;
}

} // namespace
