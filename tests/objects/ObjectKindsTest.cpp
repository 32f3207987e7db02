// The object manager's simpler kinds: dropped items, active models, horses,
// talismans, attachments and GUI models, from creation to removal.
#include <cstring>
#include <string>
#include <vector>

#include "CharRecords.h"
#include "DataRecords.h"
#include "GuiModelSlots.h"
#include "InlMsg.h"
#include "ItemRecords.h"
#include "ActiveModel.h"
#include "GuiPlayer.h"
#include "SceneItem.h"
#include "Trump.h"
#include "ServerObjectMgr.h"
#include "ServerUtilities.h"
#include "WorldRecords.h"
#include "ObjectMgrTestSupport.h"

namespace {

// The misc spec's side as these tests need it.
struct SpecSide {
    // ANDed with the category the manager asks about, so 1 answers yes to category 1 and 0 to
    // category 2. The zero set by Bind answers no to every category.
    static inline uint32_t displayMode = 0;
    static inline bool ownerShown = true;
    static inline bool playerShown = true;
    // Triggers are stored flat, three numbers to a call, so two calls leave six entries.
    static inline std::vector<uint32_t> guideTriggers;
    static void Bind()
    {
        // These statics outlive a single test, so each Bind puts them back before installing the
        // hooks. A test changes them after SetUp and before the call whose outcome they decide.
        displayMode = 0;
        ownerShown = playerShown = true;
        guideTriggers.clear();
        ObjectMgrSpecHooks hooks;
        // None of the lambdas captures anything; they read the statics when called, so a test can
        // change an answer without installing the hooks again.
        hooks.pTestDisplayMode = [](uint32_t category) -> uint32_t { return displayMode & category; };
        hooks.pIsOwnerShown = [](uint64_t) { return ownerShown; };
        hooks.pIsPlayerShown = [](const CHAR_DATA*) { return playerShown; };
        hooks.pGetShowPartners = []() -> uint32_t { return 1; };
        hooks.pFireGuideTrigger = [](uint32_t type, uint32_t value, uint32_t second) {
            guideTriggers.insert(guideTriggers.end(), {type, value, second});
        };
        SetObjectMgrSpecHooks(hooks);
    }
};

// The main flag of a visible object.
constexpr uint32_t kVisibleFlag = 0x1;
constexpr uint64_t kItemId = 0x4F00000000000001ull;
constexpr uint64_t kModelId = 0x7F00000000000001ull;

// Fixture for these kinds. It adds the spec hooks, a few templates and record builders to the
// shared manager fixture. The tests compare what the manager returns with what the engine holds
// for the same handle, and with the messages recorded on the way.
class ObjectKindsTest : public ObjectMgrTest {
protected:
    void SetUp() override
    {
        // The base goes first: the manager, the engine and the data set used by the lines below
        // and by the tests come from it.
        ObjectMgrTest::SetUp();
        SpecSide::Bind();
        m_Data.AddAttachment(300, "Models\\Item\\drop.ltb");
        // Both item templates lead to attachment 300, but by different fields: dropped items use
        // 5001 with its model number, talismans use 5002 with its attachment id.
        m_Data.AddItemTemplate(5001).iModelNo = 300;
        m_Data.AddItemTemplate(5002).iAttachId = 300;
        // The 1.5 is read back as the model rate of the created object.
        m_Data.AddModelTemplate(6001, 300, 1.5f);
    }
    void TearDown() override
    {
        // Empty hooks replace the lambdas, so later tests of other fixtures don't get answers from
        // SpecSide.
        SetObjectMgrSpecHooks(ObjectMgrSpecHooks{});
        // Tests here leave this at "3", "12" or "32", which would refuse creations in a later test
        // if it were kept. It is reset before the base teardown, while the server is still in use.
        Server()->SetConsoleVariable("DebugCreate", "0");
        ObjectMgrTest::TearDown();
    }
    ItemEntry Item(float x, float y, float z)
    {
        ItemEntry record{};
        record.nTemplateId = 5001;
        record.fStoredPos = {x, y, z};
        return record;
    }
    ModelInfoEntry Model(uint32_t state)
    {
        ModelInfoEntry record{};
        // This value stays kModelId even when a test adds the record under another id; the manager
        // is given the id as a separate argument.
        record.nValue1 = kModelId;
        record.nValue3 = 6001;
        record.dwValues[0] = state;
        return record;
    }
    HorseRecord Horse(float x, float y, float z)
    {
        HorseRecord record;
        record.fPosition[0] = x;
        record.fPosition[1] = y;
        record.fPosition[2] = z;
        record.nRideId = 300;
        return record;
    }
    HCLASS ClassOf(CGameObjectBase* object) { return Server()->GetObjectClass(object->GetHandle()); }
    // Reads the position the engine holds, not the one in the record, so it shows any raising or
    // dropping done at creation.
    LTVector PositionOf(CGameObjectBase* object)
    {
        LTVector position;
        Server()->GetObjectPos(object->GetHandle(), &position);
        return position;
    }
    // Counts messages sent to this one object with the given group code since the recording was
    // last cleared. The count accumulates, so a test that never clears expects 1 after the first
    // message and 2 after the second.
    size_t ObjectMessages(CGameObjectBase* object, uint32_t code)
    {
        size_t count = 0;
        for (const CRecordedMessage& message : m_Engine.GetRecordedMessages())
            if (message.m_Route == EMessageRoute::ToObject && message.m_hTarget == object->GetHandle() &&
                message.GetGroup() == code)
                ++count;
        return count;
    }
};

} // namespace

