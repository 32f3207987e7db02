/*
 * Fills and runs a page of titles: a tree of them under kind nodes, and the texts, skill slots and
 * use button for the selected one. Game events drive it: one loads the titles and their ownership
 * into m_Titles, another changes a single entry, and both then rebuild the tree from that map.
 * Selecting an item goes through OnSelect to ShowTitle, which sets m_nSelected; the use button
 * sends that id to the server, and a rebuild looks it up again to restore the details. The slots
 * hold the skill book's own objects, so state changed on them here shows there too.
 */
#include "DlgTitle_Replace.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <DataRecords.h>

#include "CharData.h"
#include "Datalayer.h"
#include "DataTemplate.h"
#include "DlgShortcutBar.h"
#include "DlgSpell.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDScrollBar.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDTree.h"
#include "HUDTreeItem.h"
#include "HUDTreeWindow.h"
#include "InlMsg.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "RichTextBuilder.h"
#include "RouteFinder.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SkillSlotFunctions.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "TitelSpec.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kTitleEventClick = 107;
constexpr int32_t kTitleEventCheck = 109;
constexpr int32_t kTitleEventSelect = 117;
constexpr int32_t kTitleEventScroll = 122;
constexpr int32_t kTitleEventLink = 1006;
constexpr uint32_t kTitleEventTree = 791;
// The constructor registers and the destructor unregisters from this one list, so the two cannot
// drift apart. An event added here also needs a case in OnNotify, which returns 0 for ids it does
// not handle.
constexpr uint32_t kTitleEvents[] = {INLMSG_NOTIFY_TITLE_INFO, INLMSG_NOTIFY_TITLE_UPDATE, kTitleEventTree,
                                     INLMSG_S2C_COOL_SPELL};
constexpr int32_t kTitleSkillDragKind = 6;
constexpr int32_t kTitleShortcutDragKind = 7;
constexpr int32_t kTitleEventDragOver = 1;
constexpr int32_t kTitleEventDrop = 2;
constexpr int32_t kTitleEventSlotRight = 1017;
constexpr uint32_t kTitleDragAccepted = 1;
constexpr int32_t kTitleSkillObject = 3;
constexpr int32_t kTitleSkillNotLearned = 16;
constexpr uint32_t kTitleMessageNoSkill = 763;
constexpr int32_t kTitleSkillEffect = 11;
constexpr int32_t kTitleObjectStateLocked = 1;
constexpr int32_t kTitleTextColour = 1102;
constexpr int32_t kTitleTextFont = 1002;
constexpr int32_t kTitleScrollWidth = 16;
// Titles whose name is a format of the spouse's name.
constexpr int32_t kTitleSpouseA = 100;
constexpr int32_t kTitleSpouseB = 101;
// CHAR_DATA: the worn title, the spouse's name, the two further worn titles.
// The worn title and the two further titles of the character data.
constexpr int32_t CHAR_DATA::*kTitleCharWorn = &CHAR_DATA::nTitleId;
constexpr uint32_t CHAR_DATA::*kTitleCharWornB = &CHAR_DATA::nVipTitleA;
constexpr uint32_t CHAR_DATA::*kTitleCharWornC = &CHAR_DATA::nVipTitleB;

// Indexed by the title template's nNode, so the order has to match the data: a title with nNode 3
// hangs under the node captioned by IDS_TITLE_TYPE_MISSION.
const char* const kTitleKindKeys[DlgTitle_Replace::kKinds] = {
    "IDS_TITLE_TYPE_CAMP",    "IDS_TITLE_TYPE_RANK",        "IDS_TITLE_TYPE_REPUTATION", "IDS_TITLE_TYPE_MISSION",
    "IDS_TITLE_TYPE_FRUITION", "IDS_TITLE_TYPE_PELLIXLEVEL", "IDS_TITLE_TYPE_PELLIXVIP",  "IDS_TITLE_TYPE_GAMEVIP"};

// Null while there is no object manager, so callers test the result or read fields through
// TitleCharInt.
const CHAR_DATA* TitlePlayer()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

