/*
 * Runs the spell book window. A map holds one reference-counted slot object per spell node, and
 * Rebuild refills it from the learned book and then from the character's race templates whenever a
 * book message arrives. ShowSchool picks one of three pages for the chosen school and has it fill
 * its cells with objects borrowed from that map, so the map must be filled before a page is. From
 * the cells, spells are cast by right click or dragged to the bars. A repeating timer marks spells
 * whose target is too far away, and the same objects carry cooldown, tooltip and range state for
 * the pages.
 */
#include "DlgSpell.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <DataRecords.h>

#include "CharData.h"
#include "CharSelRecords.h"
#include "ClientInterfaces.h"
#include "ClientObjectRegistry.h"
#include "ClientUtilities.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "DlgProperty.h"
#include "DlgShortcutBar.h"
#include "DlgSystemPrompt.h"
#include "DlgTrumpShortcutBar.h"
#include "GameActions.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDInput.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDProgressBar.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "KyvNumbers.h"
#include "KyvTime.h"
#include "MiscSpec.h"
#include "PanelShortcutFunc.h"
#include "PanelSpellStudy.h"
#include "PlayerController.h"
#include "PlayerStatus.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SkillSlotFunctions.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SpellSpec.h"
#include "SystemMessage.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

constexpr const char* kSpellSource = "GuiInterfaces\\DlgSpell";
constexpr int32_t kSpellEventClick = 107;
constexpr int32_t kSpellEventCheck = 109;
constexpr int32_t kSpellEventLeftDown = 7;
constexpr int32_t kSpellEventDropQuery = 1;
constexpr int32_t kSpellEventDrop = 2;
constexpr int32_t kSpellDragPayload = 101;
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kCastAction = 103;
constexpr uint32_t kMsgUnlearned = 762;
constexpr int32_t kShortcutFuncSpell = 1;
constexpr int32_t kEffectPassiveMark = 14;
constexpr int32_t kStateNotLearned = 0x10;
// Passive spells: the object cannot be picked up.
constexpr int32_t kStatePassive = 0x08;
constexpr int32_t kStateOutOfRange = 0x40;
constexpr int32_t kStateGrey = 0x01;
// Both ends are included: CheckRange treats NPC kinds 3, 4 and 5 as attackable.
constexpr uint32_t kAttackableNpcFirst = 3;
constexpr uint32_t kAttackableNpcLast = 5;
constexpr int32_t kNameCut = 12;
// The ids here are bases: cell n uses base + n for each control. The runs lie close together, so a
// page of more than 12 cells would make name ids reach the level ids (30017 + 12 = 30029).
constexpr int32_t kCellSlotId = 30001;
constexpr int32_t kCellNameId = 30017;
constexpr int32_t kCellLevelId = 30029;
constexpr int32_t kForgetButtonId = 30054;
constexpr int32_t kProficiencyBarId = 30065;
constexpr uint32_t kForgetBoxFlags = 6;

// Runs parallel to kSchoolTypes: OnInitDialog pairs both by index, so index 9 is school 0, 10 is
// school 100 and 11 is school 200. Reordering one table means reordering the other and the kTab
// constants below.
const char* const kSchoolTabNames[DlgSpell::kSchoolCount] = {
    "DlgSpell_RadCharacter", "DlgSpell_RadTitle",    "DlgSpell_RadClan",   "DlgSpell_RadGuild",
    "DlgSpell_RadCamp",      "DlgSpell_RadTrump",    "DlgSpell_RadBusiness", "DlgSpell_RadMake",
    "DlgSpell_RadLife",      "DlgSpell_RadCommon",   "DlgSpell_RadType1",  "DlgSpell_RadType2"};
constexpr int32_t kTabCommon = 9;
constexpr int32_t kTabType1 = 10;
constexpr int32_t kTabType2 = 11;

// The constructor registers and the destructor unregisters from this one table. A new event needs
// an entry here as well as a case in OnEvent.
const uint32_t kSpellEvents[] = {INLMSG_S2C_PLAYER_LOGIN,  INLMSG_S2C_PLAYER_LOGOUT, INLMSG_NOTIFY_TRANSFER_SER,
                                 INLMSG_SPELLAUTOPATH_CANCEL, INLMSG_SPELL_BOOK,      INLMSG_SPELL_BOOKCHANGE,
                                 INLMSG_S2C_COOL_SPELL};

// Unread bits of a message, 0 for a null reader. The comparison comes first so that the
// subtraction cannot wrap when the reader stands at or past the end.
uint32_t SpellBitsLeft(IMessageReader* reader)
{
    return reader && reader->Size() > reader->Tell() ? reader->Size() - reader->Tell() : 0;
}

// Null while there is no template data or when the id is unknown; callers have to test the result.
const SpellTemplate* SpellData(uint32_t spellId)
{
    return g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(spellId) : nullptr;
}

const CHAR_DATA* PlayerRecord()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

// Tests the cursor position directly, so it also gives the answer when no mouse message has come,
// as after a refill under a resting pointer. A hidden window does not count.
bool PointerOver(CHUDWindow* window)
{
    return window && window->IsVisible() && window->GetScreenRect().Contains(GetHUDCursorPos());
}

// The vector is meaningful only when this returns true; a null object simply fails.
bool GetObjectPosition(HOBJECT object, LTVector& out)
{
    return object && g_pLTClient && g_pLTClient->GetObjectPos(object, &out) == LT_OK;
}

// The school's panel and the page each tab type fills.
bool IsStudySchool(int32_t type)
{
    return type == 0 || type == 100 || type == 200;
}
bool IsBusinessSchool(int32_t type)
{
    return type == 6000 || type == 7000 || type == 8000;
}

} // namespace

// ---------------------------------------------------------------------------
// SpellPagePanel

SpellPagePanel::SpellPagePanel(CHUDDialog* parent, int32_t pageSize, bool toAssistant)
    : CHUDPanel(parent), m_nPageSize(pageSize), m_bToAssistant(toAssistant), m_Slots(size_t(pageSize), nullptr),
      m_Names(size_t(pageSize), nullptr), m_Levels(size_t(pageSize), nullptr)
{
}

CHUDSlot* SpellPagePanel::GetSlot(int32_t cell) const
{
    return cell >= 0 && cell < m_nPageSize ? m_Slots[size_t(cell)] : nullptr;
}