// Follows one item id through creation, a second add, removal and a refused creation. The id stays
// the same throughout, so each step depends on the state left by the one before.
TEST_F(ObjectKindsTest, DroppedItemsAreAnnouncedReplacedAndRemovedWithTheirText)
{
    // 501 is the id that CanPickUpSceneItem looks for in the owner lists below.
    MakeMainPlayer(501);
    CGameObjectBase* item = m_pMgr->AddSceneItem(kItemId, Item(10, 20, 30), {});
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(ClassOf(item), Server()->GetClass("CItem"));
    EXPECT_EQ(Flags(item->GetHandle(), OFT_Flags), 0x2002101u);
    EXPECT_EQ(Flags(item->GetHandle(), OFT_Flags2), 0x208u);
    EXPECT_EQ(Flags(item->GetHandle(), OFT_User) & 256u, 256u);
    EXPECT_EQ(PositionOf(item), LTVector(10, 20, 30)) << "no ground below";
    EXPECT_EQ(item->GetObjectId(), kItemId);
    EXPECT_EQ(m_pMgr->FindGameObject(kItemId), item);
    // The whole list is compared, so this also shows that making the main player left no event
    // behind.
    EXPECT_EQ(Events(), std::vector<uint32_t>{INLMSG_WORLD_OBJECT_ADD});
    EXPECT_TRUE(m_pMgr->CanPickUpSceneItem(kItemId)) << "an empty owner list lets everybody";

    // A second add keeps the object and takes the new record and owners.
    m_Engine.ClearRecordedMessages();
    // The same position with a different owner id: nOwnerId is the mark that tells the new record
    // from the old one.
    ItemEntry again = Item(10, 20, 30);
    again.nOwnerId = 77;
    EXPECT_EQ(m_pMgr->AddSceneItem(kItemId, again, {502, 503}), item);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(m_pMgr->GetSceneItemData(kItemId)->nOwnerId, 77u);
    // 501 is not among 502 and 503, so the pick-up is refused.
    EXPECT_FALSE(m_pMgr->CanPickUpSceneItem(kItemId));
    // The new list replaces the old one instead of extending it: the entry read below holds 502
    // and 501, without 503. Being second in the list is enough for 501 to pick the item up.
    m_pMgr->AddSceneItem(kItemId, again, {502, 501});
    EXPECT_TRUE(m_pMgr->CanPickUpSceneItem(kItemId));
    const SceneItemEntry* entry = m_pMgr->FindSceneItemEntry(kItemId);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->nId, kItemId);
    EXPECT_EQ(*entry->pOwners, (std::vector<uint32_t>{502, 501}));
    // An unknown id is refused, unlike a known item with an empty owner list.
    EXPECT_FALSE(m_pMgr->CanPickUpSceneItem(kItemId + 1));

    // The removal notice carries the text at +180, read no further than the
    // record's end even without a terminator.
    ItemEntry unterminated = Item(0, 0, 0);
    // Fills up to the record's last byte, so no zero ends the text inside the record. The notice
    // must still stop after 56 characters.
    std::memset(reinterpret_cast<char*>(&unterminated) + 180, 'a', sizeof(ItemEntry) - 180);
    m_pMgr->AddSceneItem(kItemId, unterminated, {});
    m_Engine.ClearRecordedMessages();
    // The handle is copied first because the object must not be touched once it has been removed.
    HOBJECT handle = item->GetHandle();
    EXPECT_EQ(m_pMgr->RemoveGameObject(kItemId), 1);
    // The order matters: the notice with the text goes out before the general removal message.
    EXPECT_EQ(Events(), (std::vector<uint32_t>{INLMSG_NOTIFY_ASS_REMOV_WORLDEITEM, INLMSG_WORLD_OBJECT_REMOVE}));
    // The first message is the notice. The cursor moves with each read, so the two U reads must
    // come before S to reach the text.
    BitCursor notice(ToClient().front());
    notice.U();
    notice.U();
    EXPECT_EQ(notice.S(), std::string(56, 'a'));
    EXPECT_FALSE(m_Engine.IsObjectAlive(handle));
    // The general removal above already emptied the item table, so the specific one finds nothing
    // and returns 0.
    EXPECT_EQ(m_pMgr->RemoveSceneItem(kItemId), 0);

    // The item is already gone, so this add has to create it anew and needs the template; it is
    // not a mere change of record.
    m_Data.m_ItemTemplates.erase(5001);
    EXPECT_EQ(m_pMgr->AddSceneItem(kItemId, Item(0, 0, 0), {}), nullptr) << "no item template";
}

