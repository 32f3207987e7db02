// The slot control: holding objects and default tips, the click events, the
// Ctrl-click link to the chat, the drag with its state bit, and the layout
// row.
#include "GuiTestSupport.h"

#include <tinyxml.h>

#include "GuiFactories.h"
#include "HUDFactoryMgr.h"
#include "HUDSlot.h"
#include "HUDTips.h"
#include "RichLabelElements.h"
#include "SlotObject.h"

namespace {

using guitest::EventLog;
using guitest::GuiTest;
using guitest::MakeItem;

// Each test starts with this empty slot, id 5, which covers 10 to 50 in both directions of the
// dialog. That is why the tests press at (20, 20) to hit it and move to (300, 300) to leave it.
class HUDSlotTest : public GuiTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the lines below use the base fixture's data and
        // dialog.
        GuiTest::SetUp();
        m_Data.AddItem(100, "Herb", 2);
        m_pSlot = new CHUDSlot(m_pDialog, 5, HUD_RECT(10, 10, 40, 40));
        m_Item = MakeItem(100);
    }
    // Each call makes a separate object for the same item, so a test can swap one for another and
    // tell them apart by pointer.
    CItemSlotObject* NewItem() { return CreateItemSlotObject(&m_Item, 2); }

    CHUDSlot* m_pSlot = nullptr;
    ItemImage m_Item{};
};

TEST_F(HUDSlotTest, SetObjectKeepsTheSameObjectAlive)
{
    CItemSlotObject* object = NewItem();
    // Counted after the object was made, so the number includes it: it must stay the same while a
    // slot holds the object and be one less once the last slot has let go.
    const long live = CObjectBankMgr::GetInstance()->GetLiveCount();
    m_pSlot->SetObject(object);
    EXPECT_EQ(object->GetRefCount(), 1);
    // Setting the object the slot already holds must not drop it on the way. With a count of 1, a
    // release before the new reference was taken would destroy the very object being set.
    m_pSlot->SetObject(object);
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_EQ(m_pSlot->GetObject(), object);

    // In two slots it lives until both let it go.
    auto* other = new CHUDSlot(m_pDialog, 6, HUD_RECT(60, 10, 40, 40));
    other->SetObject(object);
    m_pSlot->SetObject(nullptr);
    EXPECT_EQ(CObjectBankMgr::GetInstance()->GetLiveCount(), live);
    other->SetObject(nullptr);
    EXPECT_EQ(CObjectBankMgr::GetInstance()->GetLiveCount(), live - 1);
}

TEST_F(HUDSlotTest, DefaultTipsShowWhileEmpty)
{
    m_pSlot->SetDefaultTips(u"Empty", true);
    ASSERT_NE(m_pSlot->GetDefaultTips(), nullptr);
    EXPECT_EQ(m_pSlot->GetTips(), m_pSlot->GetDefaultTips());
    m_pSlot->SetObject(NewItem());
    // Emptying the slot has to bring the default tips back, still enabled, after an object took
    // their place.
    m_pSlot->SetObject(nullptr);
    EXPECT_EQ(m_pSlot->GetTips(), m_pSlot->GetDefaultTips());
    EXPECT_TRUE(m_pSlot->GetTips()->IsEnabled());
}

TEST_F(HUDSlotTest, ObjectStateForwarding)
{
    EXPECT_EQ(m_pSlot->GetObjectState(), 0);
    m_pSlot->AddObjectState(2); // nothing held: nothing happens
    m_pSlot->SetObject(NewItem());
    m_pSlot->AddObjectState(0x42);
    EXPECT_EQ(m_pSlot->GetObjectState(), 0x42);
    // 0x42 is 0x40 and 0x2 together; removing 0x40 clears that bit alone and leaves 0x2.
    m_pSlot->RemoveObjectState(0x40);
    EXPECT_EQ(m_pSlot->GetObjectState(), 0x2);
}

// One click on a fresh slot: whether dragging is enabled, whether an object is held and with which
// state bits, which button is used, and the exact events expected in order. The state is applied
// only when there is an object to carry it.
struct ClickCase {
    const char* name;
    bool active;
    bool object;
    int32_t state;
    bool right;
    std::vector<int32_t> events;
};

