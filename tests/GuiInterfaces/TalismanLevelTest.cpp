// Talisman charging: the level targets, the missing experience, the charge
// item, and the two charge actions with their boxes and requests.
#include "ShellTestSupport.h"

#include <fstream>
#include <sstream>

#include <DataRecords.h>
#include <ItemRecords.h>

#include "ClientHUDBinding.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDLibrary.h"
#include "HUDMessageBox.h"
#include "HUDStringTable.h"
#include "HudTestBed.h"
#include "KyvFormat.h"
#include "TalismanLevel.h"
#include "DlgPackage.h"
#include "TrumpSpec.h"

namespace {

// A file that cannot be opened gives an empty string and no error, since the stream state is not
// tested. Binary mode keeps the bytes as they are on disk, so the bed gets an exact copy. The name
// is appended without adding a separator.
std::string ReadProductFile(const char* name)
{
    std::ifstream file(std::string(KYV_DATA_HUD) + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Answers the level and item lookups from two maps that the tests fill. The results point into
// those maps, so a row must stay in its map for as long as a caller holds it.
class CLevelData final : public CDataTemplate {
public:
    std::map<int32_t, RaceLevelTemplate> m_Levels; // race 8 by level
    std::map<uint32_t, ItemTemplate> m_ItemRows;
    const RaceLevelTemplate* GetRaceLevelTemplate(uint32_t race, int32_t level) const override
    {
        auto it = m_Levels.find(level);
        return race == 8 && it != m_Levels.end() ? &it->second : nullptr;
    }
    // The map runs in rising level order, so the last row that still fits wins. With 100
    // experience per level, 5250 passes every row up to 5200 and gives level 52; anything under
    // 100 gives null.
    const RaceLevelTemplate* GetRaceLevelByExp(uint32_t race, int32_t exp) const override
    {
        const RaceLevelTemplate* found = nullptr;
        for (const auto& [level, row] : m_Levels)
            if (race == 8 && row.iNextLevelExp <= exp)
                found = &row;
        return found;
    }
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_ItemRows.find(id);
        return it == m_ItemRows.end() ? nullptr : &it->second;
    }
};

class CBag final : public CItemDAO {
public:
    std::vector<ItemImage> m_Bag;
    // The worn talisman, found by its key as the item spec finds it.
    const ItemImage* m_pWorn = nullptr;
    // Only container 2 holds items. The empty vector is static so that the reference returned for
    // any other id outlives the call.
    const std::vector<ItemImage>& GetContainer(uint32_t id) override
    {
        static const std::vector<ItemImage> kNone;
        return id == 2 ? m_Bag : kNone;
    }
    // The bag is searched before the worn talisman, so a bag item with the same key would hide it.
    // A null key finds nothing.
    const ItemImage* FindItemByGuidInAll(const char* key) override
    {
        for (const ItemImage& item : m_Bag)
            if (key && std::strncmp(item.szGuid, key, sizeof(item.szGuid)) == 0)
                return &item;
        return m_pWorn && key && std::strncmp(m_pWorn->szGuid, key, sizeof(m_pWorn->szGuid)) == 0 ? m_pWorn : nullptr;
    }
};

class CTalismans final : public CTrumpSpec {
public:
    std::map<std::string, TrumpDetail> m_ByKey;
    // The key is turned into a std::string for the search, so it must not be null. The result
    // points at the map's own record, so a later SetTalisman changes what its holder sees.
    const TrumpDetail* GetTrumpInfo(const char* key) override
    {
        auto it = m_ByKey.find(key);
        return it == m_ByKey.end() ? nullptr : &it->second;
    }
};

// Copies the four bytes with memcpy, which needs no alignment and no declared field at that place.
// The offset is in bytes and is not checked: the caller must keep offset + 4 within the record.
void PutInt(void* record, size_t offset, int32_t value)
{
    std::memcpy(static_cast<char*>(record) + offset, &value, 4);
}

ItemImage Item(uint32_t templateId, uint8_t container, uint8_t slot, const char* key, uint32_t flags = 0)
{
    // The zeroing also ends the key: strncpy below writes at most size - 1 bytes, so the last byte
    // of szGuid stays zero.
    ItemImage item{};
    item.nTemplateId = templateId;
    item.byContainer = container;
    item.bySlot = slot;
    item.dwFlags = flags;
    std::strncpy(item.szGuid, key, sizeof(item.szGuid) - 1);
    return item;
}

// Boots a HUD with one active screen and points the global services at the fixture's own members.
// A test sets the bag, the record or the pool, queues the answers to the boxes, calls a charge
// function, and then compares m_Boxes and Requests().
class TalismanLevelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CHudTestBed::Options options;
        // Booting waits until the string table and the message box layout have been written to the
        // bed's files.
        options.boot = false;
        m_pBed = std::make_unique<CHudTestBed>(options);
        for (const char* file : {"StringTable.xml", "DlgMessageBox.xml"})
            m_pBed->WriteFile(std::string("HUD/") + file, ReadProductFile(file));
        ASSERT_EQ(m_pBed->Boot(), 1);
        QuenloModuleLoad();
        BindMasterDatabase(m_pBed->Engine().GetMasterDatabase());
        ASSERT_EQ(CheckEngineInterfaces(), LT_OK);
        auto* world = new CHUDScreen(kScreenWorld, "ScreenWorld");
        GetWindowManager()->AddScreen(world);
        // AnswerBox looks for the message box on the active screen, so there must be one before
        // any charge call.
        GetWindowManager()->SetActiveScreen(kScreenWorld);
        // From here on the global pointers refer to members of this fixture, so TearDown has to
        // clear them before the fixture is destroyed.
        g_pDataTemplate = &m_Data;
        g_pItemDAO = &m_Items;
        g_pTrumpSpec = &m_Talismans;
        g_pServerObjectMgr = &m_Objects;
        m_Objects.m_bHasPlayer = true;
        // Cumulative experience of race 8: level n needs n x 100.
        for (int32_t level = 1; level <= 60; ++level) {
            RaceLevelTemplate row{};
            row.nRaceId = 8;
            row.iLevel = level;
            row.iNextLevelExp = level * 100;
            m_Data.m_Levels[level] = row;
        }
        ItemTemplate charge{};
        std::strcpy(charge.szName, "Spirit stone");
        charge.nItemType = 19;
        charge.iReuseA = 5;
        m_Data.m_ItemRows[70] = charge;
        // Container 1 and slot 4 are the two numbers that the charge requests must carry.
        m_Talisman = Item(900, 1, 4, "T-1");
        m_Items.m_pWorn = &m_Talisman;
        // Level 10 begins at row 9's 900 and ends at row 10's 1000, so 950 is halfway through it.
        SetTalisman(10, 950);
        // Messages recorded during set-up are dropped, so Requests() sees only those of the test.
        m_pBed->Engine().ClearRecordedMessages();
    }
    void TearDown() override
    {
        // The HUD and the module go down while the services are still set. The bed goes last,
        // because the module was bound to its master database.
        ShutdownHUDLibrary();
        QuenloModuleUnload();
        g_pDataTemplate = nullptr;
        g_pItemDAO = nullptr;
        g_pTrumpSpec = nullptr;
        g_pServerObjectMgr = nullptr;
        m_pBed.reset();
    }