// The worn title is a signed field and the two further ones are unsigned; the template reads
// either as int32_t. Without a player the result is 0, the same as an empty field, so a caller
// comparing with title id 0 has to rule out the missing player itself.
template <typename T>
int32_t TitleCharInt(const CHAR_DATA* player, T CHAR_DATA::*field)
{
    return player ? int32_t(player->*field) : 0;
}

// Taking the array by reference keeps its size N, which bounds the read when the text fills the
// whole field and leaves no room for a terminator.
template <size_t N>
std::u16string TitleText(const char (&text)[N])
{
    std::u16string wide;
    KyvUtf8ToWide(text, strnlen(text, N), wide);
    return wide;
}

// The title's name; the spouse titles take the spouse's name.
std::u16string TitleName(int32_t titleId, const TitleTemplate& title)
{
    const std::u16string name = TitleText(title.szName);
    if (titleId != kTitleSpouseA && titleId != kTitleSpouseB)
        return name;
    // Stays empty without character data, so the title's format is still filled in, with nothing
    // in the name's place.
    std::u16string spouse;
    if (const CHAR_DATA* player = TitlePlayer()) {
        KyvUtf8ToWide(player->szSpouseName, strnlen(player->szSpouseName, sizeof(player->szSpouseName)), spouse);
    }
    std::u16string out;
    FormatW(out, name.c_str(), spouse);
    return out;
}

// The text as paragraphs, one per line ("#\n#" also breaks a line).
std::string TitleDocument(const char* utf8, size_t size)
{
    std::string text(utf8, strnlen(utf8, size));
    // The search resumes one past the newline just written, so each marker is handled once:
    // "a#\n#b" becomes "a\nb", which the loop below turns into two paragraphs.
    for (size_t at = text.find("#\n#"); at != std::string::npos; at = text.find("#\n#", at + 1))
        text.replace(at, 3, "\n");
    std::string document = "<?xml version=\"1.0\" encoding=\"utf-8\" ?><Content>";
    size_t start = 0;
    // The test is <= so that the piece after the last newline counts as well: "a\n" has size 2 and
    // gives "a" and then an empty paragraph at start 2. An empty text gives one empty paragraph,
    // and start then becomes 1 and ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        std::string opener;
        // Each paragraph opens its own String with the colour and font, and the same two are
        // passed to ExpandKeywordLinks. Without HUD resources the colour falls back to opaque
        // white.
        FormatA(opener, "<Paragraph><String color = \"0x%08x\" fontstyle= \"%d\">",
                GetHUDRes() ? GetHUDRes()->GetColor(kTitleTextColour) : 0xFFFFFFFFu, kTitleTextFont);
        document += opener + ExpandKeywordLinks(line.c_str(),
                                                GetHUDRes() ? GetHUDRes()->GetColor(kTitleTextColour) : 0xFFFFFFFFu,
                                                kTitleTextFont) +
                    "</String></Paragraph>";
        start = end + 1;
    }
    return document + "</Content>";
}

// A shortcut bar slot that takes drops: another slot of drag kind 7,
// enabled and allowing drags.
bool TitleShortcutTarget(CHUDDragMessage* drag)
{
    // The window type is tested before the cast, because a drag can end over a window of a
    // different class. The source slot itself does not count as a target.
    CHUDWindow* target = drag->GetTarget();
    if (!target || target == drag->GetSource() || target->GetType() != kHUDTypeSlot)
        return false;
    auto* slot = static_cast<CHUDSlot*>(target);
    return slot->GetSlotKind() == kTitleShortcutDragKind && slot->IsEnable() && slot->CanDrag();
}

} // namespace

DlgTitle_Replace::DlgTitle_Replace(CHUDContainer* parent) : CHUDPanel(parent)
{
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kTitleEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgTitle_Replace::OnNotify));
}

DlgTitle_Replace::~DlgTitle_Replace()
{
    // FindInstance may give null, in which case there is no event hub left to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kTitleEvents)
            events->Unregister(eventId, this);
    m_Titles.clear();
}