CHUDLabel* SpellPagePanel::GetNameLabel(int32_t cell) const
{
    return cell >= 0 && cell < m_nPageSize ? m_Names[size_t(cell)] : nullptr;
}

CHUDLabel* SpellPagePanel::GetLevelLabel(int32_t cell) const
{
    return cell >= 0 && cell < m_nPageSize ? m_Levels[size_t(cell)] : nullptr;
}

// Cuts after the conversion to wide text, so the limit counts wide units and a multibyte character
// is not split. A name of 15 units becomes its first 12 plus two dots; one of 12 stays whole. A
// null name gives an empty caption.
std::u16string SpellPagePanel::ShortName(const char* name)
{
    std::u16string wide;
    if (name)
        KyvAnsiToWide(name, ::strnlen(name, 64), wide);
    if (wide.size() > size_t(kNameCut)) {
        wide.resize(size_t(kNameCut));
        wide += u"..";
    }
    return wide;
}

// Attaches the handlers only once all three controls are found. They refill through Fill with the
// stored m_nType, so Fill has to record type and page for the buttons to move on from.
bool SpellPagePanel::BindPaging(const char* prev, const char* next, const char* page)
{
    m_pBtnPrev = dynamic_cast<CHUDButton*>(GetChildByName(prev));
    m_pBtnNext = dynamic_cast<CHUDButton*>(GetChildByName(next));
    m_pLblPage = dynamic_cast<CHUDLabel*>(GetChildByName(page));
    if (!m_pBtnPrev || !m_pBtnNext || !m_pLblPage)
        return false;
    m_pBtnPrev->AddEventHandler(this, kSpellEventClick, [this](CHUDMessage*) {
        if (m_nPage > 0)
            Fill(m_nType, m_nPage - 1);
    });
    m_pBtnNext->AddEventHandler(this, kSpellEventClick, [this](CHUDMessage*) {
        if (m_nPage < m_nLastPage)
            Fill(m_nType, m_nPage + 1);
    });
    return true;
}

// Expects every slot to be bound already, since none is tested. Each handler keeps its own slot
// pointer, while the drag handlers take source and target from the message.
void SpellPagePanel::WireSlots()
{
    for (CHUDSlot* slot : m_Slots) {
        slot->SetSlotKind(kSpellSlotKindBook);
        slot->AddEventHandler(this, kSlotEventRightClick, [this, slot](CHUDMessage*) { OnSlotRightClick(slot); });
        slot->AddEventHandler(this, kSpellEventLeftDown, [this, slot](CHUDMessage*) { OnSlotLeftDown(slot); });
        slot->AddEventHandler(this, kSpellEventDropQuery, [this](CHUDMessage* message) { OnDropQuery(message); });
        slot->AddEventHandler(this, kSpellEventDrop, [this](CHUDMessage* message) { OnDrop(message); });
    }
}

// Has to run before PlaceSchool, whose second pass takes a cell without an object as free.
// Clearing IsLearn also makes a right click on an empty cell do nothing.
void SpellPagePanel::ClearCells()
{
    for (int32_t cell = 0; cell < m_nPageSize; ++cell) {
        m_Slots[size_t(cell)]->SetObject(nullptr);
        m_Slots[size_t(cell)]->GetProperties().SetBool("IsLearn", 0);
        m_Names[size_t(cell)]->SetCaption(std::u16string());
        m_Levels[size_t(cell)]->SetCaption(std::u16string());
    }
}

void SpellPagePanel::PutSpell(int32_t cell, CSkillSlotObject* object, const SpellTemplate& spell, bool learned,
                              bool cutName)
{
    CHUDSlot* slot = m_Slots[size_t(cell)];
    // This only raises the tooltip flag for a spell placed under the pointer; lowering it is left
    // to SetAllInBook when the mouse leaves.
    if (learned && IsPointerOver())
        DlgSpell::SetInBook(object, true);
    slot->SetObject(object);
    // The slot index is the spell's node, not its cell number on the page.
    slot->SetSlotIndex(spell.iNodeId);
    slot->GetProperties().SetBool("IsLearn", learned ? 1 : 0);
    if (cutName) {
        m_Names[size_t(cell)]->SetCaption(ShortName(spell.szName));
    } else {
        std::u16string name;
        KyvAnsiToWide(spell.szName, ::strnlen(spell.szName, sizeof(spell.szName)), name);
        m_Names[size_t(cell)]->SetCaption(name);
    }
    // A learned spell of level 0 gets no text here, so its label stays as ClearCells left it,
    // empty.
    if (!learned)
        m_Levels[size_t(cell)]->SetCaption(GetHUDString("IDS_HINT_SPELL_UNSTUDIED"));
    else if (spell.iSpellLevel != 0)
        m_Levels[size_t(cell)]->SetCaption(NumberToWords(spell.iSpellLevel) + GetHUDString("IDS_HINT_SPELL_LEVEL"));
}

