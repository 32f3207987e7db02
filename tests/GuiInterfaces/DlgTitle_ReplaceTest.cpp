// The titles page on its layout in a small host dialog (the social window is
// not built yet): the tree of titles by kind with the owned-only switch, the
// worn title, the details of a selection and the use request.
#include "PlayerPanelTestSupport.h"

#include <deque>
#include <map>

#include "DlgSpell.h"
#include "SkillBookTestSupport.h"

#include "DialogFactory.h"
#include "DlgTitle_Replace.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDRichLabel.h"
#include "HUDSlot.h"
#include "SlotObject.h"
#include "HUDScreen.h"
#include "HUDTree.h"
#include "HUDTreeItem.h"
#include "HUDTreeWindow.h"
#include "HUDWindowManager.h"
#include "TitelSpec.h"

namespace {

using paneltest::PlayerPanelTest;

// Serves titles and spells from rows the test adds itself. The page gets titles both as a list and
// by id, so both lookups have to lead to the same stored row.
class CTitlePageData final : public CDataTemplate {
public:
    // A deque, because m_List keeps pointers to these rows: push_back on a deque leaves earlier
    // elements where they are, while a vector could move them and leave the list pointing at freed
    // memory.
    std::deque<TitleTemplate> m_Rows;
    RecordList<TitleTemplate> m_List;
    std::map<uint32_t, SpellTemplate> m_Spells;
    const SpellTemplate* GetSpellTemplate(uint32_t id) const override
    {
        auto it = m_Spells.find(id);
        return it == m_Spells.end() ? nullptr : &it->second;
    }
    const RecordList<TitleTemplate>& GetTitleTemplateList() const override { return m_List; }
    // Scans in the order of adding, so with a duplicate id the first row wins; an unknown id gives
    // null.
    const TitleTemplate* GetTitleTemplate(uint32_t id) const override
    {
        for (const TitleTemplate& row : m_Rows)
            if (row.nTitleId == id)
                return &row;
        return nullptr;
    }
    // Stores a zeroed row and returns a reference into m_Rows that stays valid when more titles
    // are added, so a test can fill in further texts afterwards.
    TitleTemplate& Add(uint32_t id, uint32_t node, const char* name, uint32_t showType = 0)
    {
        TitleTemplate row;
        // Fields that Add does not set, such as the effect types and the descriptions, read as 0
        // or empty.
        std::memset(static_cast<void*>(&row), 0, sizeof(row));
        row.nTitleId = id;
        row.nNode = node;
        row.nShowType = showType;
        // Copies at most one character less than the buffer holds; the zeroed last byte ends a
        // name that is too long.
        std::strncpy(row.szName, name, sizeof(row.szName) - 1);
        m_Rows.push_back(row);
        m_List.push_back(&m_Rows.back());
        return m_Rows.back();
    }
};

// Ownership for the page. In spite of its name, IsTitleInUse answers here whether the title is
// owned; which title is worn comes from the player's record.
class CTitlePageSpec final : public CTitelSpec {
public:
    std::set<uint32_t> m_Owned;
    bool IsTitleInUse(uint32_t id) override { return m_Owned.count(id) != 0; }
};

class DlgTitle_ReplaceTest : public PlayerPanelTest {
protected:
    // The data and both globals are in place before the page is loaded, but the tree stays empty
    // until a test sends INLMSG_NOTIFY_TITLE_INFO.
    void SetUp() override
    {
        PlayerPanelTest::SetUp();
        WriteLayouts({"DlgTitle_Replace.xml"});
        g_pDataTemplate = &m_TitleData;
        g_pTitelSpec = &m_Titles;
        // Kind 0: 5 (owned), 3 (not owned); kind 2: 20 (not owned); kind 5:
        // 40 (owned, worn); 41 shown only when owned; 50 of an unknown kind.
        m_TitleData.Add(5, 0, "Scout");
        m_TitleData.Add(3, 0, "Recruit");
        m_TitleData.Add(20, 2, "Known");
        m_TitleData.Add(40, 5, "Gold");
        m_TitleData.Add(41, 5, "Secret", 1);
        m_TitleData.Add(50, 8, "Lost");
        m_Titles.m_Owned = {5, 40, 50};
        // The record is addressed in 32-bit words: byte offset 92 is word 23, which holds the id
        // of the worn title.
        m_World.m_Player.SetWordAt(92 / 4, 40);
        // The parent of the page and also of the extra slots some tests create, which lie at y 400
        // and so inside the height of 460.
        m_pHost = new CHUDDialog(nullptr, -1, HUD_RECT(0, 0, 600, 460));
        m_pHost->SetWindowName("TitleHost");
        ASSERT_TRUE(GetWindowManager()->FindScreen(kScreenWorld)->AddWindow(m_pHost));
        m_pPage = LoadPanelUi<DlgTitle_Replace>("DlgTitle_Replace.xml", m_pHost);
        ASSERT_NE(m_pPage, nullptr);
    }
    void TearDown() override
    {
        // m_Titles is a member of the fixture, so the global must not keep pointing at it after
        // the test.
        g_pTitelSpec = nullptr;
        PlayerPanelTest::TearDown();
    }