// Null for an index outside 0 to 5, for a control the layout lacks and for one that is not a slot,
// so callers test the result instead of the index.
CHUDSlot* DlgTitle_Replace::GetSkillSlot(int32_t index) const
{
    return index >= 0 && index < kSkillSlots ? dynamic_cast<CHUDSlot*>(m_pSlots[index]) : nullptr;
}

CHUDTreeItem* DlgTitle_Replace::GetKindNode(int32_t kind) const
{
    return kind >= 0 && kind < kKinds ? m_pKinds[kind] : nullptr;
}

// Looks up the layout's controls, wires their handlers and creates the two rich labels and the
// scroll bar, which the layout does not supply. Missing controls are tolerated: their members stay
// null and the other methods test them before use.
int DlgTitle_Replace::OnInitPanel()
{
    m_pChkOwned = dynamic_cast<CHUDCheckBox*>(GetChildByName("DlgTitle_Replace_cbtn"));
    m_pTree = dynamic_cast<CHUDTree*>(GetChildByName("DlgTitle_Replace_Tree"));
    m_pBtnUse = dynamic_cast<CHUDButton*>(GetChildByName("DlgTitle_Replace_btn_Use"));
    for (int32_t i = 0; i < kSkillSlots; ++i) {
        std::string name;
        FormatA(name, "DlgTitle_Replace_Slot%d", i);
        m_pSlots[i] = GetChildByName(name.c_str());
        CHUDSlot* slot = GetSkillSlot(i);
        if (!slot)
            continue;
        slot->SetSlotKind(kTitleSkillDragKind);
        // While the drag hovers, accepting depends on the target being a usable shortcut slot; the
        // accept flag is left untouched for anything else.
        slot->AddEventHandler(this, kTitleEventDragOver, [](CHUDMessage* message) {
            auto* drag = static_cast<CHUDDragMessage*>(message);
            if (TitleShortcutTarget(drag))
                drag->SetResultFlags(kTitleDragAccepted, 1);
        });
        slot->AddEventHandler(this, kTitleEventDrop, [slot](CHUDMessage* message) {
            auto* drag = static_cast<CHUDDragMessage*>(message);
            CHUDWindow* target = drag->GetTarget();
            auto* shortcut = target && target->GetType() == kHUDTypeSlot ? static_cast<CHUDSlot*>(target) : nullptr;
            if (!shortcut || shortcut->GetSlotKind() != kTitleShortcutDragKind)
                return;
            // The drop changes nothing locally: the server is asked to exchange the two slots,
            // each named by its drag kind and id. The source id is the spell's node id, which
            // ShowTitle stored with SetID.
            CShellRequest(INLMSG_SPELL_REQUESTEXCHANGESLOTS)
                .U32(uint32_t(kTitleSkillDragKind))
                .U32(uint32_t(slot->GetID()))
                .U32(uint32_t(kTitleShortcutDragKind))
                .U32(uint32_t(shortcut->GetID()))
                .ToServer(0);
            drag->SetResultFlags(kTitleDragAccepted, 1);
        });
        slot->AddEventHandler(this, kTitleEventSlotRight, [slot](CHUDMessage*) {
            CSlotObject* object = slot->GetObject();
            if (!object)
                return;
            // A skill object in the not-learned state brings up a message and goes no further.
            // Other objects are used through the shortcut bar, as if triggered from there.
            if (object->GetKind() == kTitleSkillObject && object->GetState() == kTitleSkillNotLearned) {
                CSystemMessage::GetInstance()->ShowById(kTitleMessageNoSkill);
                return;
            }
            if (g_pDlgShortcutBar)
                g_pDlgShortcutBar->UseSlotObject(object);
        });
    }
    m_pBlankWay = GetChildByName("DlgTitle_Replace_Blank_Way");
    m_pBlankEffect = GetChildByName("DlgTitle_Replace_Blank_Effect");
    m_pLblNewTitle = dynamic_cast<CHUDLabel*>(GetChildByName("DlgTitle_Replace_lbl_NewTitle"));
    m_pLblCurrent = dynamic_cast<CHUDLabel*>(GetChildByName("DlgTitle_Replace_lbl_Current"));
    if (m_pChkOwned)
        m_pChkOwned->AddEventHandler(this, kTitleEventCheck, [this](CHUDMessage*) { RebuildTree(); });
    if (m_pTree)
        m_pTree->AddEventHandler(this, kTitleEventSelect, [this](CHUDMessage* message) {
            OnSelect(static_cast<CHUDNotifyMessage*>(message)->GetObject<CHUDItem>(0));
        });
    if (m_pBtnUse) {
        m_pBtnUse->AddEventHandler(this, kTitleEventClick, [this](CHUDMessage*) { UseTitle(); });
        // Disabled until ShowTitle finds a title that can be put on.
        m_pBtnUse->Enable(false);
    }
    // The blank windows only mark where the rich labels go. If one is absent, its label is created
    // with a default rectangle.
    const HUD_RECT way = m_pBlankWay ? m_pBlankWay->GetRect() : HUD_RECT();
    const HUD_RECT effect = m_pBlankEffect ? m_pBlankEffect->GetRect() : HUD_RECT();
    m_pRichCondition = new CHUDRichLabel(this, -1, way);
    m_pRichEffect = new CHUDRichLabel(this, -1, effect);
    // A link in the condition names the NPC to walk to.
    m_pRichCondition->AddEventHandler(this, kTitleEventLink, [](CHUDMessage* message) {
        const auto* link = static_cast<CHUDStringMessage*>(message);
        // The link text is read as a decimal number, so "1203" tracks NPC 1203. An empty text is
        // ignored.
        if (!link->m_Text.empty())
            TrackFunctionNpc(uint32_t(std::strtoul(link->m_Text.c_str(), nullptr, 10)));
    });
    m_pScroll = new CHUDScrollBar(this, -1, HUD_RECT(way.x + way.width, way.y, kTitleScrollWidth, way.height), true);
    m_pScroll->Show(false);
    m_pScroll->AddEventHandler(this, kTitleEventScroll, [this](CHUDMessage* message) {
        // Scrolling moves the content the opposite way: at scroll value 40 the vertical offset
        // becomes -40, while the horizontal offset is kept.
        const HUD_POSITION offset = m_pRichCondition->GetClientOffset();
        m_pRichCondition->SetClientOffset(
            HUD_POSITION(offset.x, -static_cast<CHUDNotifyMessage*>(message)->GetInt(0)));
    });
    return 1;
}

