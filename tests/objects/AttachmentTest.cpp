// The attachment on a socket of its owner's model: hiding, the messages it
// answers, and the glow of the owner's equipment attributes.
#include <string>
#include <vector>

#include "Attachment.h"
#include "KeyTestData.h"
#include "ObjectMgrTestSupport.h"

namespace {

// Exercises an attachment on the main player's model by writing attribute ids into the owner's
// record, calling RefreshGlow and reading back which effects were told to start or end. The
// fixture's tables serve the manager through g_pDataTemplate, and the results come from the
// engine's message log. That log keeps growing until it is cleared, so a test clears it before the
// step it wants to judge. The last test leaves glows aside and covers the hidden flag and the
// answer to message 119.
constexpr uint32_t kOwnerId = 501;

class AttachmentTest : public ObjectMgrTest {
protected:
    void SetUp() override
    {
        ObjectMgrTest::SetUp();
        g_pDataTemplate = &m_Tables;
        m_Tables.AddAttachment(300, "Models\\Item\\helm.ltb");
        m_Tables.AddEquipAttr(11, "glow_blue");
        m_Tables.AddEquipAttr(12, "glow_gold");
        // Row 13 exists but has an empty glow name, which behaves differently from an id with no
        // row at all, such as 99 below.
        m_Tables.AddEquipAttr(13, "");
        m_pOwner = m_pMgr->CreateMainPlayer(kOwnerId, Record(kOwnerId));
        m_pAttachment = Add(1);
        m_Engine.ClearRecordedMessages();
    }
    void TearDown() override
    {
        m_Engine.ReleaseObjectClasses();
        ObjectMgrTest::TearDown();
    }
    // Gives null when the manager returns nothing or an object of another type. Ids must differ
    // within a test, and 1 is already taken by SetUp.
    CAttachment* Add(uint64_t id, uint64_t owner = kOwnerId)
    {
        return dynamic_cast<CAttachment*>(m_pMgr->AddAttachmentFromModel(id, owner, m_Tables.m_Attachments[300]));
    }
    // The owner's attribute words of socket 0 (add 273, level 274).
    void SetOwnerWords(uint32_t add, uint32_t level)
    {
        // Starts from a fresh record, so each call replaces both words and nothing of an earlier
        // call carries over.
        CHAR_DATA record = Record(kOwnerId);
        record.SetWordAt(273, add);
        record.SetWordAt(274, level);
        m_pMgr->SetMainPlayerData(kOwnerId, record, false);
    }
    // "add <effect> <prefix>" (103) and "remove <effect> <prefix>" (104).
    std::vector<std::string> Glows() const
    {
        std::vector<std::string> lines;
        for (const CRecordedMessage& message : m_Engine.GetRecordedMessages()) {
            if (message.m_Route != EMessageRoute::Positional)
                continue;
            BitCursor read(message);
            const uint32_t type = read.U(8);
            if (type != 103 && type != 104)
                continue;
            read.U(); // the object
            // Read into a local first: two S() calls in one expression have no fixed order, so
            // effect and prefix could change places.
            const std::string effect = read.S();
            lines.push_back((type == 103 ? "add " : "remove ") + effect + " " + read.S());
        }
        return lines;
    }

    KeyTestData m_Tables;
    CGameObjectBase* m_pOwner = nullptr;
    CAttachment* m_pAttachment = nullptr;
};

} // namespace

TEST_F(AttachmentTest, OnlySocketsWithAGlowRowGlow)
{
    SetOwnerWords(11, 12);
    const struct {
        int32_t socket;
        // Socket 0 comes last on purpose, because the log is cleared on each pass and the check
        // after the loop reads what this final case left.
        bool glows;
    } cases[] = {{-1, false}, {5, false}, {6, false}, {0, true}};
    for (const auto& c : cases) {
        m_Engine.ClearRecordedMessages();
        m_pAttachment->SetSocketIndex(c.socket);
        m_pAttachment->RefreshGlow();
        EXPECT_EQ(Glows().empty(), !c.glows) << c.socket;
    }
    // On start the level glow comes before the add glow; when both end with the attachment, the
    // add glow comes first.
    EXPECT_EQ(Glows(), (std::vector<std::string>{"add glow_gold fx_level_", "add glow_blue fx_add_"}));
    EXPECT_EQ(Flags(m_pAttachment->GetHandle(), OFT_User) & 0x200u, 0x200u) << "the model's effect parts are marked";
}