TEST_F(HUDSlotTest, ClickEvents)
{
    // A left click on an enabled slot raises the same three events with or without an object,
    // while a right click needs an object to raise anything. A slot with dragging disabled raises
    // none of the listened events for either button.
    const ClickCase cases[] = {
        {"active with object", true, true, 0x2, false, {127, 7, 8}},
        {"inactive", false, true, 0x2, false, {}},
        {"empty active", true, false, 0, false, {127, 7, 8}},
        {"right with object", true, true, 0, true, {127, 1017}},
        {"right on empty", true, false, 0, true, {}},
        {"right inactive", false, true, 0, true, {}},
    };
    for (const ClickCase& c : cases) {
        // A new slot for each case keeps handlers, objects and state bits from carrying over. It
        // stands clear of the fixture's slot and is deleted at the end of the round, so the next
        // one at the same place gets the click.
        auto* slot = new CHUDSlot(m_pDialog, 7, HUD_RECT(100, 100, 40, 40));
        EventLog log;
        log.Listen(slot, {127, 7, 8, 1017});
        slot->SetDragEnable(c.active);
        if (c.object) {
            slot->SetObject(NewItem());
            slot->AddObjectState(c.state); // no drag, so the press returns
        }
        if (c.right)
            m_pBed->RightClick(110, 110);
        else
            m_pBed->Click(110, 110);
        EXPECT_EQ(log.seen, c.events) << c.name;
        m_pDialog->DeleteChild(slot);
    }
}

TEST_F(HUDSlotTest, ShiftClickTakenByAHandlerStopsTheDrag)
{
    m_pSlot->SetObject(NewItem());
    int32_t shiftClicks = 0;
    // The cast relies on this event carrying a CHUDSlotClickMessage. Setting m_Handled tells the
    // slot that the press has been used, which keeps the drag from starting.
    m_pSlot->AddEventHandler(this, kSlotEventShiftClick, [&](CHUDMessage* m) {
        ++shiftClicks;
        static_cast<CHUDSlotClickMessage*>(m)->m_Handled = 1;
    });
    bool dragged = false;
    // Queued input runs inside the drag loop. If a drag did start, this step would record it and
    // end the loop, so the test would fail rather than hang in LeftDown.
    m_pBed->QueueInput([&] {
        dragged = true;
        GetWindowManager()->EndDrag();
    });
    // 16 is the virtual key code of Shift. It is released before the button, so the one event
    // counted does not depend on Shift being held at the release.
    m_pBed->KeyDown(16);
    m_pBed->LeftDown(20, 20);
    m_pBed->KeyUp(16);
    m_pBed->LeftUp(20, 20);
    EXPECT_EQ(shiftClicks, 1);
    EXPECT_FALSE(dragged);
}

TEST_F(HUDSlotTest, DragCarriesStateBitEightOnlyDuringTheLoop)
{
    CItemSlotObject* object = NewItem();
    m_pSlot->SetObject(object);
    int32_t during = 0;
    CItemSlotObject* replacement = NewItem();
    m_pBed->QueueInput([&] {
        // The state has to be read before the swap below: the slot holds the only reference to
        // this object, so putting the replacement in destroys it.
        during = object->GetState();
        EXPECT_TRUE(GetWindowManager()->IsInDragLoop());
        // The drop puts another object into the slot.
        m_pSlot->SetObject(replacement);
        GetWindowManager()->EndDrag();
    });
    m_pBed->LeftDown(20, 20);
    m_pBed->LeftUp(20, 20);
    EXPECT_EQ(during & kSlotStateDragging, kSlotStateDragging);
    // The slot's object changed during the loop, and the dragging bit must not end up on the one
    // dropped in.
    EXPECT_EQ(replacement->GetState() & kSlotStateDragging, 0);
    // One step run shows that the press entered the loop and that the queued step was what ended
    // it.
    EXPECT_EQ(m_pBed->GetStepsRun(), 1u);
}

TEST_F(HUDSlotTest, BlockedStatesRaiseClicksButNeverDrag)
{
    for (int32_t bits : {0x1, 0x2, 0x8}) {
        // A new object each round replaces the last one, so the bits are tried one at a time and
        // do not add up.
        m_pSlot->SetObject(NewItem());
        m_pSlot->AddObjectState(bits);
        EventLog log;
        log.Listen(m_pSlot, {7});
        bool dragged = false;
        m_pBed->QueueInput([&] {
            dragged = true;
            GetWindowManager()->EndDrag();
        });
        m_pBed->Click(20, 20);
        EXPECT_FALSE(dragged) << bits;
        EXPECT_EQ(log.seen, std::vector<int32_t>{7});
    }
}