// Each case creates a model under a new id and checks its flags; the rest covers lookup by
// template, replacing a record and removal.
TEST_F(ObjectKindsTest, ActiveModelFlagsFollowTheStateAndTheBlockType)
{
    // State 3 clears the lowest bit, the visible flag: 0x200A101 becomes 0x200A100, while states 0
    // and 2 keep it. A block type other than 0 turns the second flags from 0x208 to 0. The case
    // {3, 1} shows both effects together.
    const struct {
        uint32_t state;
        int32_t blockType;
        uint32_t flags, flags2;
    } cases[] = {{0, 0, 0x200A101, 0x208}, {3, 0, 0x200A100, 0x208}, {3, 1, 0x200A100, 0}, {2, 5, 0x200A101, 0}};
    // Moves on after each case, so every add creates an object. After four cases it stands at
    // kModelId + 4, an id never added, which the refused replacement below relies on.
    uint64_t id = kModelId;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // Must be set before the add, since the flags checked below are those the object gets at
        // creation.
        m_Data.m_ModelTemplates[6001].iBlockType = c.blockType;
        CGameObjectBase* model = m_pMgr->AddActiveModel(id, Model(c.state));
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(ClassOf(model), Server()->GetClass("CActiveModelObject"));
        EXPECT_EQ(model->GetObjectKind(), uint32_t(kObjectKindActiveModel));
        EXPECT_EQ(Flags(model->GetHandle(), OFT_Flags), c.flags);
        EXPECT_EQ(Flags(model->GetHandle(), OFT_Flags2), c.flags2);
        EXPECT_EQ(dynamic_cast<CActiveModelObject*>(model)->GetModelRate(), 1.5f);
        ++id;
    }
    EXPECT_EQ(Events(), std::vector<uint32_t>(4, INLMSG_WORLD_OBJECT_ADD));
    // All four models share template 6001, so only the template number is checked, not which of
    // them was found.
    EXPECT_EQ(m_pMgr->FindActiveModelByTemplateId(6001)->nValue3, 6001u);
    EXPECT_EQ(m_pMgr->FindActiveModelByTemplateId(6002), nullptr);

    ModelInfoEntry changed = Model(1);
    changed.nValue4 = 9;
    // The new record is then read by two routes, the data getter and the table entry, and both
    // must show the 9.
    EXPECT_EQ(m_pMgr->ReplaceActiveModelData(kModelId, changed), 1);
    EXPECT_EQ(m_pMgr->GetActiveModelData(kModelId)->nValue4, 9u);
    EXPECT_EQ(m_pMgr->FindActiveModelEntry(kModelId)->pData->nValue4, 9u);
    // Replacing never inserts: an id without a model gives 0.
    EXPECT_EQ(m_pMgr->ReplaceActiveModelData(id, changed), 0);
    m_Engine.ClearRecordedMessages();
    EXPECT_EQ(m_pMgr->RemoveGameObject(kModelId), 1);
    EXPECT_EQ(Events(), std::vector<uint32_t>{INLMSG_WORLD_OBJECT_REMOVE});
    EXPECT_EQ(m_pMgr->GetActiveModelObject(kModelId), nullptr);
}

// With "3" all four kinds can still be created; with "12" horses and talismans are refused and the
// add returns null.
TEST_F(ObjectKindsTest, DebugCreateThreeLeavesItemsModelsHorsesAndTrumps)
{
    MakeMainPlayer(501);
    Server()->SetConsoleVariable("DebugCreate", "3");
    EXPECT_NE(m_pMgr->AddSceneItem(kItemId, Item(0, 0, 0), {}), nullptr);
    EXPECT_NE(m_pMgr->AddActiveModel(kModelId, Model(0)), nullptr);
    EXPECT_NE(m_pMgr->AddHorse(NewLocalObjectId(), 501, Horse(0, 0, 0)), nullptr);
    EXPECT_NE(m_pMgr->AddTrump(NewLocalObjectId(), 501, 5002), nullptr);
    Server()->SetConsoleVariable("DebugCreate", "12");
    EXPECT_EQ(m_pMgr->AddHorse(NewLocalObjectId(), 501, Horse(0, 0, 0)), nullptr);
    EXPECT_EQ(m_pMgr->AddTrump(NewLocalObjectId(), 501, 5002), nullptr);
}