// Fills the page in two passes, learned spells first and the remaining objects second, and returns
// the largest cell offset in the whole school rather than on this page, which FinishPaging needs.
// With a page size of 10, node 1015 of school 1000 is cell 15, so it lands at position 5 of page
// 1, counting pages from 0.
int32_t SpellPagePanel::PlaceSchool(int32_t type, int32_t page, bool cutName, bool keepHigherLevel)
{
    int32_t largest = 0;
    if (!g_pDlgSpell)
        return largest;
    const int32_t first = page * m_nPageSize;
    std::vector<const SpellTemplate*> shown(size_t(m_nPageSize), nullptr);
    if (g_pSpellSpec) {
        for (const auto& [id, entry] : g_pSpellSpec->GetSpellBook()) {
            const SpellTemplate* spell = SpellData(entry.nSpellId);
            if (!spell || !DlgSpell::IsNodeInSchool(type, spell->iNodeId))
                continue;
            // The book may list several levels of one node, but the map keeps one object per node.
            // An entry whose id differs from that object's is skipped: if Rebuild kept level 3,
            // the level 2 entry is not shown.
            CSkillSlotObject* object = g_pDlgSpell->FindSpellSlot(spell->iNodeId);
            if (!object || object->m_SkillId != entry.nSpellId)
                continue;
            const int32_t cell = spell->iNodeId - type;
            // Taken before the page test, so that spells on other pages still count for the
            // paging.
            largest = std::max(largest, cell);
            const int32_t onPage = cell - first;
            if (onPage < 0 || onPage >= m_nPageSize)
                continue;
            // For a cell already taken, the first spell stays unless keepHigherLevel is set. With
            // it set, a spell of equal or higher level replaces the current one: level 3 gives way
            // to 3 or 4, not to 2.
            const SpellTemplate* current = shown[size_t(onPage)];
            if (current && (!keepHigherLevel || spell->iSpellLevel < current->iSpellLevel))
                continue;
            object->RemoveState(kStateGrey);
            PutSpell(onPage, object, *spell, true, cutName);
            shown[size_t(onPage)] = spell;
            OnPlaced(onPage, *spell, &entry);
        }
    }
    // The second pass shows what the first left over as unlearned. Learned spells already occupy
    // their cells, and the GetObject test keeps them from being overwritten.
    for (const auto& [node, object] : g_pDlgSpell->GetSpellObjects()) {
        const SpellTemplate* spell = SpellData(object->m_SkillId);
        if (!spell || !DlgSpell::IsNodeInSchool(type, spell->iNodeId))
            continue;
        const int32_t cell = spell->iNodeId - type;
        // Spells not learned yet count for the paging too, or the pages
        // beyond the last learned one could never be reached.
        largest = std::max(largest, cell);
        const int32_t onPage = cell - first;
        if (onPage < 0 || onPage >= m_nPageSize || m_Slots[size_t(onPage)]->GetObject())
            continue;
        PutSpell(onPage, object, *spell, false, cutName);
        shown[size_t(onPage)] = spell;
        // A null entry tells the page that the spell is not learned, so there is no book record to
        // read.
        OnPlaced(onPage, *spell, nullptr);
    }
    return largest;
}

// Integer division turns the largest cell into the last page: with a page size of 10, cell 15
// gives page 1, shown to the player as 2. An empty school passes 0 and so has a single page.
// m_nPage must be set before the call.
void SpellPagePanel::FinishPaging(int32_t largestCell)
{
    m_nLastPage = largestCell / m_nPageSize;
    std::u16string text;
    FormatW(text, u"%d", m_nPage + 1);
    m_pLblPage->SetCaption(text);
    m_pBtnPrev->Enable(m_nPage > 0);
    m_pBtnNext->Enable(m_nPage < m_nLastPage);
}

// The slots are tested besides the panel, so a slot counts even where it reaches outside the
// panel's rectangle.
bool SpellPagePanel::IsPointerOver()
{
    if (PointerOver(this))
        return true;
    for (CHUDSlot* slot : m_Slots)
        if (PointerOver(slot))
            return true;
    return false;
}

// Casts a learned spell. The tests run from cheap to final: learned flag, object kind, blocked
// action, auto-fight, and then the cast itself.
void SpellPagePanel::OnSlotRightClick(CHUDSlot* slot)
{
    // Starts at 0 so that a slot without the property counts as unlearned.
    uint8_t learned = 0;
    if (!slot->GetProperties().GetBool("IsLearn", learned) || !learned)
        return;
    // All shines on the page go out before the blocked-action test, so even a refused cast ends
    // the shine of an earlier spell.
    for (CHUDSlot* each : m_Slots)
        if (CSlotObject* object = each->GetObject())
            if (CHUDSprite* shine = object->GetEffectSprite())
                shine->Show(false);
    // The kind test also guards the cast below to CSkillSlotObject. IsActionBlocked stands last,
    // so it is asked only when there is a skill to cast.
    CSlotObject* object = slot->GetObject();
    if (!object || object->GetKind() != kSlotSkill || IsActionBlocked(kCastAction, true))
        return;
    auto* spell = static_cast<CSkillSlotObject*>(object);
    // While auto-fighting, the cast is handed to the property dialog and no shine is started here.
    if (g_pDlgProperty && g_pDlgProperty->IsAutoFighting()) {
        g_pDlgProperty->CastDuringAutoFight(spell->m_SkillId);
        return;
    }
    const SpellTemplate* data = SpellData(spell->m_SkillId);
    // CastSpell comes first in the condition, so it runs whatever the template says. Only a
    // successful cast of a spell marked isSetDefault lights the shine, which is restarted to play
    // from its beginning.
    if (CastSpell(spell->m_SkillId) && data && data->isSetDefault)
        if (CHUDSprite* shine = spell->GetEffectSprite()) {
            shine->Show(true);
            shine->Restart();
        }
}

// Explains an unlearned spell to the player when it is pressed. Empty cells stay silent, and a
// slot without the property counts as unlearned.
void SpellPagePanel::OnSlotLeftDown(CHUDSlot* slot)
{
    uint8_t learned = 0;
    slot->GetProperties().GetBool("IsLearn", learned);
    if (slot->GetObject() && !learned)
        CSystemMessage::GetInstance()->ShowById(kMsgUnlearned);
}

namespace {

// The slot a book spell may be dropped on: a draggable slot of the bar, or
// of the assistant's spells where the panel allows it.
CHUDSlot* SpellDropTarget(CHUDMessage* message, bool toAssistant)
{
    // A message that is not a drag message gives null here and is refused like a foreign payload.
    auto* drag = dynamic_cast<CHUDDragMessage*>(message);
    if (!drag || !drag->GetDragData() || drag->GetDragData()->GetPayloadID() != kSpellDragPayload)
        return nullptr;
    auto* target = dynamic_cast<CHUDSlot*>(drag->GetTarget());
    if (!target || !target->CanDrag())
        return nullptr;
    const int32_t kind = target->GetSlotKind();
    if (kind == kSpellSlotKindShortcut || (toAssistant && kind == kSpellSlotKindAssist))
        return target;
    return nullptr;
}

} // namespace

// Uses the same test as OnDrop, so the query and the drop agree on which targets are allowed.
// Nothing is changed apart from the result flag.
void SpellPagePanel::OnDropQuery(CHUDMessage* message)
{
    auto* drag = static_cast<CHUDDragMessage*>(message);
    drag->SetResultFlags(1, SpellDropTarget(message, m_bToAssistant) != nullptr);
}

