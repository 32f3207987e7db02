// The player look built from a character record: model, textures, piece
// variants, socket parts, the hair a helmet dictates, the transform switch,
// and hostile records.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppearanceTables.h"
#include "ComponentTestSupport.h"
#include "Attachment.h"
#include "PlayerComponent.h"
#include "TransformComponent.h"

namespace {

// The player, its record and the manager's entry share this id; Store writes under it.
constexpr uint32_t kCharId = 501;
// The expected lists in the tests name pieces in this order. Hair stands first, which is why
// Shown().front() is enough to check the hair.
const std::vector<std::string> kPieces = {"hair00", "hair01", "hair07", "head00", "body00", "body01", "body03",
                                          "bodydecor01", "bodydecor02", "arm00", "cuff00", "cuff01", "hand00",
                                          "thigh00", "thigh01", "thigh02", "thigh03", "leg00", "leg01", "foot00"};
const std::vector<std::string> kSockets = {"Head", "LShoulder", "RShoulder", "LHand", "RHand",
                                           "leftupperarm", "rightupperarm", "back", "back2"};
// Records hold bare file names; the expected texture paths are one of these folders plus that
// name.
const std::string kTorso = "Models\\Item\\TextureComponents\\TorsoTexture\\";
const std::string kArmLower = "Models\\Item\\TextureComponents\\ArmLowerTexture\\";
const std::string kHand = "Models\\Item\\TextureComponents\\HandTexture\\";
const std::string kLegUpper = "Models\\Item\\TextureComponents\\LegUpperTexture\\";

// Items and the look slots they are worn in.
enum : uint32_t {
    kHelmet = 1002,   // slot 9: a head part that shows hair style 7
    kArmour = 1001,   // slot 13: body 03 with decor 01, and a shoulder part
    kGloves = 1003,   // slot 14: cuff 01
    kOddParts = 1004, // slot 10: parts of types 14 and 15
    kPauldron = 1005, // slot 11: another shoulder part
};

} // namespace