    void SetTalisman(int32_t level, int32_t experience)
    {
        // The reference binds to the map's entry, not to the temporary. Replacing the whole record
        // leaves no word of an earlier case behind.
        TrumpDetail& record = m_Talismans.m_ByKey["T-1"] = TrumpDetail{};
        PutInt(&record, 8, level);
        PutInt(&record, 12, experience);
    }
    // The next box gets the button pressed; its text is kept.
    void AnswerBox(int32_t button)
    {
        // The charge functions return only after their boxes are answered, so the answer must be
        // queued before the call. One entry answers one box; a call that shows two boxes needs two
        // entries.
        m_pBed->QueueInput([this, button] {
            CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
            auto* box = dynamic_cast<CHUDMessageBox*>(screen->FindTopWindowIf(
                [](CHUDWindow* window, void*) { return window->GetWindowName() == "DlgMessageBox"; }, nullptr,
                true));
            ASSERT_NE(box, nullptr);
            // The caption is read before the click, since the click may end the box.
            m_Boxes.push_back(box->GetLabel()->GetCaption());
            if (button == kHUDMessageBoxOK)
                box->GetYesOkButton()->Click();
            else
                box->GetCancelButton()->Click();
        });
    }
    std::u16string Text(const char* key, int32_t a)
    {
        std::u16string text;
        FormatW(text, GetHUDString(key).c_str(), a);
        return text;
    }
    std::vector<CRecordedMessage> Requests() const
    {
        std::vector<CRecordedMessage> sent;
        for (const CRecordedMessage& m : m_pBed->Engine().GetRecordedMessages())
            if (m.m_Route == EMessageRoute::ToServer && m.GetGroup() == 6)
                sent.push_back(m);
        return sent;
    }