    // Each kind node with its children's texts, "kind: a, b".
    std::vector<std::u16string> Tree() const
    {
        std::vector<std::u16string> lines;
        CHUDTree* tree = m_pPage->GetTree();
        for (int32_t i = 0; i < tree->GetItemCount(); ++i) {
            CHUDTreeItem* kind = tree->GetItem(i);
            std::u16string line = kind->GetCaption() + u":";
            // The first child follows a space and later ones a comma; a kind without children
            // stays at its bare "name:".
            for (int32_t c = 0; c < kind->GetChildCount(); ++c)
                line += (c ? u", " : u" ") + kind->GetChild(c)->GetCaption();
            lines.push_back(line);
        }
        return lines;
    }
    // Gives null for a title the page did not list. Items are looked up anew after each
    // notification instead of being kept, since a rebuild of the tree may replace them.
    CHUDTreeItem* Find(int32_t titleId) const
    {
        auto it = m_pPage->GetTitles().find(titleId);
        return it == m_pPage->GetTitles().end() ? nullptr : it->second.pItem;
    }
    // Raises the tree's selection event 117 with the item as object 0, so the page's handler runs
    // without any mouse input.
    void Select(CHUDItem* item)
    {
        CHUDTree* tree = m_pPage->GetTree();
        tree->RaiseEvent(117, [tree, item] {
            CHUDNotifyMessage selection(117, nullptr, tree->GetID());
            selection.SetObject(0, item);
            return selection;
        });
    }
    // Widens the name character by character, which is right for plain ASCII names only.
    std::u16string Owned(const char* name) const
    {
        return std::u16string(name, name + std::strlen(name)) + Text("IDS_TITLE_ITEM_CANUSED");
    }
    std::u16string NotOwned(const char* name) const
    {
        return std::u16string(name, name + std::strlen(name)) + Text("IDS_TITLE_ITEM_UNUSED");
    }
    // Takes 0 to 7, the position in the key array being the kind's number. The colon is added so
    // that the result matches the start of a line from Tree(). Kind 8 of title 50 has no key.
    std::u16string Kind(int32_t kind) const
    {
        static const char* const keys[] = {"IDS_TITLE_TYPE_CAMP",     "IDS_TITLE_TYPE_RANK",
                                           "IDS_TITLE_TYPE_REPUTATION", "IDS_TITLE_TYPE_MISSION",
                                           "IDS_TITLE_TYPE_FRUITION", "IDS_TITLE_TYPE_PELLIXLEVEL",
                                           "IDS_TITLE_TYPE_PELLIXVIP", "IDS_TITLE_TYPE_GAMEVIP"};
        return Text(keys[kind]) + u":";
    }