TEST_F(AttachmentTest, AnAddIdOfZeroKeepsTheGlowALevelIdOfZeroRemovesIt)
{
    m_pAttachment->SetSocketIndex(0);
    SetOwnerWords(11, 12);
    m_pAttachment->RefreshGlow();
    m_Engine.ClearRecordedMessages();
    SetOwnerWords(0, 0);
    m_pAttachment->RefreshGlow();
    EXPECT_EQ(Glows(), (std::vector<std::string>{"remove glow_gold fx_level_"}));
    EXPECT_EQ(m_pAttachment->GetAddGlow(), 11u);
    EXPECT_EQ(m_pAttachment->GetLevelGlow(), 0u);

    m_Engine.ClearRecordedMessages();
    SetOwnerWords(12, 0);
    m_pAttachment->RefreshGlow();
    // The second refresh finds id 12 already in place and must send nothing, so the list below
    // holds one remove and one add.
    m_pAttachment->RefreshGlow();
    EXPECT_EQ(Glows(), (std::vector<std::string>{"remove glow_blue fx_add_", "add glow_gold fx_add_"}));

    // An attribute without a glow name removes the old one and adds nothing
    // (its own empty name is removed later); an unknown one is never removed.
    m_Engine.ClearRecordedMessages();
    // Trace: 13 ends the gold glow of 12, 99 ends 13's empty name, 0 sends nothing, and 11 only
    // adds, since 99 has no row to take a name from.
    m_pAttachment->SetAddGlow(13);
    m_pAttachment->SetAddGlow(99);
    m_pAttachment->SetAddGlow(0);
    m_pAttachment->SetAddGlow(11);
    EXPECT_EQ(Glows(), (std::vector<std::string>{"remove glow_gold fx_add_", "remove  fx_add_", "add glow_blue fx_add_"}));
    EXPECT_EQ(m_pAttachment->GetAddGlow(), 11u);
}

TEST_F(AttachmentTest, TheGlowsGoWithTheAttachment)
{
    m_pAttachment->SetSocketIndex(0);
    SetOwnerWords(11, 12);
    m_pAttachment->RefreshGlow();
    m_Engine.ClearRecordedMessages();
    EXPECT_EQ(m_pMgr->RemoveAttachment(1), 1);
    m_Engine.ReleaseObjectClasses(); // destroys what removal left
    EXPECT_EQ(Glows(), (std::vector<std::string>{"remove glow_blue fx_add_", "remove glow_gold fx_level_"}));
}

TEST_F(AttachmentTest, AGuiPlayersAttachmentReadsTheShownCharacter)
{
    SetOwnerWords(11, 12);
    CHAR_DATA shown = Record(kOwnerId); // the main player, shown in a window
    // A decoy: the window's record says 13, but its character is the main player, so the expected
    // id is 11 from the main player's own record.
    shown.SetWordAt(273, 13);
    ASSERT_NE(m_pMgr->AddGuiPlayer(0x7000000000000001ull, kOwnerId, shown, 0), nullptr);
    CHAR_DATA stranger = Record(777); // nobody the manager knows
    stranger.SetWordAt(274, 11);
    ASSERT_NE(m_pMgr->AddGuiPlayer(0x7000000000000002ull, kOwnerId, stranger, 0), nullptr);

    CAttachment* own = Add(2, 0x7000000000000001ull);
    CAttachment* other = Add(3, 0x7000000000000002ull);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    own->SetSocketIndex(0);
    other->SetSocketIndex(0);
    own->RefreshGlow();
    other->RefreshGlow();
    EXPECT_EQ(own->GetAddGlow(), 11u) << "the main player's own record";
    EXPECT_EQ(other->GetLevelGlow(), 11u) << "the window's record";
    EXPECT_EQ(other->GetAddGlow(), 0u);
}

TEST_F(AttachmentTest, HidingSetsTheHiddenFlagAndMessagesAnswerByLink)
{
    m_pAttachment->SetVisible(false);
    EXPECT_EQ(Flags(m_pAttachment->GetHandle(), OFT_Flags) & CAttachment::kFlagHidden, CAttachment::kFlagHidden);
    m_pAttachment->SetVisible(true);
    EXPECT_EQ(Flags(m_pAttachment->GetHandle(), OFT_Flags) & CAttachment::kFlagHidden, 0u);

    // The manager already knows the owner, yet the answer is 0 until the server holds an
    // attachment link between the two objects. Ownership alone is not enough.
    EXPECT_EQ(m_pAttachment->OnObjectMessageId(119, m_pOwner->GetHandle(), nullptr), 0);
    HATTACHMENT link = nullptr;
    ASSERT_EQ(Server()->CreateAttachment(m_pOwner->GetHandle(), m_pAttachment->GetHandle(), nullptr, nullptr, nullptr,
                                         &link),
              LT_OK);
    EXPECT_EQ(m_pAttachment->OnObjectMessageId(119, m_pOwner->GetHandle(), nullptr), 1);
}