// Fixture for a look that is built in two stages. The tests write items and appearance into a
// character record, store it in the manager, and let Refresh set model, textures and pieces; Build
// then hangs the queued socket parts one at a time. Later edits go through Change or directly
// through Equip.
class PlayerComponentTest : public ComponentTest {
protected:
    void SetUp() override
    {
        ComponentTest::SetUp();
        // Both sexes of race 1 get the same pieces and sockets, so differences between their looks
        // come from the component's rules and not from the models.
        for (int32_t sex : {1, 2})
            RegisterModel(GetDefaultModel(1, sex), kPieces, kSockets);
        ComponentRecord& body = m_Parts.AddComponent(5101, 5);
        // Piece 3 selects body03 and the addition piece 1 selects bodydecor01.
        body.nPieceID = 3;
        body.nAdditionPieceID = 1;
        // For a body part the names are torso, upper arm, lower arm and upper leg. The tests find
        // the torso at texture index 1, the lower arm at 3 and the upper leg at 9.
        std::strcpy(body.szRegionTex1, "torso_a.dtx");
        std::strcpy(body.szRegionTex2, "armup_a.dtx");
        std::strcpy(body.szRegionTex3, "armlow_a.dtx");
        std::strcpy(body.szRegionTex4, "legup2.dtx");
        // On a shoulder part the same field names an effect: the test expects fx_shoulder on the
        // hung object, not a texture.
        std::strcpy(m_Parts.AddComponent(5102, 2, "shoulder.ltb").szRegionTex2, "fx_shoulder");
        m_Parts.AddItemWithParts(kArmour, {5101, 5102});
        ComponentRecord& helmet = m_Parts.AddComponent(5201, 1, "helmet.ltb");
        helmet.nUserFlag = 1;
        std::strcpy(helmet.szHairPiece, "hair07");
        m_Parts.AddItemWithParts(kHelmet, {5201});
        ComponentRecord& gloves = m_Parts.AddComponent(5301, 8);
        gloves.nPieceID = 1;
        // For gloves the first name covers the lower arm, index 3, where it competes with the
        // body's armlow_a.dtx; the second covers the hand, index 4.
        std::strcpy(gloves.szRegionTex1, "cuff_low.dtx");
        std::strcpy(gloves.szRegionTex2, "hand_c.dtx");
        m_Parts.AddItemWithParts(kGloves, {5301});
        m_Parts.AddComponent(5401, 14);
        m_Parts.AddComponent(5402, 15);
        m_Parts.AddItemWithParts(kOddParts, {5401, 5402});
        m_Parts.AddComponent(5501, 2, "pauldron.ltb");
        m_Parts.AddItemWithParts(kPauldron, {5501});

        m_pPlayer = MakeMainPlayer(kCharId);
        ASSERT_NE(m_pPlayer, nullptr);
        m_hPlayer = m_pPlayer->GetHandle();
        m_Record = Record(kCharId);
        // Hair style 1, hair colour 2 and face 3 differ from one another, so mixing them up
        // changes the expected texture names.
        SetLook(1, 1, 1, 2, 3);
    }
    void TearDown() override
    {
        // m_Look is a fixture member and outlives the player, so it is told that its owner is
        // going before the base tears the world down.
        m_Look.NotifyOwnerChanged();
        ComponentTest::TearDown();
    }
    void SetLook(uint32_t race, uint32_t sex, uint32_t hairStyle, uint32_t hairColour, uint32_t face)
    {
        m_Record.SetWordAt(20, race);
        m_Record.SetWordAt(21, sex);
        m_Record.SetWordAt(248, hairStyle);
        m_Record.SetWordAt(249, hairColour);
        m_Record.SetWordAt(250, face);
        Store();
    }
    // The item of slot s sits at word 243 + s: slot 9 is word 252, slot 13 is 256 and slot 14 is
    // 257, the numbers the tests hand to Change. This updates the record alone; the look follows
    // at the next Refresh.
    void Wear(int32_t slot, uint32_t item)
    {
        m_Record.SetWordAt(243 + slot, item);
        Store();
    }
    void Store() { m_pMgr->SetMainPlayerData(kCharId, m_Record, false); }
    // One field of the record changes to a value, as the record updates say.
    void Change(int32_t field, uint32_t value)
    {
        // The old record and old value are copied before the write, and the new record is stored
        // before the look is told, so a look that asks the manager already finds the new value.
        const CHAR_DATA before = m_Record;
        const int32_t old = int32_t(m_Record.GetWordAt(field));
        m_Record.SetWordAt(field, value);
        Store();
        m_Look.OnCharParamChanged(before, m_Record, old, int32_t(value), field);
    }
    std::string Texture(uint32_t index) const { return m_Engine.GetObjectModelFileAt(m_hPlayer, 1, index); }
    std::vector<std::string> Shown() const { return m_Engine.GetShownPieces(m_hPlayer); }
    void BuildAll()
    {
        // Build answers 1 when it took a part off the queue and 0 when nothing was left, so this
        // ends with an empty queue.
        while (m_Look.Build() == 1) {
        }
    }

    CGameObjectBase* m_pPlayer = nullptr;
    HOBJECT m_hPlayer = nullptr;
    CHAR_DATA m_Record{};
    CPlayerComponent m_Look;
};