    std::unique_ptr<CHudTestBed> m_pBed;
    CLevelData m_Data;
    CBag m_Items;
    CTalismans m_Talismans;
    shelltest::CFakeServerObjectMgr m_Objects;
    ItemImage m_Talisman;
    std::vector<std::u16string> m_Boxes;
};

TEST_F(TalismanLevelTest, TargetsAndMissingExperience)
{
    const int32_t targets[][2] = {{0, 40}, {1, 50}, {2, 40}, {3, 0}, {-1, 0}};
    for (const auto& t : targets)
        EXPECT_EQ(GetTalismanChargeTarget(t[0]), t[1]) << t[0];

    TrumpDetail record{};
    PutInt(&record, 8, 10);
    PutInt(&record, 12, 950);
    // The experience that begins level n stands in row n - 1: level 40 begins at 3900, so a
    // talisman with 950 lacks 2950. A level already reached lacks 0. Level 62 lies beyond the 60
    // rows and gives -1, as a null record does.
    struct Case {
        int32_t level;
        int32_t want;
    } cases[] = {{40, 3900 - 950}, {10, 0}, {0, 0}, {62, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(GetTalismanExpToLevel(&record, c.level), c.want) << c.level;
    EXPECT_EQ(GetTalismanExpToLevel(nullptr, 40), -1);

    // Mutation: level 40's experience plus the mutation experience.
    EXPECT_EQ(GetTalismanMutationLevel(&record), 0);
    // While the word at offset 80 is zero the mutation level is 0. Once it is set, row 40's 4000
    // and the 1250 at offset 16 make 5250, which falls in row 52.
    PutInt(&record, 80, 1);
    PutInt(&record, 16, 1250);
    EXPECT_EQ(GetTalismanMutationLevel(&record), 52);
}

TEST_F(TalismanLevelTest, TheBestChargeItemIsTheFirstOfTheGreatestValue)
{
    ItemTemplate weak = m_Data.m_ItemRows[70];
    weak.iReuseA = 2;
    m_Data.m_ItemRows[71] = weak;
    // Items b and c tie at 5, and the earlier one must win. Item a is worth only 2, and d has no
    // template row. The slot reported is the entry's own bySlot, 3, not its index 1.
    m_Items.m_Bag = {Item(71, 2, 0, "a"), Item(70, 2, 3, "b"), Item(70, 2, 5, "c"), Item(5, 2, 6, "d")};
    int32_t slot = -1;
    const ItemImage* best = FindBestChargeItem(&slot);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(slot, 3);
    // An entry without a container byte is no item.
    m_Items.m_Bag = {Item(70, 0, 3, "b")};
    EXPECT_EQ(FindBestChargeItem(&slot), nullptr);
}

TEST_F(TalismanLevelTest, PoolCharging)
{
    // The edge is 2950, which is 3900 for the start of level 40 less the 950 already held. A pool
    // of 2949 brings a notice, 2950 a question.
    struct Case {
        const char* what;
        int32_t level;
        int32_t mode;
        int32_t pool;
        int32_t answer; // 0: the only box is a notice
        bool sent;
    } cases[] = {
        {"at level 40 already", 40, 0, 99999, 0, false},
        {"mode 3 aims at level 0", 10, 3, 99999, 0, false},
        {"pool short by one", 10, 0, 2949, 0, false},
        {"pool exactly enough, cancelled", 10, 0, 2950, kHUDMessageBoxCancel, false},
        {"pool exactly enough, confirmed", 10, 0, 2950, kHUDMessageBoxOK, true},
    };
    for (const Case& c : cases) {
        SetTalisman(c.level, c.level == 10 ? 950 : 4000);
        m_Objects.m_PlayerData.SetWordAt(126, uint32_t(c.pool));
        m_pBed->Engine().ClearRecordedMessages();
        m_Boxes.clear();
        // A notice also waits for a button, so the cases with answer 0 press OK.
        AnswerBox(c.answer ? c.answer : kHUDMessageBoxOK);
        const bool handled = ChargeTalismanFromPool(&m_Talisman, c.mode);
        // The result does not say that a request went out: a short pool and a cancelled box both
        // return true. Only a talisman with no level left to gain in that mode returns false.
        EXPECT_EQ(handled, c.level == 10 && c.mode != 3) << c.what;
        ASSERT_EQ(m_Boxes.size(), 1u) << c.what;
        if (c.level == 40 || c.mode == 3) {
            EXPECT_EQ(m_Boxes[0], Text("IDS_TRUMPSYNTHESIZE_CHARGELEVEL_FAILED", GetTalismanChargeTarget(c.mode)))
                << c.what;
        }
        const std::vector<CRecordedMessage> sent = Requests();
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u) << c.what;
        if (c.sent) {
            shelltest::CRecordReader read(sent[0], 32);
            EXPECT_EQ(read.U32(), uint32_t(INLMSG_TRUMP_INJECTEXP_FROMPOOL));
            EXPECT_EQ(read.U32(), 1u); // container
            EXPECT_EQ(read.U32(), 4u); // slot
            EXPECT_EQ(read.U32(), 0u); // mode
            EXPECT_TRUE(read.AtEnd());
        }
    }
    EXPECT_FALSE(ChargeTalismanFromPool(nullptr, 0));
}

TEST_F(TalismanLevelTest, ItemChargingWarnsOfABoundItemAndLocksItsSlot)
{
    DlgPackage* bag = new DlgPackage();
    GetWindowManager()->GetActiveScreen()->AddWindow(bag);
    // Flag 0x2 makes the item a bound one, which puts the warning box before the cost box.
    m_Items.m_Bag = {Item(70, 2, 6, "s", 0x2)};

    // Cancel on the warning: nothing locked, nothing sent.
    AnswerBox(kHUDMessageBoxCancel);
    EXPECT_TRUE(ChargeTalismanFromItem(&m_Talisman, 0));
    // One box and no more: cancelling the warning ends the action before the cost is asked.
    EXPECT_EQ(m_Boxes, std::vector<std::u16string>{GetHUDString("IDS_TRUMP_ADD_EXP_WARNING")});
    EXPECT_FALSE(bag->IsItemSlotLocked(0));
    EXPECT_TRUE(Requests().empty());

    // OK twice: the slot is locked while the cost box asks, then freed.
    m_Boxes.clear();
    AnswerBox(kHUDMessageBoxOK);
    AnswerBox(kHUDMessageBoxOK);
    EXPECT_TRUE(ChargeTalismanFromItem(&m_Talisman, 0));
    ASSERT_EQ(m_Boxes.size(), 2u);
    std::u16string cost;
    FormatW(cost, GetHUDString("IDS_TRUMPSYNTHESIZE_CHARGELEVEL_COSTITEM").c_str(), u"Spirit stone");
    EXPECT_EQ(m_Boxes[1], cost);
    // The slot is given back after the box.
    EXPECT_FALSE(bag->IsItemSlotLocked(0));
    const std::vector<CRecordedMessage> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    // This request ends after the talisman's container and slot. Unlike the pool request it
    // carries no mode.
    shelltest::CRecordReader read(sent[0], 32);
    EXPECT_EQ(read.U32(), uint32_t(INLMSG_TRUMP_INJECTEXP_FROMTRUMPITEM));
    EXPECT_EQ(read.U32(), 1u);
    EXPECT_EQ(read.U32(), 4u);
    EXPECT_TRUE(read.AtEnd());

    // No charge item: a notice.
    m_Items.m_Bag.clear();
    m_Boxes.clear();
    AnswerBox(kHUDMessageBoxOK);
    // The notice counts as handling the action, so the result is true here too.
    EXPECT_TRUE(ChargeTalismanFromItem(&m_Talisman, 0));
    EXPECT_EQ(m_Boxes, std::vector<std::u16string>{GetHUDString("IDS_TRUMPSYNTHESIZE_CHARGELEVEL_NOTENOUGHITEM")});
}

} // namespace