// A bar slot is set by node id and slot index, whereas an assistant slot takes the object itself.
// The else branch can only mean an assistant slot, since SpellDropTarget lets no other kind
// through.
void SpellPagePanel::OnDrop(CHUDMessage* message)
{
    auto* drag = static_cast<CHUDDragMessage*>(message);
    CHUDSlot* target = SpellDropTarget(message, m_bToAssistant);
    auto* source = dynamic_cast<CHUDSlot*>(drag->GetSource());
    CSlotObject* object = source ? source->GetObject() : nullptr;
    if (!target || !object) {
        drag->SetResultFlags(4, 0);
        return;
    }
    if (target->GetSlotKind() == kSpellSlotKindShortcut)
        SendShortcutSet(kSpellSlotKindBook, DlgSpell::NodeOf(object), kSpellSlotKindShortcut, target->GetSlotIndex());
    else if (g_pDlgProperty)
        g_pDlgProperty->SetAssistSpellSlot(object, target->GetSlotIndex());
    drag->SetResultFlags(4, 1);
}

// ---------------------------------------------------------------------------
// DlgSpell_PanelCharacter

DlgSpell_PanelCharacter::DlgSpell_PanelCharacter(CHUDDialog* parent) : SpellPagePanel(parent, kPageSize, true)
{
    // The callback holds a raw pointer to this page, so the destructor has to unregister it.
    Datalayer::GetInstance()->Register(INLMSG_S2C_PLAYER_LOGIN,
                                       NewDatalayerCallback(this, &DlgSpell_PanelCharacter::OnPlayerLogin));
}

DlgSpell_PanelCharacter::~DlgSpell_PanelCharacter()
{
    if (Datalayer* events = Datalayer::FindInstance())
        events->Unregister(INLMSG_S2C_PLAYER_LOGIN, this);
}

// Returns 0 as soon as one control is missing, because the cell code later dereferences slots and
// labels without testing them. Paging is bound after the cells for the reason given in Fill.
int DlgSpell_PanelCharacter::OnInitPanel()
{
    for (int32_t cell = 0; cell < kPageSize; ++cell) {
        m_Slots[size_t(cell)] = dynamic_cast<CHUDSlot*>(GetChildByID(kCellSlotId + cell));
        m_Names[size_t(cell)] = dynamic_cast<CHUDLabel*>(GetChildByID(kCellNameId + cell));
        m_Levels[size_t(cell)] = dynamic_cast<CHUDLabel*>(GetChildByID(kCellLevelId + cell));
        if (!m_Slots[size_t(cell)] || !m_Names[size_t(cell)] || !m_Levels[size_t(cell)])
            return 0;
    }
    if (!BindPaging("DlgSpell_PanelCharacter_BtnPrevPage", "DlgSpell_PanelCharacter_BtnNextPage",
                    "DlgSpell_PanelCharacter_LblCurrentPage"))
        return 0;
    WireSlots();
    return 1;
}

void DlgSpell_PanelCharacter::Fill(int32_t type, int32_t page)
{
    // The page label is bound only after all cells were found, so a set label means that
    // ClearCells may touch them. Before that, Fill does nothing.
    if (!m_pLblPage)
        return;
    ClearCells();
    // Stored before the cells are placed and the paging is set: the page buttons and FinishPaging
    // read them.
    m_nType = type;
    m_nPage = page;
    // Names are cut to fit the cells, and the first spell in a cell stays.
    const int32_t largest = PlaceSchool(type, page, true, false);
    FinishPaging(largest);
}

// Only resets the page; the cells change at the next fill. Rebuild keeps the current page, so
// without this a new character would start on the page the previous one had left open.
uint32_t DlgSpell_PanelCharacter::OnPlayerLogin(uint32_t, IMessageReader*)
{
    m_nPage = 0;
    return 1;
}

// ---------------------------------------------------------------------------
// DlgSpell_PanelBusiness

DlgSpell_PanelBusiness::DlgSpell_PanelBusiness(CHUDDialog* parent) : SpellPagePanel(parent, kPageSize, false)
{
    Datalayer::GetInstance()->Register(INLMSG_S2C_PLAYER_LOGIN,
                                       NewDatalayerCallback(this, &DlgSpell_PanelBusiness::OnPlayerLogin));
}

DlgSpell_PanelBusiness::~DlgSpell_PanelBusiness()
{
    if (Datalayer* events = Datalayer::FindInstance())
        events->Unregister(INLMSG_S2C_PLAYER_LOGIN, this);
}

// Like the character page, but each row also needs its forget button and proficiency bar, or the
// page fails to load.
int DlgSpell_PanelBusiness::OnInitPanel()
{
    for (int32_t row = 0; row < kPageSize; ++row) {
        m_Slots[size_t(row)] = dynamic_cast<CHUDSlot*>(GetChildByID(kCellSlotId + row));
        m_Names[size_t(row)] = dynamic_cast<CHUDLabel*>(GetChildByID(kCellNameId + row));
        m_Levels[size_t(row)] = dynamic_cast<CHUDLabel*>(GetChildByID(kCellLevelId + row));
        m_pBtnForget[row] = dynamic_cast<CHUDButton*>(GetChildByID(kForgetButtonId + row));
        m_pBarProficiency[row] = dynamic_cast<CHUDProgressBar*>(GetChildByID(kProficiencyBarId + row));
        if (!m_Slots[size_t(row)] || !m_Names[size_t(row)] || !m_Levels[size_t(row)] || !m_pBtnForget[row] ||
            !m_pBarProficiency[row])
            return 0;
    }
    if (!BindPaging("DlgSpell_PanelBusiness_BtnPrevPage", "DlgSpell_PanelBusiness_BtnNextPage",
                    "DlgSpell_PanelBusiness_LblCurrentPage"))
        return 0;
    WireSlots();
    // The handler captures the row and not a spell, since the spell in a row changes with each
    // fill. Forget looks it up at the click.
    for (int32_t row = 0; row < kPageSize; ++row)
        m_pBtnForget[row]->AddEventHandler(this, kSpellEventClick, [this, row](CHUDMessage*) { Forget(row); });
    return 1;
}

CHUDButton* DlgSpell_PanelBusiness::GetForgetButton(int32_t row) const
{
    return row >= 0 && row < kPageSize ? m_pBtnForget[row] : nullptr;
}

CHUDProgressBar* DlgSpell_PanelBusiness::GetProficiencyBar(int32_t row) const
{
    return row >= 0 && row < kPageSize ? m_pBarProficiency[row] : nullptr;
}