// Reads the title table afresh and asks g_pTitelSpec which titles are in use; without it they all
// count as not owned. The new entries have no tree items yet, so RebuildTree has to follow.
void DlgTitle_Replace::LoadTitles()
{
    m_Titles.clear();
    if (!g_pDataTemplate)
        return;
    for (const TitleTemplate* title : g_pDataTemplate->GetTitleTemplateList()) {
        if (!title)
            continue;
        Entry& entry = m_Titles[int32_t(title->nTitleId)];
        entry.byOwned = g_pTitelSpec && g_pTitelSpec->IsTitleInUse(title->nTitleId) ? 1 : 0;
        entry.pItem = nullptr;
    }
}

// Rebuilds in a fixed order: drop the old items and the pointers to them, create the kind nodes,
// add the titles, restore the selection, then remove empty kinds. Neither m_pKinds nor the entries
// may keep a pointer past DeleteAllItems, since those items are gone.
void DlgTitle_Replace::RebuildTree()
{
    if (!m_pTree)
        return;
    m_pTree->DeleteAllItems();
    for (CHUDTreeItem*& kind : m_pKinds)
        kind = nullptr;
    for (auto& [id, entry] : m_Titles)
        entry.pItem = nullptr;
    if (m_Titles.empty())
        return;
    for (int32_t kind = 0; kind < kKinds; ++kind) {
        m_pKinds[kind] = m_pTree->InsertItem(GetHUDString(kTitleKindKeys[kind]), kind);
        // Marks the node as not being a title, so that OnSelect clears the details when a kind
        // itself is picked.
        if (m_pKinds[kind])
            m_pKinds[kind]->SetData(uint32_t(kNoTitle));
    }
    for (auto& [id, entry] : m_Titles)
        AddTitleItem(id, entry);
    // Looks for the title whose details were showing before the rebuild. With m_nSelected at
    // kNoTitle nothing matches, because the children carry real title ids.
    CHUDTreeItem* selected = nullptr;
    for (int32_t kind = 0; kind < kKinds && !selected; ++kind)
        for (int32_t i = m_pKinds[kind] ? m_pKinds[kind]->GetChildCount() - 1 : -1; i >= 0 && !selected; --i)
            if (CHUDTreeItem* item = m_pKinds[kind]->GetChild(i); int32_t(item->GetData()) == m_nSelected)
                selected = item;
    if (selected) {
        m_pTree->SelectItem(selected);
        // The details are filled again even though the id is the same, since the title's ownership
        // may be what changed and the use button and slots depend on it.
        ShowTitle(m_nSelected);
    } else {
        m_pTree->SelectItem(nullptr);
        ClearDetails();
        if (m_pBtnUse)
            m_pBtnUse->Enable(false);
    }
    // Comes last because AddTitleItem needs the kind nodes in place to hang titles under. The
    // pointer of a deleted node is set to null so that GetKindNode cannot return it.
    if (m_pChkOwned && m_pChkOwned->GetCheck())
        for (CHUDTreeItem*& kind : m_pKinds)
            if (kind && kind->GetChildCount() == 0) {
                m_pTree->DeleteItem(kind);
                kind = nullptr;
            }
}