// Covers the main player's own horse first, without ground, then those of two other players over a
// floor. The floor is added only after the first part, so the raised position can be seen before
// anything stops the drop.
TEST_F(ObjectKindsTest, HorsesByOwnerAreMadeAboveTheRiderAndDropped)
{
    MakeMainPlayer(501);
    // Set before the add, because it decides flag bit 2 of the new horse. The own horse gets the
    // bit; the other player's horse below, made under the same mode, does not.
    SpecSide::displayMode = 1;
    const uint64_t own = NewLocalObjectId();
    CGameObjectBase* horse = m_pMgr->AddHorse(own, 501, Horse(5, 10, 5));
    ASSERT_NE(horse, nullptr);
    EXPECT_EQ(ClassOf(horse), Server()->GetClass("CServerPlayerHorse"));
    EXPECT_EQ(horse->GetObjectKind(), uint32_t(kObjectKindMount));
    // The record's height of 10 plus 100 gives 110; without ground the horse stays there.
    EXPECT_EQ(PositionOf(horse), LTVector(5, 110, 5)) << "no ground: the raised position";
    EXPECT_EQ(Flags(horse->GetHandle(), OFT_Flags) & 0xEA002u, 0xEA002u);
    EXPECT_EQ(Flags(horse->GetHandle(), OFT_Flags2) & 0x4000u, 0u);
    EXPECT_EQ(horse->GetOwnerId(), 501u);
    // Given a horse's id, this returns the id of its owner, 501, and not an engine handle.
    EXPECT_EQ(m_pMgr->GetPlayerObjectHandle(own), 501u);
    EXPECT_EQ(m_pMgr->FindHorseIdByHandle(horse->GetHandle()), own);
    EXPECT_EQ(m_pMgr->GetHorseData(own)->nRideId, 300u);
    EXPECT_EQ(Events(), std::vector<uint32_t>{INLMSG_WORLD_OBJECT_ADD});
    // A known id returns the existing horse.
    EXPECT_EQ(m_pMgr->AddHorse(own, 501, Horse(0, 0, 0)), horse);

    // Another player's horse, over a floor: dropped onto it, hidden from
    // others, and not visible while its owner has no kept record.
    m_Engine.AddCollisionBox(LTVector(-50, -10, -50), LTVector(50, 0, 50));
    CGameObjectBase* other = m_pMgr->AddHorse(NewLocalObjectId(), 502, Horse(5, 10, 5));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(ClassOf(other), Server()->GetClass("COtherPlayerHorse"));
    // The floor's top is at height 0 and lies under (5, 5), so the horse comes down from 110. Only
    // a bound is checked, not the exact height of landing.
    EXPECT_LT(PositionOf(other).y, 100.0f);
    EXPECT_EQ(Flags(other->GetHandle(), OFT_Flags) & 2u, 0u) << "display mode 1 is the own things'";
    EXPECT_EQ(Flags(other->GetHandle(), OFT_Flags2) & 0x4000u, 0x4000u);
    EXPECT_EQ(Flags(other->GetHandle(), OFT_Flags) & kVisibleFlag, 0u);
    // The owner's record must be there before the horse is added: 503 differs from 502 only in
    // this, and its horse is visible.
    ASSERT_NE(m_pMgr->AddOtherPlayer(503, Record(503)), nullptr);
    CGameObjectBase* shown = m_pMgr->AddHorse(NewLocalObjectId(), 503, Horse(5, 10, 5));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Flags(shown->GetHandle(), OFT_Flags) & kVisibleFlag, kVisibleFlag);
}

// Removal has two stages. The message and the table entry are dealt with at once, while the engine
// object lives on until the third Update.
TEST_F(ObjectKindsTest, ARemovedHorseLeavesTheEngineInTheThirdUpdate)
{
    MakeMainPlayer(501);
    const uint64_t id = NewLocalObjectId();
    CGameObjectBase* horse = m_pMgr->AddHorse(id, 501, Horse(0, 0, 0));
    ASSERT_NE(horse, nullptr);
    HOBJECT handle = horse->GetHandle();
    m_Engine.ClearRecordedMessages();
    EXPECT_EQ(m_pMgr->RemoveHorse(id), 1);
    EXPECT_EQ(Events(), std::vector<uint32_t>{INLMSG_WORLD_OBJECT_REMOVE}) << "told at once";
    EXPECT_EQ(m_pMgr->FindHorseObject(id), nullptr);
    // The table entry is already gone, so a second removal gives 0 although the engine object
    // still exists.
    EXPECT_EQ(m_pMgr->RemoveHorse(id), 0);
    m_pMgr->Update();
    m_pMgr->Update();
    EXPECT_TRUE(m_Engine.IsObjectAlive(handle));
    m_pMgr->Update();
    EXPECT_FALSE(m_Engine.IsObjectAlive(handle));

    // The id is free again after the removal and can be given to a new horse.
    CGameObjectBase* kept = m_pMgr->AddHorse(id, 501, Horse(0, 0, 0));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(m_pMgr->RemoveHorse(id), 1);
    m_pMgr->Update();
    // Cancels the pending removal. One update before it and two after make the three that would
    // otherwise have removed the object, so the horse is still alive at the end.
    m_pMgr->ClearDelayedRemovals();
    m_pMgr->Update();
    m_pMgr->Update();
    EXPECT_TRUE(m_Engine.IsObjectAlive(kept->GetHandle()));
}

// Own and foreign talismans are made under the same hooks, so the differences in their flags come
// from the owner alone.
TEST_F(ObjectKindsTest, TrumpsOfOthersAreHiddenFromOthersAndFollowTheOwner)
{
    MakeMainPlayer(501);
    // Set before the adds: the talisman of 502 then starts without the visible flag.
    SpecSide::ownerShown = false;
    CGameObjectBase* own = m_pMgr->AddTrump(NewLocalObjectId(), 501, 5002);
    CGameObjectBase* other = m_pMgr->AddTrump(NewLocalObjectId(), 502, 5002);
    ASSERT_TRUE(own && other);
    EXPECT_EQ(ClassOf(own), Server()->GetClass("CTrump"));
    EXPECT_EQ(Flags(own->GetHandle(), OFT_Flags2) & 0x4000u, 0u);
    EXPECT_EQ(Flags(other->GetHandle(), OFT_Flags2) & 0x4000u, 0x4000u);
    EXPECT_EQ(Flags(other->GetHandle(), OFT_Flags) & kVisibleFlag, 0u);
    EXPECT_EQ(other->GetOwnerId(), 502u);
    EXPECT_TRUE(Events().empty()) << "talismans are not announced";
    EXPECT_EQ(m_pMgr->AddTrump(NewLocalObjectId(), 501, 4242), nullptr) << "no item template";
    const uint64_t id = m_pMgr->FindIdByHandle(own->GetHandle());
    EXPECT_EQ(id, 0u) << "local objects are not world objects";
}