TEST_F(PlayerComponentTest, BuildsTheLookOfARecord)
{
    Wear(9, kHelmet);
    Wear(13, kArmour);
    Wear(14, kGloves);
    m_Look.Attach(m_pPlayer);
    m_Look.Refresh();

    EXPECT_EQ(ModelOf(m_hPlayer), GetDefaultModel(1, 1));
    EXPECT_EQ(Flags(m_hPlayer, OFT_User) & 256u, 256u);
    // Body 03 hides every other body piece and all decors; decor 01 comes
    // back; a male under a decor wears thigh 02 for 00.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"hair01", "head00", "body03", "bodydecor01", "arm00", "cuff01",
                                                 "hand00", "thigh02", "leg00", "foot00"}));
    EXPECT_EQ(Texture(0), FormatFaceTexture(1, 1, 0, 3));
    EXPECT_EQ(Texture(1), kTorso + "torso_a.dtx");
    EXPECT_EQ(Texture(3), kArmLower + "cuff_low.dtx") << "the cuff's layer wins over the body's";
    EXPECT_EQ(Texture(4), kHand + "hand_c.dtx");
    // The body's own upper leg texture goes to index 9 and leaves the default one at index 5 in
    // place.
    EXPECT_EQ(Texture(5), kLegUpper + GetDefaultUpperLegTexture(1, 1));
    // Still the record's own style 1: the helmet is queued but not hung, and its hair takes effect
    // only with the Build below.
    EXPECT_EQ(Texture(8), FormatHairTexture(1, 1, 1, 2));
    EXPECT_EQ(Texture(9), kLegUpper + "legup2.dtx");

    // The socket parts come one per Build, the lowest type first.
    EXPECT_FALSE(m_Look.IsBuildComplete());
    EXPECT_EQ(At(m_hPlayer, "Head"), nullptr);
    // Two parts are waiting, the helmet of type 1 and the shoulder of type 2. This call hangs the
    // helmet alone.
    EXPECT_EQ(m_Look.Build(), 1);
    HOBJECT helmet = At(m_hPlayer, "Head");
    ASSERT_NE(helmet, nullptr);
    EXPECT_EQ(At(m_hPlayer, "LShoulder"), nullptr);
    EXPECT_EQ(Texture(8), FormatHairTexture(1, 1, 7, 2)) << "the helmet shows hair style 7";
    EXPECT_EQ(Shown().front(), "hair07");
    EXPECT_EQ(m_Look.Build(), 1);
    HOBJECT shoulder = At(m_hPlayer, "LShoulder");
    ASSERT_NE(shoulder, nullptr);
    EXPECT_EQ(EffectsOn(shoulder), (std::vector<std::string>{"fx_shoulder"}));
    // The engine handle does not reveal the socket, so the manager's table is searched for the
    // attachment that owns it.
    CAttachment* part = nullptr;
    for (CGameObjectBase* object : m_pMgr->GetAttachmentTable())
        if (object->GetHandle() == shoulder)
            part = dynamic_cast<CAttachment*>(object);
    ASSERT_NE(part, nullptr);
    // LShoulder is entry 1 of kSockets, counted from 0.
    EXPECT_EQ(part->GetSocketIndex(), 1);
    EXPECT_EQ(m_Look.Build(), 0);
    EXPECT_TRUE(m_Look.IsBuildComplete());

    // Taking the helmet off brings the own hair back.
    Change(252, 0);
    // Word 252 is slot 9. The helmet object must be destroyed, not just taken off the socket.
    EXPECT_FALSE(m_Engine.IsObjectAlive(helmet));
    EXPECT_EQ(Texture(8), FormatHairTexture(1, 1, 1, 2));
    EXPECT_EQ(Shown().front(), "hair01");
    EXPECT_EQ(m_Look.GetData().m_Look[9], 0);
}