// Adds one title to the tree if the filters let it through. byOwned decides the form: 1 gives an
// owned item, 0 a grey one that is left out when the owned-only box is checked, and other values
// give no item.
void DlgTitle_Replace::AddTitleItem(int32_t titleId, Entry& entry)
{
    const TitleTemplate* title = g_pDataTemplate ? g_pDataTemplate->GetTitleTemplate(uint32_t(titleId)) : nullptr;
    // The range test protects the m_pKinds index. A title with a non-zero nShowType stays hidden
    // until it is owned.
    if (!title || title->nNode >= uint32_t(kKinds) || (title->nShowType != 0 && entry.byOwned != 1))
        return;
    CHUDTreeItem* kind = m_pKinds[title->nNode];
    if (!kind)
        return;
    // Children stay in ascending title id order.
    int32_t position = 0;
    // With children 3 and 8, title 5 stops at position 1, between them.
    while (position < kind->GetChildCount() && int32_t(kind->GetChild(position)->GetData()) <= titleId)
        ++position;
    const std::u16string name = TitleName(titleId, *title);
    const bool ownedOnly = m_pChkOwned && m_pChkOwned->GetCheck();
    CHUDTreeItem* item = nullptr;
    if (entry.byOwned == 1) {
        std::u16string text = name;
        if (!ownedOnly)
            text += GetHUDString("IDS_TITLE_ITEM_CANUSED");
        if (!m_pTree->IsExpanded(kind))
            m_pTree->ExpandItem(kind);
        item = m_pTree->InsertChildItem(kind, text, position);
        if (item)
            m_pTree->SetItemColor(item, kColourOwned);
    } else if (entry.byOwned == 0 && !ownedOnly) {
        item = m_pTree->InsertChildItem(kind, name + GetHUDString("IDS_TITLE_ITEM_UNUSED"), position);
        if (item)
            m_pTree->SetItemColor(item, kColourNotOwned);
    }
    const CHAR_DATA* player = TitlePlayer();
    if (item) {
        item->SetData(uint32_t(titleId));
        entry.pItem = item;
        // The player is tested first because TitleCharInt gives 0 without one, and title id 0
        // would then look worn.
        if (player && TitleCharInt(player, kTitleCharWorn) == titleId) {
            if (m_pLblCurrent)
                m_pLblCurrent->SetCaption(GetHUDString("IDS_TITLE_REPLACE_CURRENT") + name);
            m_pTree->SelectItem(item);
            m_pTree->SetItemColor(item, kColourWorn);
        }
    }
    // The further worn titles get the worn colour too. Zero means an empty field here, so it must
    // not mark title 0.
    for (uint32_t CHAR_DATA::*field : {kTitleCharWornB, kTitleCharWornC}) {
        const int32_t worn = TitleCharInt(player, field);
        if (item && worn != 0 && worn == titleId) {
            m_pTree->SelectItem(item);
            m_pTree->SetItemColor(item, kColourWorn);
        }
    }
}