// Checks flags by owner, then the second add of a known id, the search by owner, and removal. The
// hook reports owners as not shown throughout.
TEST_F(ObjectKindsTest, AttachmentFlagsByOwner)
{
    MakeMainPlayer(501);
    ASSERT_NE(m_pMgr->AddOtherPlayer(502, Record(502)), nullptr);
    ComponentRecord component{};
    component.nID = 40;
    component.nType = 12;
    std::strcpy(component.szModelFile, "sword.ltb");
    SpecSide::ownerShown = false;
    // Only the known other player, 502, passes its hidden state on to the attachment. The own one
    // stays visible, and so do those whose owner is not among the added players. Flag 0x4000 is
    // set for every owner here but the main player.
    const struct {
        uint64_t owner;
        bool hidden;
        bool visible;
    } cases[] = {{501, false, true}, {502, true, false}, {9999, true, true}, {0x6F00000000000001ull, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner);
        const uint64_t id = NewLocalObjectId();
        CGameObjectBase* attachment = m_pMgr->AddAttachment(id, c.owner, component);
        ASSERT_NE(attachment, nullptr);
        EXPECT_EQ(attachment->GetObjectKind(), uint32_t(kObjectKindAttachment));
        EXPECT_EQ(attachment->GetOwnerId(), c.owner);
        EXPECT_EQ(Flags(attachment->GetHandle(), OFT_Flags2) & 0x4000u, c.hidden ? 0x4000u : 0u);
        EXPECT_EQ((Flags(attachment->GetHandle(), OFT_Flags) & kVisibleFlag) != 0, c.visible);
        EXPECT_EQ(m_pMgr->FindAttachment(id), attachment);
        // Attachments have a table of their own; the general lookup doesn't see them.
        EXPECT_EQ(m_pMgr->FindGameObject(id), nullptr);
    }
    // A known attachment keeps its owner; the rule follows the owner given.
    const uint64_t id = NewLocalObjectId();
    CGameObjectBase* attachment = m_pMgr->AddAttachmentFromModel(id, 501, m_Data.m_Attachments[300]);
    ASSERT_NE(attachment, nullptr);
    EXPECT_EQ(Flags(attachment->GetHandle(), OFT_Flags) & 0x1000001u, 0x1000001u);
    EXPECT_EQ(Flags(attachment->GetHandle(), OFT_Flags2) & 0x4000u, 0u);
    // The second add returns the same object and leaves the owner at 501, yet the 0x4000 bit,
    // clear before, is now set because 502 was given.
    EXPECT_EQ(m_pMgr->AddAttachmentFromModel(id, 502, m_Data.m_Attachments[300]), attachment);
    EXPECT_EQ(attachment->GetOwnerId(), 501u);
    EXPECT_EQ(Flags(attachment->GetHandle(), OFT_Flags2) & 0x4000u, 0x4000u);
    std::vector<uint64_t> owned;
    EXPECT_TRUE(m_pMgr->FindAttachmentsOfOwner(owned, 501));
    // One attachment of 501 comes from the loop's first case, the other from the model record
    // above.
    EXPECT_EQ(owned.size(), 2u);
    // A search without a match also empties the list passed in, so earlier results don't remain in
    // it.
    EXPECT_FALSE(m_pMgr->FindAttachmentsOfOwner(owned, 12345));
    EXPECT_TRUE(owned.empty());

    HOBJECT handle = attachment->GetHandle();
    EXPECT_EQ(m_pMgr->RemoveAttachment(id), 1);
    EXPECT_FALSE(m_Engine.IsObjectAlive(handle));
    EXPECT_EQ(m_pMgr->RemoveAttachment(id), 0);

    // "DebugCreate" 32 refuses only the attachments of component records.
    Server()->SetConsoleVariable("DebugCreate", "32");
    // The same owner and component were accepted above, so the refusal comes from the console
    // variable.
    EXPECT_EQ(m_pMgr->AddAttachment(NewLocalObjectId(), 501, component), nullptr);
    EXPECT_NE(m_pMgr->AddAttachmentFromModel(NewLocalObjectId(), 501, m_Data.m_Attachments[300]), nullptr);
}