TEST_F(PlayerComponentTest, EquipAnswersAndBarePiecesReturn)
{
    Wear(13, kArmour);
    Wear(14, kGloves);
    m_Look.Attach(m_pPlayer);
    m_Look.Refresh();
    // The shoulder has to hang already, so that taking the armour off later removes a real object
    // and not a queued part.
    BuildAll();
    struct Case {
        uint32_t item;
        int32_t slot;
        int32_t answer;
    } cases[] = {
        {kArmour, 13, 0},   // the same item again changes nothing
        {0, 15, 1},         // nothing on an empty slot
        {9999, 16, 0},      // an unknown item
        {kArmour, 40, 0},   // no such slot
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Look.Equip(c.item, c.slot), c.answer) << c.item << " in " << c.slot;
    // The refused item must leave no trace in its slot, and the repeated one must not disturb slot
    // 13.
    EXPECT_EQ(m_Look.GetData().m_Look[16], 0);
    EXPECT_EQ(m_Look.GetData().m_Look[13], int32_t(kArmour));

    // Off with the gloves: the lower arm shows the body's texture again, the
    // bare cuff comes back.
    Change(257, 0);
    // The body's lower arm texture was hidden by the gloves, not lost, so it shows again without a
    // Refresh.
    EXPECT_EQ(Texture(3), kArmLower + "armlow_a.dtx");
    EXPECT_EQ(Texture(4), kHand + GetDefaultHandTexture(1, 1));
    const std::vector<std::string> bare = Shown();
    EXPECT_NE(std::find(bare.begin(), bare.end(), std::string("cuff00")), bare.end());
    // Off with the armour: the shoulder goes and the bare body returns (the
    // long thighs stay until the record is applied again).
    Change(256, 0);
    EXPECT_EQ(At(m_hPlayer, "LShoulder"), nullptr);
    // Both body03 and its decor are gone and body00 is back, but thigh02 remains.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"hair01", "head00", "body00", "arm00", "cuff00", "hand00",
                                                 "thigh02", "leg00", "foot00"}));
    EXPECT_EQ(m_pMgr->GetAttachmentTable().size(), 0u);
}

TEST_F(PlayerComponentTest, PendingPartsAreReplacedOrDroppedBeforeTheyHang)
{
    m_Look.Attach(m_pPlayer);
    m_Look.Refresh();
    // Equip is called directly, past the record, and no Build runs between the two calls, so both
    // shoulder parts meet in the queue.
    ASSERT_EQ(m_Look.Equip(kArmour, 13), 1);
    ASSERT_EQ(m_Look.Equip(kPauldron, 11), 1);
    // The queue is keyed by part type. Components 5102 and 5501 are both type 2, so one entry is
    // left, and it belongs to the later item.
    EXPECT_EQ(m_Look.GetData().m_Pending.at(2).nID, 5501u) << "the second part of a type replaces the first";
    BuildAll();
    HOBJECT shoulder = At(m_hPlayer, "LShoulder");
    ASSERT_NE(shoulder, nullptr);
    EXPECT_EQ(ModelOf(shoulder).find("pauldron.ltb") != std::string::npos, true) << ModelOf(shoulder);

    // A part still pending when its item goes is just dropped.
    ASSERT_EQ(m_Look.Equip(kHelmet, 9), 1);
    // The helmet is taken off before a Build could hang it, so the queue must empty without an
    // object being made.
    ASSERT_EQ(m_Look.Equip(0, 9), 1);
    EXPECT_TRUE(m_Look.IsBuildComplete());
    EXPECT_EQ(m_Look.Build(), 0);
    EXPECT_EQ(At(m_hPlayer, "Head"), nullptr);

    // Types 14 and 15 have no socket: they leave the queue but never hang.
    const size_t parts = m_pMgr->GetAttachmentTable().size();
    // The pauldron from above still hangs, so the table is compared with its earlier size and not
    // with 0.
    ASSERT_EQ(m_Look.Equip(kOddParts, 10), 1);
    // Each of the two parts still costs one Build that answers 1, although nothing is hung.
    EXPECT_EQ(m_Look.Build(), 1);
    EXPECT_EQ(m_Look.Build(), 1);
    EXPECT_TRUE(m_Look.IsBuildComplete());
    EXPECT_EQ(m_pMgr->GetAttachmentTable().size(), parts);
}