// Shows one page of a business school with full names. A type outside 6000, 7000 and 8000 leaves
// the stored school as it was, and that one is filled instead.
void DlgSpell_PanelBusiness::Fill(int32_t type, int32_t page)
{
    if (!m_pLblPage)
        return;
    if (IsBusinessSchool(type))
        m_nType = type;
    m_nPage = page;
    ClearCells();
    // School 8000 shows no forget buttons.
    const bool forgettable = m_nType == 6000 || m_nType == 7000;
    // Every row goes back to nothing learned before PlaceSchool runs, because OnPlaced, called
    // from there, enables just the rows with a learned spell. A 0 in m_nForgetSpell means that the
    // row has nothing to forget.
    for (int32_t row = 0; row < kPageSize; ++row) {
        m_pBtnForget[row]->Show(forgettable);
        m_pBtnForget[row]->Enable(false);
        m_nForgetSpell[row] = 0;
        m_pBarProficiency[row]->Show(false);
    }
    const int32_t largest = PlaceSchool(m_nType, page, false, true);
    FinishPaging(largest);
}

// Called by PlaceSchool for each cell it fills; an unlearned spell has no entry and keeps the row
// as Fill reset it. The maximum comes from the template and the progress from the book: 30 in the
// record and 100 in fExtraValue3 give a bar at 30 of 0 to 100.
void DlgSpell_PanelBusiness::OnPlaced(int32_t row, const SpellTemplate& spell, const SpellBookRecord* entry)
{
    if (!entry)
        return;
    const int32_t maximum = SaturateCast<int32_t>(spell.fExtraValue3);
    const int32_t proficiency = int32_t(entry->nProficiency);
    CHUDProgressBar* bar = m_pBarProficiency[row];
    bar->SetProgressRange(0, maximum, 1);
    bar->SetProgress(proficiency);
    std::u16string caption;
    FormatW(caption, GetHUDString("IDS_NUM_DIV_NUM").c_str(), proficiency, maximum);
    bar->SetCaption(caption);
    bar->Show(true);
    // Enabled for every learned spell, whatever the school. Whether the button can be seen was
    // settled in Fill.
    m_pBtnForget[row]->Enable(true);
    m_nForgetSpell[row] = spell.nSpellId;
}

// Asks first, then sends the request. Nothing is removed here: the page changes when a book
// message makes DlgSpell rebuild.
void DlgSpell_PanelBusiness::Forget(int32_t row)
{
    if (row < 0 || row >= kPageSize || !m_nForgetSpell[row])
        return;
    // Copied before the question is shown, so the request names the same spell as the text even if
    // the row is refilled before the answer.
    const uint32_t spellId = m_nForgetSpell[row];
    const SpellTemplate* spell = SpellData(spellId);
    std::u16string name;
    if (spell)
        KyvAnsiToWide(spell->szName, ::strnlen(spell->szName, sizeof(spell->szName)), name);
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_SPELL_FORGET").c_str(), name);
    const int32_t answer = CHUDMessageBox::Show(text, std::u16string(), int32_t(kForgetBoxFlags));
    if (answer == 2)
        CShellRequest(INLMSG_REQUEST_FORGET_SPELL).U32(spellId).ToServer(0);
}

uint32_t DlgSpell_PanelBusiness::OnPlayerLogin(uint32_t, IMessageReader*)
{
    m_nPage = 0;
    return 1;
}

// ---------------------------------------------------------------------------
// DlgSpell

const int32_t DlgSpell::kSchoolTypes[kSchoolCount] = {-1, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 0, 100, 200};

// Registers for the events and starts the repeating timer behind CheckRange. The timer list gets
// the plain pointer while this dialog stays the owner.
DlgSpell::DlgSpell() : CHUDDialog(nullptr, -1, HUD_RECT()), m_SpellObjects(9)
{
    ClaimWindowGlobal(g_pDlgSpell, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kSpellEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgSpell::OnEvent));
    m_pRangeTimer = new CTimer(NewTimerCallback(this, &DlgSpell::OnRangeTimer), kRangeCheckMs);
    m_pRangeTimer->SetOneShot(false);
    m_pRangeTimer->Start(true);
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->FindOrAdd(m_pRangeTimer);
}

// Undoes the constructor: callbacks that point to this dialog go first, then the timer, then the
// map's references.
DlgSpell::~DlgSpell()
{
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kSpellEvents)
            events->Unregister(eventId, this);
    // The timer leaves the list before it is deleted, or the list would be left with a dangling
    // pointer.
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->Remove(m_pRangeTimer);
    delete m_pRangeTimer;
    ReleaseSpellObjects();
    // The global is cleared only if it still names this dialog, so a newer one is not cut off.
    if (g_pDlgSpell == this)
        g_pDlgSpell = nullptr;
}

// Loads the three pages; OnInitDialog refuses to go on unless all of them are there.
int DlgSpell::OnCreate()
{
    if (!CHUDDialog::OnCreate())
        return 0;
    // Each page deletes itself from this dialog when its layout fails.
    m_pPanelCharacter = LoadPanelUi<DlgSpell_PanelCharacter>("DlgSpell_PanelCharacter.xml", this);
    if (!m_pPanelCharacter)
        return 0;
    m_pPanelBusiness = LoadPanelUi<DlgSpell_PanelBusiness>("DlgSpell_PanelBusiness.xml", this);
    if (!m_pPanelBusiness)
        return 0;
    m_pPanelStudy = LoadPanelUi<PanelSpellStudy>("DlgSpell_PanelCharacter_Player.xml", this);
    return m_pPanelStudy ? 1 : 0;
}