    CTitlePageData m_TitleData;
    CTitlePageSpec m_Titles;
    CHUDDialog* m_pHost = nullptr;
    DlgTitle_Replace* m_pPage = nullptr;
};

// With the switch off every known kind has a node, even an empty one. Title 41 is left out because
// its show type is 1 and it is not owned, title 50 because its kind is unknown although it is
// owned.
TEST_F(DlgTitle_ReplaceTest, TitlesAreListedByKindOnceTheServerSendsThem)
{
    EXPECT_EQ(m_pPage->GetTree()->GetItemCount(), 0);
    EXPECT_FALSE(m_pPage->GetUseButton()->IsEnable());
    Notify(INLMSG_NOTIFY_TITLE_INFO);
    EXPECT_EQ(Tree(), (std::vector<std::u16string>{
                          Kind(0) + u" " + NotOwned("Recruit") + u", " + Owned("Scout"), Kind(1),
                          Kind(2) + u" " + NotOwned("Known"), Kind(3), Kind(4), Kind(5) + u" " + Owned("Gold"),
                          Kind(6), Kind(7)}));
    // The worn title is named; nothing was selected before, so nothing is
    // selected now.
    EXPECT_EQ(m_pPage->GetCurrentLabel()->GetCaption(), Text("IDS_TITLE_REPLACE_CURRENT") + u"Gold");
    EXPECT_EQ(m_pPage->GetTree()->GetTreeWindow()->GetSelectedItem(), nullptr);
    EXPECT_EQ(Find(41), nullptr);
    EXPECT_EQ(Find(50), nullptr);

    // Owned only: the kinds without an owned title go, owned titles carry no
    // suffix.
    m_pPage->GetOwnedOnlyBox()->SetCheck(1);
    // The check state is set first, so that the handler of event 109 finds the new state when it
    // rebuilds the tree.
    m_pPage->GetOwnedOnlyBox()->RaisePlainEvent(109);
    EXPECT_EQ(Tree(), (std::vector<std::u16string>{Kind(0) + u" Scout", Kind(5) + u" Gold"}));
    // The only title of kind 2 is not owned, so its node is gone and the lookup gives null.
    EXPECT_EQ(m_pPage->GetKindNode(2), nullptr);

    // The hidden title, once owned, is listed.
    Notify(INLMSG_NOTIFY_TITLE_UPDATE, [](IMessageWriter& w) {
        w.WriteBits(41, 32);
        w.WriteBits(0x101, 32); // the low byte is the flag
        w.WriteBits(0, 32);
    });
    EXPECT_EQ(Tree(), (std::vector<std::u16string>{Kind(0) + u" Scout", Kind(5) + u" Gold, Secret"}));
    // An unknown title or a short update changes nothing.
    Notify(INLMSG_NOTIFY_TITLE_UPDATE, [](IMessageWriter& w) {
        w.WriteBits(99, 32);
        w.WriteBits(1, 32);
        w.WriteBits(0, 32);
    });
    Notify(INLMSG_NOTIFY_TITLE_UPDATE, [](IMessageWriter& w) { w.WriteBits(3, 32); });
    EXPECT_EQ(Tree().size(), 2u);
}

// The use button needs a title that is owned and not already worn: of the four selections only 5
// passes, as 40 is worn, 3 is not owned and a kind node is no title.
TEST_F(DlgTitle_ReplaceTest, SelectingDecidesTheUseButton)
{
    Notify(INLMSG_NOTIFY_TITLE_INFO);
    const struct {
        const char* what;
        int32_t title; // -1: the first kind node
        bool enabled;
        std::u16string name;
    } cases[] = {
        {"another owned title", 5, true, u"Scout"},
        {"the worn title", 40, false, u"Gold"},
        {"a title not owned", 3, false, u"Recruit"},
        {"a kind node", -1, false, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cast gives both branches of the conditional the common base type.
        Select(c.title < 0 ? static_cast<CHUDItem*>(m_pPage->GetKindNode(0)) : Find(c.title));
        EXPECT_EQ(m_pPage->GetUseButton()->IsEnable(), c.enabled);
        EXPECT_EQ(m_pPage->GetNameLabel()->GetCaption(), c.name);
        EXPECT_EQ(m_pPage->GetSelectedTitle(), c.title < 0 ? DlgTitle_Replace::kNoTitle : c.title);
    }
    // Use sends the selected title; nothing while none is selected.
    ClearSent();
    // The last case selected a kind node, so no title is selected at this click.
    m_pPage->GetUseButton()->Click();
    EXPECT_TRUE(Requests().empty());
    Select(Find(5));
    m_pPage->GetUseButton()->Click();
    const std::vector<worldtest::Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_REQUEST_USE_TITLE, 5}));
    EXPECT_EQ(sent[0].restBits, 0u);
    // The selection survives a rebuild.
    Notify(791);
    EXPECT_EQ(m_pPage->GetSelectedTitle(), 5);
    // The tree's selected item is compared with the item found after the rebuild, so the selection
    // has to be carried over by title id.
    EXPECT_EQ(m_pPage->GetTree()->GetTreeWindow()->GetSelectedItem(), Find(5));
}