TEST_F(HUDSlotTest, CtrlClickSendsTheLinkEvenWhenInactive)
{
    // The targets rank bugle input, then private chat, then the chat input. The hooks capture the
    // locals by reference, so changing p2p and bugleVisible between clicks moves the link from
    // "chat" to "p2p" to "bugle".
    std::vector<std::string> sent;
    GuiServiceHooks& hooks = GetGuiServiceHooks();
    bool bugleVisible = false;
    CHUDWindow* p2p = nullptr;
    hooks.isBugleInputVisible = [&] { return bugleVisible; };
    hooks.bugleInsertSlotLink = [&](CSlotObject*) { return sent.push_back("bugle"), 1; };
    hooks.getActiveChatP2P = [&] { return p2p; };
    hooks.chatP2PInsertSlotLink = [&](CHUDWindow*, CSlotObject*) { return sent.push_back("p2p"), 1; };
    hooks.chatInputInsertSlotLink = [&](CSlotObject*) { return sent.push_back("chat"), 1; };

    m_pSlot->SetDragEnable(false);
    m_pBed->KeyDown(17);
    m_pBed->Click(20, 20); // empty: nothing
    m_pSlot->SetObject(NewItem());
    m_pBed->Click(20, 20);
    p2p = m_pDialog;
    m_pBed->Click(20, 20);
    bugleVisible = true;
    m_pBed->Click(20, 20);
    m_pBed->KeyUp(17);
    EXPECT_EQ(sent, (std::vector<std::string>{"chat", "p2p", "bugle"}));

    // Without any chat window nothing happens.
    GetGuiServiceHooks() = GuiServiceHooks();
    // 17 is the virtual key code of Ctrl. No expectation follows: the click passes if it gets
    // through with every hook empty.
    m_pBed->KeyDown(17);
    m_pBed->Click(20, 20);
    m_pBed->KeyUp(17);
}

TEST_F(HUDSlotTest, TipsOfAHoveredItem)
{
    m_Data.AddItem(101, "Blade", 1).iEquipSlot = 4;
    int32_t compared = -1;
    int32_t own = 0;
    GetGuiServiceHooks().createEquipCompareTip = [&](CSlotObject*, int32_t slot) {
        compared = slot;
        return nullptr;
    };
    // The count runs over both hovers, so the final 1 also shows that the first hover, which asked
    // for a comparison with equip slot 4, made no plain item tip.
    GetGuiServiceHooks().createItemTip = [&](const ItemImage*, int32_t, uint8_t) {
        ++own;
        return nullptr;
    };
    const ItemImage blade = MakeItem(101);
    m_pSlot->SetObject(CreateItemSlotObject(&blade, 2));
    m_pBed->MouseMove(20, 20);
    EXPECT_EQ(compared, 4);
    // The pointer leaves the slot so that the next move onto it counts as a new hover and asks for
    // the tip in the new mode.
    m_pBed->MouseMove(300, 300);
    m_pSlot->SetTipsMode(1);
    m_pBed->MouseMove(20, 20);
    EXPECT_EQ(own, 1);
}

TEST_F(HUDSlotTest, FactoryRowsBuildTheirClassesCaseExactly)
{
    CHUDFactoryMgr registry;
    // Taken before the registration, so the 7 counts just the client's own factories, whatever the
    // registry starts with.
    const size_t builtIn = registry.GetFactoryCount();
    RegisterGuiFactories(registry);
    EXPECT_EQ(registry.GetFactoryCount(), builtIn + 7);
    // A null class name marks a tag no factory may take: wrong case, or a known tag with a letter
    // added.
    const struct {
        const char* tag;
        const char* className;
    } cases[] = {{"HUDSlot", "CHUDSlot"},       {"HUDMap", "CHUDMap"},
                 {"HUDRichEditBox", "CHUDRichEditBox"}, {"HUDRichLabel", "CHUDRichLabel"},
                 {"HUDModelPicture", "CHUDModelPicture"}, {"HUDslot", nullptr},
                 {"hudRichLabel", nullptr},             {"HUDMapX", nullptr}};
    for (const auto& c : cases) {
        // One element serves every tag, so each control also has to build with children meant for
        // another, such as a slot given MaxLength.
        const std::string xml = std::string("<") + c.tag +
                                " id=\"9\" name=\"Ctl\"><Rect x=\"1\" y=\"2\" width=\"30\" height=\"40\"/>"
                                "<Style color=\"10000\" background=\"10000\" split=\"10000\" font=\"10000\"/>"
                                "<DefaultTips>IDS_OK</DefaultTips><MaxLength>12</MaxLength></" +
                                c.tag + ">";
        TiXmlDocument document;
        document.Parse(xml.c_str());
        CHUDWindow* window = registry.CreateControl(document.RootElement(), m_pDialog);
        if (!c.className) {
            EXPECT_EQ(window, nullptr) << c.tag;
            continue;
        }
        ASSERT_NE(window, nullptr) << c.tag;
        EXPECT_STREQ(window->GetClassName(), c.className);
        EXPECT_EQ(window->GetID(), 9);
        // Only the slot is asked for its default tips; the string id IDS_OK must arrive as the
        // text "OK".
        if (auto* slot = dynamic_cast<CHUDSlot*>(window)) {
            ASSERT_NE(slot->GetDefaultTips(), nullptr);
            EXPECT_EQ(slot->GetDefaultTips()->GetText(), u"OK");
        }
    }
}

} // namespace