int DlgSpell::OnInitDialog()
{
    m_pBtnClose = dynamic_cast<CHUDButton*>(GetChildByName("DlgSpell_BtnClose"));
    m_pBtnHelp = dynamic_cast<CHUDButton*>(GetChildByName("DlgSpell_BtnHelp"));
    for (int32_t i = 0; i < kSchoolCount; ++i)
        m_pRadSchools[i] = dynamic_cast<CHUDRadioButton*>(GetChildByName(kSchoolTabNames[i]));
    // Only the study tabs are logged; the others fail quietly.
    const struct {
        int32_t tab;
        const char* member;
        // Filled from __LINE__ in each row of the table, so a log entry points to its own row and
        // not to the loop that writes it.
        int line;
    } logged[] = {{kTabCommon, "m_pRadCommon", __LINE__},
                  {kTabType1, "m_pRadType1", __LINE__},
                  {kTabType2, "m_pRadType2", __LINE__}};
    for (const auto& bind : logged)
        if (!m_pRadSchools[bind.tab]) {
            LogLoadControlFailed(bind.member, kSpellSource, bind.line);
            return 0;
        }
    if (!m_pBtnClose || !m_pBtnHelp || !m_pPanelCharacter || !m_pPanelBusiness || !m_pPanelStudy)
        return 0;
    for (CHUDRadioButton* tab : m_pRadSchools)
        if (!tab)
            return 0;

    m_pBtnClose->AddEventHandler(this, kSpellEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnHelp->AddEventHandler(this, kSpellEventClick, [this](CHUDMessage*) { ShowHelpTopic(); });
    // The handlers capture tab and school by value, as both are locals of the loop.
    for (int32_t i = 0; i < kSchoolCount; ++i) {
        const int32_t type = kSchoolTypes[i];
        CHUDRadioButton* tab = m_pRadSchools[i];
        tab->AddEventHandler(this, kSpellEventCheck, [this, tab, type](CHUDMessage*) {
            // An event from a tab that is not checked is ignored, so a tab losing its check does
            // not switch the page back. A chosen school opens on its first page.
            if (tab->GetCheck())
                ShowSchool(type, false);
        });
    }
    return 1;
}

// Node ranges of the schools: 100 covers 100 to 199, 1000 covers 1000 to 1999. Since an accepted
// node is never below its type, the cell offset node - type in PlaceSchool cannot be negative. An
// unknown type accepts nothing.
bool DlgSpell::IsNodeInSchool(int32_t type, int32_t node)
{
    switch (type) {
    case -1:
        return node == -1;
    case 0:
        return node >= 0 && node <= 99;
    case 100:
    case 200:
    case 1000:
    case 2000:
    case 3000:
    case 4000:
    case 6000:
    case 7000:
    case 8000: {
        const int32_t span = type < 1000 ? 99 : 999;
        return node >= type && node <= type + span;
    }
    // Narrower than the other thousands: nodes 5800 to 5999 belong to no school.
    case 5000:
        return node >= 5000 && node <= 5799;
    default:
        return false;
    }
}

// The pointer is borrowed, without a reference of its own; the next Rebuild releases the map's
// hold on it.
CSkillSlotObject* DlgSpell::FindSpellSlot(int32_t node) const
{
    auto it = m_SpellObjects.find(node);
    return it == m_SpellObjects.end() ? nullptr : it->second;
}

// The map is keyed by node, so finding a spell id means walking all of it. Unlearned spells are
// found as well.
CSkillSlotObject* DlgSpell::FindSpellObjectById(uint32_t spellId) const
{
    for (const auto& [node, object] : m_SpellObjects)
        if (object->m_SkillId == spellId)
            return object;
    return nullptr;
}

// Gives -1 for null, for an object that is not a skill and for a spell without a template.
int32_t DlgSpell::NodeOf(const CSlotObject* object)
{
    if (!object || object->GetKind() != kSlotSkill)
        return -1;
    const SpellTemplate* spell = SpellData(static_cast<const CSkillSlotObject*>(object)->m_SkillId);
    return spell ? spell->iNodeId : -1;
}

bool DlgSpell::IsLearnedObject(const CSlotObject* object)
{
    return object && object->GetKind() == kSlotSkill && static_cast<const CSkillSlotObject*>(object)->m_SubKind == 1;
}

// The in-book flag rides in the object's first tooltip argument, which the
// spell tooltip reads.
bool DlgSpell::IsInBook(const CSlotObject* object)
{
    return object && object->GetKind() == kSlotSkill &&
           static_cast<const CSkillSlotObject*>(object)->m_TipsArgs[0] != 0;
}

// Objects of other kinds are ignored, as the cast would not fit them.
void DlgSpell::SetInBook(CSlotObject* object, bool inBook)
{
    if (object && object->GetKind() == kSlotSkill)
        static_cast<CSkillSlotObject*>(object)->m_TipsArgs[0] = inBook ? 1 : 0;
}

void DlgSpell::SetAllInBook(bool inBook)
{
    for (const auto& [node, object] : m_SpellObjects)
        SetInBook(object, inBook);
}

// Replaces whatever the node held and takes a reference for the map. The old object is released
// before the new one is referenced, so the caller must not pass the object already stored there.
void DlgSpell::StoreObject(int32_t node, CSkillSlotObject* object)
{
    DropObject(node);
    m_SpellObjects[node] = object;
    object->AddRef();
}

// Does nothing for an unknown node. The release comes before the erase, which invalidates the
// iterator.
void DlgSpell::DropObject(int32_t node)
{
    auto it = m_SpellObjects.find(node);
    if (it == m_SpellObjects.end())
        return;
    it->second->Release();
    m_SpellObjects.erase(it);
}

void DlgSpell::ReleaseSpellObjects()
{
    for (auto& [node, object] : m_SpellObjects)
        object->Release();
    m_SpellObjects.clear();
}

// Accepts null, so OnEvent can pass on the result of a search that found nothing.
void DlgSpell::RefreshCooldown(CSkillSlotObject* object)
{
    if (object)
        UpdateSpellSlotCooldown(object, object->m_SkillId);
}

// Throws all objects away and makes them anew, first for the learned book, then for the race's
// spells that are still missing. Without spell or template data the map stays empty, yet the page
// and the bars are refreshed all the same.
void DlgSpell::Rebuild()
{
    ReleaseSpellObjects();
    if (g_pSpellSpec && g_pDataTemplate) {
        for (const auto& [id, entry] : g_pSpellSpec->GetSpellBook()) {
            const SpellTemplate* spell = SpellData(entry.nSpellId);
            if (!spell) {
                // An entry without a template cannot be shown, and it also removes what an earlier
                // entry stored under its node.
                DropObject(int32_t(entry.nNodeId));
                continue;
            }
            const int32_t node = spell->iNodeId;
            // Keeps the highest level per node whatever the order of the book: level 2 followed by
            // 5 is replaced, 5 followed by 2 stays. For equal levels the first entry stays.
            if (CSkillSlotObject* kept = FindSpellSlot(node)) {
                const SpellTemplate* keptSpell = SpellData(kept->m_SkillId);
                if (keptSpell && keptSpell->iSpellLevel >= spell->iSpellLevel)
                    continue;
            }
            CSkillSlotObject* object = CreateSkillSlotObject(entry.nSpellId, uint32_t(node));
            if (!object)
                continue;
            StoreObject(node, object);
            object->RemoveState(kStateNotLearned);
            if (spell->iEffectTypeA == kEffectPassiveMark)
                object->AddState(kStatePassive);
            if (CHUDSprite* shine = object->GetEffectSprite())
                shine->Show(false);
            // The object is new, so a cooldown still running has to be put on it again.
            RefreshCooldown(object);
        }
        const CHAR_DATA* record = PlayerRecord();
        SpellNodeMap nodes;
        g_pDataTemplate->CollectRaceSpellNodes(nodes, record ? record->nRace : 0);
        for (const auto& [node, spell] : nodes) {
            // Skips learned spells and also nodes already filled above, where another level of the
            // same spell may be the learned one.
            if (!spell || g_pSpellSpec->IsSpellLearned(spell->nSpellId) || FindSpellSlot(node))
                continue;
            CSkillSlotObject* object = CreateSkillTemplateSlotObject(spell);
            if (!object)
                continue;
            StoreObject(node, object);
            object->AddState(kStateNotLearned);
            if (CHUDSprite* shine = object->GetEffectSprite())
                shine->Show(false);
            RefreshCooldown(object);
        }
    }
    // The new objects start without regard to the pointer, and a pointer already resting on the
    // window need not cause another mouse enter, so its position is tested.
    SetAllInBook(PointerOver(this));
    // Keeps the page, so that a change to the book does not throw the player back to the first
    // one.
    ShowSchool(m_nCurrentSchool, true);
    // The bars and the property dialog come last, when the map holds its new objects.
    if (g_pDlgShortcutBar)
        g_pDlgShortcutBar->RefillSpellsAndActions();
    if (g_pDlgTrumpShortcutBar)
        g_pDlgTrumpShortcutBar->RefreshSlots();
    if (g_pDlgProperty)
        g_pDlgProperty->LoadAssistSettings();
}

// Shows the page for the school and hides the other two; an unknown type hides all three and fills
// none.
void DlgSpell::ShowSchool(int32_t type, bool keepPage)
{
    // Remembered even when the pages are not loaded yet, so a later OnShow can open the school.
    m_nCurrentSchool = type;
    if (!m_pPanelCharacter || !m_pPanelBusiness || !m_pPanelStudy)
        return;
    SpellPagePanel* panel = nullptr;
    if (IsStudySchool(type))
        panel = m_pPanelStudy;
    else if (IsBusinessSchool(type))
        panel = m_pPanelBusiness;
    else if (type == -1 || type == 1000 || type == 2000 || type == 3000 || type == 4000 || type == 5000)
        panel = m_pPanelCharacter;
    for (SpellPagePanel* each : {static_cast<SpellPagePanel*>(m_pPanelCharacter),
                                 static_cast<SpellPagePanel*>(m_pPanelBusiness),
                                 static_cast<SpellPagePanel*>(m_pPanelStudy)})
        each->Show(each == panel);
    if (panel)
        panel->Fill(type, keepPage ? panel->GetPage() : 0);
}

// Opening the window returns to the last school but to its first page. OnHide mirrors the check
// mark set here on the shortcut panel.
void DlgSpell::OnShow()
{
    CHUDDialog::OnShow();
    if (g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->SetFuncChecked(kShortcutFuncSpell, true);
    SetAllInBook(PointerOver(this));
    ShowSchool(m_nCurrentSchool, false);
}

void DlgSpell::OnHide()
{
    CHUDDialog::OnHide();
    if (g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->SetFuncChecked(kShortcutFuncSpell, false);
}

// Together with OnMouseLeave this keeps the in-book flag set on all objects while the pointer is
// inside, which changes what their tooltip shows.
void DlgSpell::OnMouseEnter(CHUDMouseMessage* message)
{
    CHUDDialog::OnMouseEnter(message);
    SetAllInBook(true);
}

void DlgSpell::OnMouseLeave()
{
    CHUDDialog::OnMouseLeave();
    SetAllInBook(false);
}

void DlgSpell::OnKeyDown(CHUDKeyMessage* message)
{
    if (message->m_Key == kKeyEscape) {
        Show(false);
        // Names this dialog as the handler of the key; the return keeps Escape from the base
        // class.
        message->m_pHandler = this;
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

// Relies on ShowSchool leaving at most one of the three pages visible: the visible panel found is
// the open page, and its HelpID names the topic. Without a page or that property nothing opens.
void DlgSpell::ShowHelpTopic()
{
    CHUDWindow* page = FindChildIf([](CHUDWindow* window, void*) { return IsVisiblePanel(window); }, nullptr);
    int32_t topic = 0;
    if (page && page->GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

// Captions the last two study tabs by race. Races 1 to 6 use their own row, so race 3 takes row 3;
// no record, race 0 or a higher number such as 9 falls back to row 0.
void DlgSpell::SetPoseCaptions()
{
    static const char* const kCaptions[7][2] = {
        {"IDS_DLGSPELL_RADIO_STYPE_1", "IDS_DLGSPELL_RADIO_STYPE_2"},
        {"IDS_DLG_SPELL_XIAKE_TYPE1", "IDS_DLG_SPELL_XIAKE_TYPE2"},
        {"IDS_DLG_SPELL_JINYI_TYPE1", "IDS_DLG_SPELL_JINYI_TYPE2"},
        {"IDS_DLG_SPELL_XUANJI_TYPE1", "IDS_DLG_SPELL_XUANJI_TYPE2"},
        {"IDS_DLG_SPELL_JIANXIAN_TYPE1", "IDS_DLG_SPELL_JIANXIAN_TYPE2"},
        {"IDS_DLG_SPELL_WUXING_TYPE1", "IDS_DLG_SPELL_WUXING_TYPE2"},
        {"IDS_DLG_SPELL_FENGSHUI_TYPE1", "IDS_DLG_SPELL_FENGSHUI_TYPE2"}};
    const CHAR_DATA* record = PlayerRecord();
    const uint32_t race = record ? record->nRace : 0;
    const auto& pair = kCaptions[race >= 1 && race <= 6 ? race : 0];
    if (m_pRadSchools[kTabType1])
        m_pRadSchools[kTabType1]->SetCaption(GetHUDString(pair[0]));
    if (m_pRadSchools[kTabType2])
        m_pRadSchools[kTabType2]->SetCaption(GetHUDString(pair[1]));
}

void DlgSpell::OnRangeTimer(CTimer*)
{
    CheckRange();
}

// Marks the spells that cannot reach the selected target. A target counts if it is an NPC of an
// attackable kind or another player, and if both positions are known.
void DlgSpell::CheckRange()
{
    bool counted = false;
    float distance = 0.0f;
    const uint64_t target = g_pMiscSpec ? g_pMiscSpec->GetSelectedTargetId() : 0;
    if (target && g_pServerObjectMgr) {
        bool attackable = false;
        const NpcInfoEntry* npc = g_pServerObjectMgr->GetNpcData(target);
        if (npc) {
            const uint32_t kind = GetNpcKind(npc);
            attackable = kind >= kAttackableNpcFirst && kind <= kAttackableNpcLast;
        }
        HOBJECT object = g_pClientObjectRegistry ? g_pClientObjectRegistry->GetObject(target) : nullptr;
        if (!attackable && object && g_pClientObjectRegistry->HasFlags(object, CClientObjectRegistry::kOtherPlayer))
            attackable = true;
        LTVector own, other;
        CPlayerController* player = CPlayerController::GetInstance();
        if (attackable && player && GetObjectPosition(player->GetObject(), own) && GetObjectPosition(object, other)) {
            // Height is left out: an offset of 300 in x and 400 in z is a distance of 500, however
            // far apart in y.
            const float dx = other.x - own.x;
            const float dz = other.z - own.z;
            distance = std::sqrt(dx * dx + dz * dz);
            counted = true;
        }
    }
    // Also runs once after the target stops counting, to take the marks off again. With no target
    // now or at the last check, the objects are left alone.
    if (counted || m_bTargetCounted) {
        for (const auto& [node, object] : m_SpellObjects) {
            const SpellTemplate* spell = SpellData(object->m_SkillId);
            // The limit itself is already out of range: at distance 500 a spell with iOptDistance
            // 500 is marked and one with 501 is not. A value of 0 means that the spell is never
            // marked.
            if (counted && spell && spell->iOptDistance != 0 && float(spell->iOptDistance) <= distance)
                object->AddState(kStateOutOfRange);
            else
                object->RemoveState(kStateOutOfRange);
        }
    }
    m_bTargetCounted = counted;
}

// Answers the server with the position it asked for, or with the first point hit on the straight
// line from the player towards it. If the player's position is unknown, the position goes back
// unchanged.
void DlgSpell::ReplyTransfer(uint32_t id, const float position[3])
{
    LTVector to(position[0], position[1], position[2]);
    CPlayerController* player = CPlayerController::GetInstance();
    LTVector from;
    if (g_pLTClient && player && GetObjectPosition(player->GetObject(), from)) {
        IntersectQuery query;
        query.m_From = from;
        query.m_To = to;
        HOBJECT own = player->GetObject();
        // The line starts at the player, so its own object has to be ignored or it could be the
        // first hit. The query points to the local handle, which must live until the call below.
        query.m_pIgnoreObjects = &own;
        query.m_nIgnoreObjects = 1;
        IntersectInfo hit;
        if (g_pLTClient->IntersectSegment(query, &hit))
            to = hit.m_Point;
    }
    CShellRequest(INLMSG_NOTIFY_TRANSFER_CLI).U32(id).Vector(to).ToServer(0);
}

// Returns 1 for the events of kSpellEvents, even when a message is too short to use, and 0 for
// others.
uint32_t DlgSpell::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        Show(false);
        // School 0 belongs to the tab checked next, so the stored school and the tab agree.
        m_nCurrentSchool = 0;
        if (m_pRadSchools[kTabCommon])
            m_pRadSchools[kTabCommon]->SetCheck(1);
        SetPoseCaptions();
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        ReleaseSpellObjects();
        return 1;
    case INLMSG_NOTIFY_TRANSFER_SER: {
        // The id takes 32 bits and the three coordinates 96. A shorter message is dropped whole,
        // before anything is read.
        if (SpellBitsLeft(reader) < 32 + 96)
            return 1;
        const uint32_t id = reader->ReadBits(32);
        float position[3] = {};
        for (float& value : position) {
            const uint32_t bits = reader->ReadBits(32);
            // The bits are copied and not converted, since they already are a float: 0x3F800000
            // becomes 1.0.
            std::memcpy(&value, &bits, sizeof(value));
        }
        ReplyTransfer(id, position);
        return 1;
    }
    case INLMSG_SPELLAUTOPATH_CANCEL:
        if (g_pDlgSystemPrompt)
            g_pDlgSystemPrompt->AddText(GetHUDString("IDS_DLG_SYSTEMPROMPT_AUTOPATHCANCEL"), uint32_t(-1));
        return 1;
    case INLMSG_SPELL_BOOK:
    case INLMSG_SPELL_BOOKCHANGE:
        // The reader is not used. Rebuild takes the book from g_pSpellSpec, which must hold the
        // new state by then.
        Rebuild();
        return 1;
    case INLMSG_S2C_COOL_SPELL: {
        if (SpellBitsLeft(reader) < 32)
            return 1;
        const uint32_t spellId = reader->ReadBits(32);
        RefreshCooldown(FindSpellObjectById(spellId));
        // The cooldown above is refreshed even for a hidden window, since the objects outlive its
        // visits; only the tooltips can be skipped.
        if (!IsVisible())
            return 1;
        for (SpellPagePanel* panel : {static_cast<SpellPagePanel*>(m_pPanelCharacter),
                                      static_cast<SpellPagePanel*>(m_pPanelBusiness),
                                      static_cast<SpellPagePanel*>(m_pPanelStudy)}) {
            if (!panel)
                continue;
            for (int32_t cell = 0; cell < panel->GetPageSize(); ++cell) {
                CHUDSlot* slot = panel->GetSlot(cell);
                CSlotObject* object = slot ? slot->GetObject() : nullptr;
                // Just the slot under the mouse can have its tooltip open, and it needs a refresh
                // only if it shows the spell whose cooldown changed.
                if (slot && slot->IsMouseOver() && object && object->GetKind() == kSlotSkill &&
                    static_cast<CSkillSlotObject*>(object)->m_SkillId == spellId)
                    slot->RefreshTips();
            }
        }
        return 1;
    }
    default:
        return 0;
    }
}