// Both titles carry a %s. The owned 100 gets the spouse's name in the label and in the tree, while
// 99, which is not owned, keeps its pattern as it is.
TEST_F(DlgTitle_ReplaceTest, SpouseTitlesTakeTheSpousesName)
{
    m_TitleData.Add(100, 1, "%s's love");
    m_TitleData.Add(99, 1, "%s's friend");
    m_Titles.m_Owned.insert(100);
    // The name is written straight into the player's record at byte 288, before the notification
    // that builds the captions.
    std::strcpy(reinterpret_cast<char*>(&m_World.m_Player) + 288, "Mara");
    Notify(INLMSG_NOTIFY_TITLE_INFO);
    Select(Find(100));
    EXPECT_EQ(m_pPage->GetNameLabel()->GetCaption(), u"Mara's love");
    EXPECT_EQ(Find(100)->GetCaption(), u"Mara's love" + Text("IDS_TITLE_ITEM_CANUSED"));
    Select(Find(99));
    EXPECT_EQ(m_pPage->GetNameLabel()->GetCaption(), u"%s's friend");
}

TEST_F(DlgTitle_ReplaceTest, ASkillSlotDropsOntoAShortcutSlotOnly)
{
    CHUDSlot* skill = m_pPage->GetSkillSlot(2);
    ASSERT_NE(skill, nullptr);
    EXPECT_EQ(skill->GetSlotKind(), 6);
    skill->SetID(31);
    auto* shortcut = new CHUDSlot(m_pHost, 12, HUD_RECT(0, 400, 32, 32));
    shortcut->SetSlotKind(7);
    auto* other = new CHUDSlot(m_pHost, 13, HUD_RECT(40, 400, 32, 32));
    other->SetSlotKind(2);
    // One target for each outcome: a slot of kind 7 accepts, a slot of another kind and a window
    // that is no slot refuse.
    const struct {
        CHUDWindow* target;
        bool allowed;
    } cases[] = {{shortcut, true}, {other, false}, {m_pHost, false}};
    for (const auto& c : cases) {
        CHUDDragData data(1);
        CHUDDragMessage query(skill, &data);
        query.CanDrop(c.target);
        EXPECT_EQ(query.TestResultFlags(1) != 0, c.allowed);
        // The drop gets a message of its own, so that a result flag left by the query cannot pass
        // for the drop's.
        CHUDDragMessage drop(skill, &data);
        drop.Drop(c.target);
        EXPECT_EQ(drop.TestResultFlags(1) != 0, c.allowed);
    }
    const std::vector<worldtest::Request> sent = Requests();
    // Three queries and three drops give a single request, so asking alone sends nothing. It names
    // the source by kind 6 and id 31 and the target by kind 7 and id 12.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_SPELL_REQUESTEXCHANGESLOTS, 6, 31, 7, 12}));
    // A disabled shortcut slot takes nothing.
    shortcut->Enable(false);
    CHUDDragData data(1);
    CHUDDragMessage query(skill, &data);
    query.CanDrop(shortcut);
    EXPECT_EQ(query.TestResultFlags(1), 0);
}