TEST_F(PlayerComponentTest, WomenKeepTheirThighsAndWearTheFemaleSet)
{
    // The item carries the male body 5101, while iReuseA names set 107777 with the female body
    // 5601. A woman must get body01, decor 02 and torso_f.dtx from the set, and nothing of 5101.
    ItemTemplate& robe = m_Parts.AddItemWithParts(1006, {5101});
    robe.nItemType = 1;
    robe.iReuseA = 107777;
    ComponentRecord& female = m_Parts.AddComponent(5601, 5);
    female.nPieceID = 1;
    female.nAdditionPieceID = 2;
    std::strcpy(female.szRegionTex1, "torso_f.dtx");
    m_Parts.AddSet(107777, {5601});
    SetLook(1, 2, 0, 0, 0);
    Wear(13, 1006);
    m_Look.Attach(m_pPlayer);
    m_Look.Refresh();
    EXPECT_EQ(ModelOf(m_hPlayer), GetDefaultModel(1, 2));
    EXPECT_EQ(Texture(1), kTorso + "torso_f.dtx");
    // A decor is shown, yet thigh00 stays: the change to the long thighs is for men.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"hair00", "head00", "body01", "bodydecor02", "arm00", "cuff00",
                                                 "hand00", "thigh00", "leg00", "foot00"}));
}

TEST_F(PlayerComponentTest, HostileRecordsTakeTheFailurePath)
{
    // A component set that names missing parts and a part of an unknown
    // type.
    m_Parts.AddComponent(5701, 77);
    // The valid gloves part 5301 stands last, so this also shows that the two bad entries before
    // it do not stop the rest of the item.
    m_Parts.AddItemWithParts(1007, {5701, 424242, 5301});
    struct Case {
        uint32_t race;
        uint32_t sex;
    } cases[] = {{9, 1}, {1, 5}, {0xFFFFFFFFu, 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.race) + "/" + std::to_string(c.sex));
        // A fresh component for each case, so nothing from an earlier bad record carries over.
        CPlayerComponent look;
        look.Attach(m_pPlayer);
        SetLook(c.race, c.sex, 3, 3, 3);
        Wear(12, 888888);
        Wear(15, 1007);
        look.Refresh();
        EXPECT_EQ(ModelOf(m_hPlayer), "models\\default.ltb") << "no model outside the races and sexes";
        EXPECT_EQ(look.GetData().m_Look[12], 0) << "an unknown item is not worn";
        EXPECT_EQ(look.GetData().m_Look[15], 1007);
        // Component ids are stored by part type; gloves are type 8.
        EXPECT_EQ(look.GetData().m_ComponentIds[8], 5301u);
        // Gloves have no socket part to hang and the bad entries were not queued, so there is
        // nothing to build.
        EXPECT_EQ(look.Build(), 0);
        // The component is local to this pass, so it is told to let go of the player before it is
        // destroyed.
        look.NotifyOwnerChanged();
    }
}

TEST_F(PlayerComponentTest, ATransformSwitchesInAndBack)
{
    RegisterModel("Models\\Shape\\Wolf.ltb", {"wolf00"}, {"Head"});
    m_Parts.AddModel(120, "Models\\Shape\\Wolf.ltb", "", "", "fx_wolf");
    Wear(9, kHelmet);
    m_Look.Attach(m_pPlayer);
    // Tracks the component in charge. SwitchComponent takes it by reference and moves it to the
    // new one.
    IComponent* current = &m_Look;
    m_Look.Refresh();
    BuildAll();
    ASSERT_NE(At(m_hPlayer, "Head"), nullptr);

    CTransformComponent shape;
    shape.Attach(m_pPlayer);
    SwitchComponent(m_pPlayer, current, &shape);
    EXPECT_EQ(current, &shape);
    EXPECT_EQ(At(m_hPlayer, "Head"), nullptr) << "the look was reset";
    EXPECT_EQ(m_Look.GetData().m_Look[0], 0);
    // The model id has to be set before Refresh, which puts that model on the player.
    shape.SetModelId(120);
    shape.Refresh();
    EXPECT_EQ(ModelOf(m_hPlayer), "Models\\Shape\\Wolf.ltb");

    SwitchComponent(m_pPlayer, current, &m_Look);
    EXPECT_EQ(EffectsEndedOn(m_hPlayer), (std::vector<std::string>{"fx_wolf"}));
    // The switch away had reset the look, so it is built anew. The record still wears the helmet,
    // which is why the helmet and hair style 7 return.
    m_Look.Refresh();
    BuildAll();
    EXPECT_EQ(ModelOf(m_hPlayer), GetDefaultModel(1, 1));
    EXPECT_NE(At(m_hPlayer, "Head"), nullptr);
    EXPECT_EQ(Texture(8), FormatHairTexture(1, 1, 7, 2));
}