// The component type picks the folder put before the file names. Every case uses the same file
// names, so only the type and the second texture change the result.
TEST_F(ObjectKindsTest, ComponentNamesByTypeAndTheEnvironmentSkinRule)
{
    // The first two rows differ only in the second texture: four characters give no second skin,
    // five give one under RS\Envmap. Types 0 and 16 show the ends of the folder table: 0 puts four
    // dots before the name, 16 nothing.
    const struct {
        uint32_t type;
        const char* texture2;
        const char* model;
        const char* skin1;
    } cases[] = {
        {12, "abcd", "Models\\Item\\ObjectComponents\\Weapon\\m.ltb", ""},
        {12, "abcde", "Models\\Item\\ObjectComponents\\Weapon\\m.ltb", "RS\\Envmap\\abcde"},
        {1, "", "Models\\Item\\ObjectComponents\\Head\\m.ltb", ""},
        {3, "", "Models\\Item\\ObjectComponents\\Shoulder\\m.ltb", ""},
        {9, "", "Models\\Item\\ObjectComponents\\Cape\\m.ltb", ""},
        {15, "", "Models\\Item\\ObjectComponents\\Pet\\m.ltb", ""},
        {0, "", "....m.ltb", ""},
        {16, "", "m.ltb", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ComponentRecord component{};
        component.nType = c.type;
        std::strcpy(component.szModelFile, "m.ltb");
        std::strcpy(component.szTexture1, "t.dtx");
        std::strcpy(component.szTexture2, c.texture2);
        std::strcpy(component.szRenderStyle, "Glow.ltb");
        ObjectCreateStruct create{};
        FillCreateInfoFromComponent(&create, component);
        EXPECT_STREQ(create.m_Filename, c.model);
        // The first skin shares the model's folder. The expected name is the model path with its
        // last five characters, "m.ltb", replaced by "t.dtx"; type 0 thus gives "....t.dtx".
        EXPECT_EQ(std::string(create.m_SkinNames[0]), std::string(c.model).replace(std::string(c.model).size() - 5, 5, "t.dtx"));
        EXPECT_STREQ(create.m_SkinNames[1], c.skin1);
        EXPECT_STREQ(create.m_RenderStyleNames[0], "RS\\Glow.ltb");
    }
    // Full fields without terminators stay within their fields and within
    // the 126 characters of a name.
    ComponentRecord full{};
    // Type 1 adds the Head folder, 34 characters long, so 92 characters of the model name fit
    // before the limit of 126.
    full.nType = 1;
    std::memset(full.szModelFile, 'x', sizeof(full.szModelFile));
    std::memset(full.szRenderStyle, 'y', sizeof(full.szRenderStyle));
    ObjectCreateStruct create{};
    FillCreateInfoFromComponent(&create, full);
    EXPECT_EQ(std::strlen(create.m_Filename), 126u);
    // Here the field is the limit, not the name: 3 characters of prefix and 64 from the field make
    // 67, well below 126.
    EXPECT_EQ(std::string(create.m_RenderStyleNames[0]), "RS\\" + std::string(64, 'y'));
}

// Unlike component records, attachment records hold full paths, which are copied without a folder
// or "RS\" being added.
TEST_F(ObjectKindsTest, AttachmentRecordsFillTheCreationRecord)
{
    Attachment attachment{};
    std::strcpy(attachment.szName, "Cloak");
    std::strcpy(attachment.szModel, "Models\\cloak.ltb");
    std::strcpy(attachment.szSkin1, "s1.dtx");
    // The record counts skins from 1 and the creation record from 0, so this one arrives at index
    // 7, cut to 126 characters.
    std::memset(attachment.szSkin8, 'k', sizeof(attachment.szSkin8)); // no terminator
    std::strcpy(attachment.szRenderStyle, "RS\\cloak.ltb");
    ObjectCreateStruct create{};
    FillCreateInfoFromAttachment(&create, attachment);
    EXPECT_STREQ(create.m_Name, "Cloak");
    EXPECT_STREQ(create.m_Filename, "Models\\cloak.ltb");
    EXPECT_STREQ(create.m_SkinNames[0], "s1.dtx");
    EXPECT_STREQ(create.m_SkinNames[1], "");
    EXPECT_EQ(std::string(create.m_SkinNames[7]), std::string(126, 'k'));
    EXPECT_STREQ(create.m_RenderStyleNames[0], "RS\\cloak.ltb");
    // The record sets just one render style; the second and third names are filled in regardless.
    EXPECT_STREQ(create.m_RenderStyleNames[1], "RS\\SKINMESH_NOCULLING.LTB");
    EXPECT_STREQ(create.m_RenderStyleNames[2], "rs\\Addtive.ltb");
}

// GUI players and GUI NPCs live in their own tables. The recording is never cleared here, so the
// empty event lists cover every add, replacement and removal before them.
TEST_F(ObjectKindsTest, GuiModelsAreKeptApartAndNotAnnounced)
{
    MakeMainPlayer(501);
    const uint64_t playerId = NewLocalObjectId();
    CGameObjectBase* guiPlayer = m_pMgr->AddGuiPlayer(playerId, 501, Record(501), 3);
    ASSERT_NE(guiPlayer, nullptr);
    EXPECT_EQ(ClassOf(guiPlayer), Server()->GetClass("CGuiPlayer"));
    EXPECT_EQ(dynamic_cast<CGuiPlayer*>(guiPlayer)->GetViewMode(), 3);
    EXPECT_EQ(Flags(guiPlayer->GetHandle(), OFT_User) & 0x2000u, 0x2000u);
    EXPECT_EQ(guiPlayer->GetOwnerId(), 501u);
    EXPECT_EQ(m_pMgr->FindGuiPlayer(playerId), guiPlayer);
    EXPECT_EQ(m_pMgr->FindGameObject(playerId), nullptr);
    // A known id returns the existing model, even with another view mode.
    EXPECT_EQ(m_pMgr->AddGuiPlayer(playerId, 501, Record(501), 1), guiPlayer);
    CHAR_DATA other = Record(777);
    // Replacing the record also moves the ownership: both the character id and the owner become
    // 777.
    EXPECT_EQ(m_pMgr->ReplaceGuiPlayerData(playerId, 777, other), 1);
    EXPECT_EQ(m_pMgr->GetGuiPlayerCharData(playerId)->GetCharId(), 777u);
    EXPECT_EQ(guiPlayer->GetOwnerId(), 777u);
    EXPECT_EQ(m_pMgr->ReplaceGuiPlayerData(playerId + 100, 777, other), 0);

    m_Data.AddNpcTemplate(7001, 91, "Pet");
    NpcInfoEntry npc{};
    npc.nTemplateId = 7001;
    // The kind chooses the class: 14 makes a CGuiNpcPartner, while 0, set further down, makes a
    // plain CGuiNpc.
    npc.byKind = 14;
    const uint64_t npcId = NewLocalObjectId();
    CGameObjectBase* guiNpc = m_pMgr->AddGuiNpc(npcId, 501, npc);
    ASSERT_NE(guiNpc, nullptr);
    EXPECT_EQ(ClassOf(guiNpc), Server()->GetClass("CGuiNpcPartner"));
    EXPECT_EQ(guiNpc->GetObjectKind(), uint32_t(kObjectKindGuiNpc));
    // The object gets message 104 once at creation and again when its record is replaced, hence
    // the count of 2 below.
    EXPECT_EQ(ObjectMessages(guiNpc, 104), 1u);
    npc.nHp = 55;
    EXPECT_EQ(m_pMgr->ReplaceGuiNpcData(npcId, 501, npc), 1);
    EXPECT_EQ(m_pMgr->GetGuiNpcData(npcId)->nHp, 55u);
    EXPECT_EQ(ObjectMessages(guiNpc, 104), 2u);
    npc.byKind = 0;
    CGameObjectBase* plain = m_pMgr->AddGuiNpc(NewLocalObjectId(), 501, npc);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(ClassOf(plain), Server()->GetClass("CGuiNpc"));
    EXPECT_TRUE(Events().empty());

    HOBJECT handle = guiNpc->GetHandle();
    EXPECT_EQ(m_pMgr->RemoveGuiNpc(npcId), 1);
    EXPECT_FALSE(m_Engine.IsObjectAlive(handle));
    EXPECT_EQ(m_pMgr->RemoveGuiPlayer(playerId), 1);
    EXPECT_EQ(m_pMgr->RemoveGuiPlayer(playerId), 0);
    EXPECT_TRUE(Events().empty());

    // A reset forgets them without removing their engine objects.
    HOBJECT kept = plain->GetHandle();
    // Unlike RemoveGuiNpc, which ends the engine object at once, the reset clears only the
    // manager's table. The object can therefore still be asked for its id below.
    m_pMgr->ResetWorld();
    EXPECT_TRUE(m_Engine.IsObjectAlive(kept));
    EXPECT_EQ(m_pMgr->FindGuiNpcEntry(plain->GetObjectId()), nullptr);
}

// The objects are removed through the server, behind the manager's back. The manager must drop its
// entries all the same, so that no lookup returns an object that is gone.
TEST_F(ObjectKindsTest, AnEngineObjectGoneLeavesItsTable)
{
    CGameObjectBase* item = m_pMgr->AddSceneItem(kItemId, Item(0, 0, 0), {});
    const uint64_t horseId = NewLocalObjectId();
    CGameObjectBase* horse = m_pMgr->AddHorse(horseId, 502, Horse(0, 0, 0));
    ASSERT_TRUE(item && horse);
    m_Engine.ClearRecordedMessages();
    Server()->RemoveObject(item->GetHandle());
    Server()->RemoveObject(horse->GetHandle());
    // The tables are checked after a full engine frame.
    m_Engine.RunFrame();
    EXPECT_EQ(m_pMgr->FindSceneItemEntry(kItemId), nullptr);
    EXPECT_EQ(m_pMgr->FindHorseObject(horseId), nullptr);
    // A removal that starts in the engine sends no removal event, unlike RemoveGameObject.
    EXPECT_TRUE(Events().empty());
}

// The NPCs are added before their owner, so the test shows what the owner's arrival does to NPCs
// already there.
TEST_F(ObjectKindsTest, NewNpcsFireTheGuideTriggerAndPlayersShowTheirPartners)
{
    MakeMainPlayer(501);
    m_Data.AddNpcTemplate(7001, 91, "Pet");
    NpcInfoEntry partner{};
    partner.nTemplateId = 7001;
    partner.nOwnerId = 502;
    partner.byKind = 14;
    // Differs from the partner only in its kind, 6 instead of 14, so the different visibility
    // below comes from the kind.
    NpcInfoEntry companion = partner;
    companion.byKind = 6;
    CGameObjectBase* partnerObject = m_pMgr->AddNpc(0x6F00000000000001ull, partner);
    CGameObjectBase* companionObject = m_pMgr->AddNpc(0x6F00000000000002ull, companion);
    ASSERT_TRUE(partnerObject && companionObject);
    // Each new NPC fires one trigger: type 102, the template number 7001 and 0.
    EXPECT_EQ(SpecSide::guideTriggers, (std::vector<uint32_t>{102, 7001, 0, 102, 7001, 0}));

    // The owner arrives with an open stall: shown, its partner with it, its
    // companion not.
    SpecSide::playerShown = true;
    CHAR_DATA owner = Record(502);
    // The word at 312 is what marks the stall as open in this record.
    owner.SetWordAt(312, 1);
    CGameObjectBase* player = m_pMgr->AddOtherPlayer(502, owner);
    ASSERT_NE(player, nullptr);
    EXPECT_NE(Flags(player->GetHandle(), OFT_Flags) & kVisibleFlag, 0u);
    EXPECT_NE(Flags(partnerObject->GetHandle(), OFT_Flags) & kVisibleFlag, 0u);
    EXPECT_EQ(Flags(companionObject->GetHandle(), OFT_Flags) & kVisibleFlag, 0u);
    // Changed before the next add, because a new player's visibility is settled when it is added.
    SpecSide::playerShown = false;
    CGameObjectBase* hidden = m_pMgr->AddOtherPlayer(503, Record(503));
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(Flags(hidden->GetHandle(), OFT_Flags) & kVisibleFlag, 0u);
}

// Covers the fixed ids of the slots, then follows slot 2 through a GUI player, another one reused,
// an NPC and its release. Slot 3 shows the exception for the main player.
TEST_F(ObjectKindsTest, GuiModelSlotsReuseReplaceAndRelease)
{
    // Slots run from 1 to 5; an id of 0 means there is no such slot.
    EXPECT_EQ(GetGuiModelId(0), 0u);
    EXPECT_EQ(GetGuiModelId(6), 0u);
    EXPECT_EQ(GetGuiModelId(-1), 0u);
    for (int32_t slot = 1; slot <= 5; ++slot) {
        // The upper half is the same for all slots, so the ids can differ only in their lower 32
        // bits.
        EXPECT_EQ(GetGuiModelId(slot) >> 32, 0xFF000000u);
        for (int32_t other = 1; other < slot; ++other)
            EXPECT_NE(GetGuiModelId(slot), GetGuiModelId(other));
    }
    MakeMainPlayer(501);
    CGuiModelSlots slots;
    const CHAR_DATA record = Record(501);
    // The fifth argument is the slot. 0 and 6 lie just outside the range and give null.
    EXPECT_EQ(slots.CreateModel(GetGuiModelId(1), 501, 0, &record, 0, 1), nullptr);
    EXPECT_EQ(slots.CreateModel(GetGuiModelId(1), 501, 0, &record, 6, 1), nullptr);

    const uint64_t first = NewLocalObjectId(), second = NewLocalObjectId();
    CGameObjectBase* model = slots.CreateModel(first, 501, 0, &record, 2, 2);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(slots.GetSlot(2)->nKind, uint32_t(CGuiModelSlots::kSlotGuiPlayer));
    // A GUI player of another id already known while the slot shows a GUI
    // player: reused with the new record.
    CGameObjectBase* known = m_pMgr->AddGuiPlayer(second, 501, record, 1);
    const CHAR_DATA changed = Record(777);
    // The slot moves to the known model and passes it the new record. The model shown before stays
    // in the manager's table, so it needs a removal of its own.
    EXPECT_EQ(slots.CreateModel(second, 777, 0, &changed, 2, 2), known);
    EXPECT_EQ(m_pMgr->GetGuiPlayerCharData(second)->GetCharId(), 777u);
    EXPECT_EQ(slots.GetSlot(2)->nId, second);
    EXPECT_NE(m_pMgr->FindGuiPlayer(first), nullptr) << "reuse releases nothing";

    // An NPC in the slot releases the GUI player shown there.
    m_Data.AddNpcTemplate(7001, 91, "Pet");
    NpcInfoEntry npc{};
    npc.nTemplateId = 7001;
    // The id of the first GUI player can be used again here, since GUI NPCs are kept in a separate
    // table. What gets released is the slot's current model, the second one.
    CGameObjectBase* guiNpc = slots.CreateNpcModel(first, 0, &npc, 2);
    ASSERT_NE(guiNpc, nullptr);
    EXPECT_EQ(m_pMgr->FindGuiPlayer(second), nullptr);
    EXPECT_EQ(slots.GetNpcEntry(2)->pObject, guiNpc);
    // Repeating the call with the same id returns the NPC already shown instead of making another.
    EXPECT_EQ(slots.CreateNpcModel(first, 0, &npc, 2), guiNpc);
    EXPECT_EQ(slots.ReleaseSlot(2), 1);
    EXPECT_EQ(m_pMgr->FindGuiNpc(first), nullptr);
    EXPECT_EQ(slots.ReleaseSlot(2), 0) << "already empty";

    // The main player itself shown in a slot is not removed on release.
    ASSERT_NE(m_pMgr->AddGuiPlayer(501, 501, record, 1), nullptr);
    // The model's id equals the main player's, 501. The release still returns 1 and empties the
    // slot, but the model stays in the manager.
    ASSERT_NE(slots.CreateModel(501, 501, 0, &record, 3, 1), nullptr);
    EXPECT_EQ(slots.ReleaseSlot(3), 1);
    EXPECT_NE(m_pMgr->FindGuiPlayer(501), nullptr);
    EXPECT_EQ(slots.GetSlot(3)->nKind, uint32_t(CGuiModelSlots::kSlotEmpty));
}