// An owned title's skills are the skill book's own objects: shown on the
// page they are not greyed, in the book neither, and the player drags one
// onto a shortcut slot. A title not owned greys them and they stay put.
TEST_F(DlgTitle_ReplaceTest, AnOwnedTitlesSkillIsDraggedOntoAShortcutSlot)
{
    for (const char* layout : {"DlgSpell.xml", "DlgSpell_PanelCharacter.xml", "DlgSpell_PanelBusiness.xml",
                               "DlgSpell_PanelCharacter_Player.xml", "DlgSkillGet.xml", "DlgRichMessageBox.xml"})
        m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
    SpellTemplate spell;
    std::memset(static_cast<void*>(&spell), 0, sizeof(spell));
    spell.nSpellId = 900;
    spell.iNodeId = 31;
    spell.iSpellLevel = 1;
    m_TitleData.m_Spells[900] = spell;
    booktest::CBook book;
    book.Learn(900, 31);
    g_pSpellSpec = &book;
    // Clears the global at the end of the test, also when an ASSERT returns early. It is declared
    // after book and so destroyed before it, which leaves no moment with the global pointing at a
    // dead book.
    struct Unset {
        ~Unset() { g_pSpellSpec = nullptr; }
    } unset;
    ASSERT_NE(LoadWorld<DlgSpell>("DlgSpell.xml"), nullptr);
    Notify(INLMSG_SPELL_BOOK);
    // The book's slot is found by the node 31, not by the spell id 900.
    CSkillSlotObject* object = g_pDlgSpell->FindSpellSlot(31);
    ASSERT_NE(object, nullptr);
    for (uint32_t id : {5u, 3u}) {
        // The lookup returns const, but the rows in m_Rows are not const themselves, so they may
        // be changed through it. The second effect, type 11 with value 900, names the spell that
        // skill slot 1 then shows.
        TitleTemplate* title = const_cast<TitleTemplate*>(m_TitleData.GetTitleTemplate(id));
        title->nEffectType2 = 11;
        title->fEffectValue2 = 900.0f;
    }
    auto* shortcut = new CHUDSlot(m_pHost, 12, HUD_RECT(300, 400, 32, 32));
    shortcut->SetSlotKind(7);
    // The index differs from the id 12, so the request below shows that the id is what gets sent.
    shortcut->SetSlotIndex(4);
    shortcut->EnableDrag(true);
    m_pHost->Show(true);
    Notify(INLMSG_NOTIFY_TITLE_INFO);

    // Both titles show the same object, so the second case also proves that the grey state set by
    // the first is taken back.
    const struct {
        const char* what;
        int32_t title;
        bool greyed;
        size_t sent;
    } cases[] = {{"a title not owned", 3, true, 0}, {"an owned title", 5, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Select(Find(c.title));
        CHUDSlot* skill = m_pPage->GetSkillSlot(1);
        ASSERT_EQ(skill->GetObject(), object);
        EXPECT_EQ((object->GetState() & 1) != 0, c.greyed);
        ClearSent();
        const HUD_RECT from = skill->GetScreenRect(), to = shortcut->GetScreenRect();
        // The press on the target has to be queued before the drag begins, because it is taken
        // while the drag is running. Where no drag may start nothing is queued, and the check at
        // the end of the loop finds no step left over in either case.
        if (c.sent)
            m_pBed->QueueInput([&] { m_pBed->LeftDown(to.x + 4, to.y + 4); });
        m_pBed->MouseMove(from.x + 4, from.y + 4);
        m_pBed->LeftDown(from.x + 4, from.y + 4);
        m_pBed->LeftUp(from.x + 4, from.y + 4);
        const std::vector<worldtest::Request> sent = Requests();
        ASSERT_EQ(sent.size(), c.sent);
        if (c.sent) {
            EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_SPELL_REQUESTEXCHANGESLOTS, 6, 31, 7, 12}));
        }
        EXPECT_EQ(m_pBed->GetQueuedSteps(), 0u);
    }
}

TEST_F(DlgTitle_ReplaceTest, TheConditionBreaksIntoParagraphsOverItsArea)
{
    // Add returns the stored row, so the texts written here are the ones the page reads.
    TitleTemplate& title = m_TitleData.Add(7, 0, "Walker");
    std::strcpy(title.szConditionDesc, "Walk far#\n#and wide");
    std::strcpy(title.szEffectDesc, "Speed up");
    m_Titles.m_Owned.insert(7);
    Notify(INLMSG_NOTIFY_TITLE_INFO);
    Select(Find(7));
    // The "#", line break, "#" in the middle splits the condition into two paragraphs; the effect
    // text has no such break and stays one.
    EXPECT_EQ(m_pPage->GetConditionText()->GetParagraphs().size(), 2u);
    EXPECT_EQ(m_pPage->GetEffectText()->GetParagraphs().size(), 1u);
    const CHUDWindow* area = m_pPage->FindChildByName("DlgTitle_Replace_Blank_Way");
    EXPECT_EQ(m_pPage->GetConditionText()->GetRect().x, area->GetRect().x);
    EXPECT_EQ(m_pPage->GetConditionText()->GetRect().width, area->GetRect().width);
    // Another selection starts the texts anew; a kind node clears them.
    Select(Find(5));
    // One paragraph and not three: the two of the earlier selection were dropped first.
    EXPECT_EQ(m_pPage->GetConditionText()->GetParagraphs().size(), 1u);
    Select(m_pPage->GetKindNode(0));
    EXPECT_TRUE(m_pPage->GetConditionText()->GetParagraphs().empty());
    EXPECT_FALSE(m_pPage->GetSkillSlot(0)->IsEnable());
}

} // namespace