TEST_F(PlayerComponentTest, WindowPlayersReadTheirRecordByViewMode)
{
    CGuiPlayerComponent look;
    EXPECT_EQ(look.GetComponentType(), uint32_t(kGuiPlayerComponent));
    EXPECT_EQ(look.GetCharEntry(nullptr), nullptr);
    EXPECT_EQ(look.GetCharEntry(m_pPlayer), nullptr) << "not a window player";
    CHAR_DATA shown = Record(kCharId);
    shown.SetWordAt(20, 4);
    struct Case {
        int32_t mode;
        // Gives the record a mode should lead to: the player's own for 1 and 2, the window's for 3
        // and 4, none for 5.
        const CHAR_DATA* (*expected)(CServerObjectMgr*, uint64_t);
    } cases[] = {
        {1, [](CServerObjectMgr* mgr, uint64_t) { return mgr->GetCharData(kCharId); }},
        {2, [](CServerObjectMgr* mgr, uint64_t) { return mgr->GetCharData(kCharId); }},
        {3, [](CServerObjectMgr* mgr, uint64_t id) { return mgr->GetGuiPlayerCharData(id); }},
        {4, [](CServerObjectMgr* mgr, uint64_t id) { return mgr->GetGuiPlayerCharData(id); }},
        {5, [](CServerObjectMgr*, uint64_t) { return static_cast<const CHAR_DATA*>(nullptr); }},
    };
    for (const Case& c : cases) {
        // A new id for each pass keeps the windows and their records apart.
        const uint64_t id = NewLocalObjectId();
        CGameObjectBase* window = m_pMgr->AddGuiPlayer(id, kCharId, shown, c.mode);
        ASSERT_NE(window, nullptr);
        // Compares addresses, so an equal copy of the record would not pass.
        EXPECT_EQ(look.GetCharEntry(window), c.expected(m_pMgr, id)) << "mode " << c.mode;
    }
    // Without this, modes 1 and 2 would also pass if both sides were null.
    EXPECT_NE(m_pMgr->GetCharData(kCharId), nullptr);
}

TEST_F(PlayerComponentTest, AMaleUnderABodyDecorWearsTheLongThighs)
{
    for (uint32_t variant : {1u, 2u}) {
        // Makes items 1801 and 1802, whose single part of type 10 selects thigh 01 or 02.
        m_Parts.AddComponent(5800 + variant, 10).nPieceID = variant;
        m_Parts.AddItemWithParts(1800 + variant, {5800 + variant});
    }
    // For a man under a decor, thighs 00 and 01 move up by two, to 02 and 03, while 02 stays 02. A
    // woman keeps 00 and 01.
    struct Case {
        uint32_t sex;
        uint32_t thighItem;
        const char* shown;
    } cases[] = {
        {1, 0, "thigh02"},    {1, 1801, "thigh03"}, {1, 1802, "thigh02"},
        {2, 0, "thigh00"},    {2, 1801, "thigh01"},
    };
    for (const Case& c : cases) {
        CPlayerComponent look;
        look.Attach(m_pPlayer);
        SetLook(1, c.sex, 0, 0, 0);
        // The armour is what brings the body decor, the condition for the long thighs.
        Wear(13, kArmour);
        Wear(17, c.thighItem);
        look.Refresh();
        // Gathers each thigh piece shown, so a second one left visible fails the comparison too.
        std::vector<std::string> thighs;
        for (const std::string& piece : Shown())
            if (piece.rfind("thigh", 0) == 0)
                thighs.push_back(piece);
        EXPECT_EQ(thighs, (std::vector<std::string>{c.shown})) << "sex " << c.sex << " item " << c.thighItem;
        look.NotifyOwnerChanged();
    }
}