// Resets the details to no title and locks the skill slots. It also resets m_nSelected, so a
// caller that wants a title selected has to set the id afterwards, as ShowTitle does.
void DlgTitle_Replace::ClearDetails()
{
    m_nSelected = kNoTitle;
    if (m_pRichCondition)
        m_pRichCondition->Clear();
    if (m_pRichEffect)
        m_pRichEffect->Clear();
    if (m_pLblNewTitle)
        m_pLblNewTitle->SetCaption(std::u16string());
    for (int32_t i = 0; i < kSkillSlots; ++i)
        if (CHUDSlot* slot = GetSkillSlot(i)) {
            slot->SetObject(nullptr);
            slot->SetDragEnable(false);
            slot->Enable(false);
            slot->AddObjectState(kTitleObjectStateLocked);
        }
}

// Shows a title's texts and skills and decides whether it can be used. An unknown id returns
// before anything is cleared, so the previous details stay.
void DlgTitle_Replace::ShowTitle(int32_t titleId)
{
    const TitleTemplate* title = g_pDataTemplate ? g_pDataTemplate->GetTitleTemplate(uint32_t(titleId)) : nullptr;
    if (!title)
        return;
    ClearDetails();
    m_nSelected = titleId;
    if (m_pRichCondition && m_pBlankWay) {
        const HUD_RECT& area = m_pBlankWay->GetRect();
        m_pRichCondition->SetPos(HUD_POSITION(area.x, area.y));
        m_pRichCondition->SetSize(HUD_SIZE(area.width, area.height));
        m_pRichCondition->AppendContent(TitleDocument(title->szConditionDesc, sizeof(title->szConditionDesc)));
    }
    if (m_pRichEffect && m_pBlankEffect) {
        const HUD_RECT& area = m_pBlankEffect->GetRect();
        m_pRichEffect->SetPos(HUD_POSITION(area.x, area.y));
        m_pRichEffect->SetSize(HUD_SIZE(area.width, area.height));
        m_pRichEffect->AppendContent(TitleDocument(title->szEffectDesc, sizeof(title->szEffectDesc)));
    }
    if (m_pLblNewTitle)
        m_pLblNewTitle->SetCaption(TitleName(titleId, *title));

    const uint32_t types[5] = {title->nEffectType1, title->nEffectType2, title->nEffectType3, title->nEffectType4,
                               title->nEffectType5};
    const float values[5] = {title->fEffectValue1, title->fEffectValue2, title->fEffectValue3, title->fEffectValue4,
                             title->fEffectValue5};
    bool grants = false;
    for (uint32_t type : types)
        grants = grants || type == uint32_t(kTitleSkillEffect);
    if (grants && g_pDlgSpell)
        for (int32_t k = 0; k < 5; ++k) {
            // The effect value is a float holding a spell id. Value k belongs to slot k, so with
            // five values the sixth slot stays cleared.
            const SpellTemplate* spell = g_pDataTemplate->GetSpellTemplate(uint32_t(int32_t(values[k])));
            CHUDSlot* slot = GetSkillSlot(k);
            if (!spell || !slot)
                continue;
            CSkillSlotObject* object = g_pDlgSpell->FindSpellSlot(int32_t(spell->iNodeId));
            slot->SetObject(object);
            slot->SetID(int32_t(spell->iNodeId));
            slot->SetDragEnable(false);
            slot->Enable(true);
            // Starts out locked and not draggable; the loop at the end lifts both for an owned
            // title.
            slot->AddObjectState(kTitleObjectStateLocked);
        }

    auto it = m_Titles.find(titleId);
    if (!m_pBtnUse || it == m_Titles.end())
        return;
    if (it->second.byOwned != 1) {
        m_pBtnUse->Enable(false);
        return;
    }
    const CHAR_DATA* player = TitlePlayer();
    const int32_t worn = TitleCharInt(player, kTitleCharWorn);
    const bool wearing = worn >= 0 && worn != 0;
    const bool alreadyWorn = titleId == worn || titleId == TitleCharInt(player, kTitleCharWornB) ||
                             titleId == TitleCharInt(player, kTitleCharWornC);
    // Title 0 stands for wearing none, so it can be used while something is worn. With title 12
    // worn, 0 enables the button and 12 does not; with nothing worn, 0 counts as already worn and
    // the button stays off. The first test is needed because an empty further field also equals 0.
    m_pBtnUse->Enable((titleId == 0 && wearing) || !alreadyWorn);
    for (int32_t i = 0; i < kSkillSlots; ++i)
        if (CHUDSlot* slot = GetSkillSlot(i); slot && slot->GetObject()) {
            slot->Enable(true);
            slot->SetDragEnable(true);
            // The skill book shares these objects: an owned title's skills
            // are neither greyed here nor there, and can be dragged.
            if (slot->GetObject()->GetMarkSprite())
                slot->GetObject()->RemoveState(kTitleObjectStateLocked);
        }
}

void DlgTitle_Replace::UseTitle()
{
    // Keeps kNoTitle from being sent. Id 0 passes, as the request to wear no title.
    if (m_nSelected < 0 || m_nSelected >= kNoTitle)
        return;
    CShellRequest(INLMSG_REQUEST_USE_TITLE).U32(uint32_t(m_nSelected)).ToServer(0);
}

void DlgTitle_Replace::OnSelect(CHUDItem* item)
{
    if (!item)
        return;
    const int32_t value = int32_t(item->GetData());
    // Kind nodes carry kNoTitle, so picking one empties the details and disables the button.
    if (value < 0 || value >= kNoTitle) {
        ClearDetails();
        if (m_pBtnUse)
            m_pBtnUse->Enable(false);
        return;
    }
    ShowTitle(value);
}

uint32_t DlgTitle_Replace::OnNotify(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_NOTIFY_TITLE_INFO:
        LoadTitles();
        RebuildTree();
        return 1;
    case INLMSG_NOTIFY_TITLE_UPDATE: {
        // The message holds two 32-bit values, the title id and its ownership; a shorter one is
        // dropped before anything is read.
        if (!reader || reader->Size() - reader->Tell() < 64)
            return 1;
        const int32_t titleId = int32_t(reader->ReadBits(32));
        const uint32_t owned = reader->ReadBits(32);
        auto it = m_Titles.find(titleId);
        // An id that is not in m_Titles is ignored, which includes updates that arrive before the
        // list has been loaded.
        if (it != m_Titles.end()) {
            it->second.byOwned = uint8_t(owned & 0xFF);
            RebuildTree();
        }
        return 1;
    }
    case kTitleEventTree:
        RebuildTree();
        return 1;
    case INLMSG_S2C_COOL_SPELL: {
        // The skill slots here hold the skill book's own slot objects, so
        // refreshing the book's object shows the cooldown here too.
        if (!reader || reader->Size() - reader->Tell() < 32 || !g_pDlgSpell || !g_pDataTemplate)
            return 1;
        const uint32_t spellId = reader->ReadBits(32);
        if (const SpellTemplate* spell = g_pDataTemplate->GetSpellTemplate(spellId))
            UpdateSpellSlotCooldown(g_pDlgSpell->FindSpellSlot(spell->iNodeId), spellId);
        return 1;
    }
    default:
        return 0;
    }
}
