/*
 * Shows one page of a spell school as a tree of cells, with arrows between linked cells and a
 * study button per cell. Fill clears the page and places the spells; OnPlaced sets up a placed
 * cell's button through UpdateStudyButton, which also remembers the spell in m_pStudySpell.
 * Hovering refreshes the button from that spell, and a click runs Study, which asks about the
 * cost, checks an upgrade's conditions and sends the request. A level change fills the page again,
 * so remembered spells and arrows last only until the next Fill.
 */
#include "PanelSpellStudy.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DlgRichMessageBox.h"
#include "GuiServices.h"
#include "HUDArrow.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDFrame.h"
#include "HUDLabel.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "RichTextMarkup.h"
#include "ShellMessages.h"
#include "SkillSlotFunctions.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SpellSpec.h"
#include "SpellTips.h"
#include "SystemMessage.h"
#include "iltmessage.h"

namespace {

constexpr const char* kStudySource = "GuiInterfaces\\PanelSpellStudy";
constexpr int32_t kStudyEventClick = 107;
constexpr int32_t kStudyEventEnter = 110;
constexpr int32_t kStudySlotId = 30001;
constexpr int32_t kStudyNameId = 40001;
constexpr int32_t kStudyLevelId = 50001;
constexpr int32_t kStudyButtonId = 30078;
constexpr int32_t kStudyFrameId = 60001;
// The level word of the character record changed.
constexpr uint32_t kEventLevelWord = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nLevel));
constexpr int32_t kStudyRequirementWindow = 10;
// Cells 5 and 10 of the first pose page stay empty: the tree starts beside
// them.
constexpr int32_t kPoseHiddenCells[] = {5, 10};

const SpellTemplate* StudyData(uint32_t spellId)
{
    return spellId && g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(spellId) : nullptr;
}

int32_t CharacterLevel()
{
    int32_t level = 0;
    return GetPlayerLevel(level) ? level : 0;
}

bool IsLearned(const SpellTemplate& spell)
{
    return g_pSpellSpec && g_pSpellSpec->IsSpellLearned(spell.nSpellId);
}

// The next level of the same node, or null.
const SpellTemplate* NextLevel(const SpellTemplate& spell)
{
    // A successor with another node id does not count as an upgrade, and neither does a next id of
    // 0.
    const SpellTemplate* next = StudyData(spell.nNextSpellId);
    return next && next->iNodeId == spell.iNodeId ? next : nullptr;
}

std::string ConsumeText(const SpellTemplate& spell)
{
    // The length is bounded by the array's size, so a text that fills the field without a NUL is
    // still read within it.
    return std::string(spell.szConsume, ::strnlen(spell.szConsume, sizeof(spell.szConsume)));
}

} // namespace

PanelSpellStudy::PanelSpellStudy(CHUDDialog* parent) : SpellPagePanel(parent, kPageSize, true)
{
    m_nType = 0;
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_S2C_PLAYER_LOGIN, NewDatalayerCallback(this, &PanelSpellStudy::OnEvent));
    events->Register(kEventLevelWord, NewDatalayerCallback(this, &PanelSpellStudy::OnEvent));
}

PanelSpellStudy::~PanelSpellStudy()
{
    if (Datalayer* events = Datalayer::FindInstance()) {
        events->Unregister(INLMSG_S2C_PLAYER_LOGIN, this);
        events->Unregister(kEventLevelWord, this);
    }
    // The arrows are children of the panel and go with it.
    m_Arrows.clear();
}

// A cell's five controls share its offset from their base ids: cell 3 has slot 30004, name 40004,
// level 50004, button 30081 and frame 60004. One that is missing or of the wrong class fails the
// panel and is logged with its cell, as in m_pSlotSpell[3].
int PanelSpellStudy::OnInitPanel()
{
    char member[48];
    for (int32_t cell = 0; cell < kPageSize; ++cell) {
        m_Slots[size_t(cell)] = dynamic_cast<CHUDSlot*>(GetChildByID(kStudySlotId + cell));
        m_Names[size_t(cell)] = dynamic_cast<CHUDLabel*>(GetChildByID(kStudyNameId + cell));
        m_Levels[size_t(cell)] = dynamic_cast<CHUDLabel*>(GetChildByID(kStudyLevelId + cell));
        m_pBtnStudy[cell] = dynamic_cast<CHUDButton*>(GetChildByID(kStudyButtonId + cell));
        m_pFrmItem[cell] = dynamic_cast<CHUDFrame*>(GetChildByID(kStudyFrameId + cell));
        const struct {
            const void* control;
            const char* name;
        } binds[] = {{m_Slots[size_t(cell)], "m_pSlotSpell"},
                     {m_Names[size_t(cell)], "m_pLblSpellName"},
                     {m_Levels[size_t(cell)], "m_pLblSpellLevel"},
                     {m_pBtnStudy[cell], "m_pBtnSpellStudy"},
                     {m_pFrmItem[cell], "m_pFrmSpellItem"}};
        for (const auto& bind : binds)
            if (!bind.control) {
                std::snprintf(member, sizeof(member), "%s[%d]", bind.name, int(cell));
                LogLoadControlFailed(member, kStudySource, __LINE__);
                return 0;
            }
        m_Slots[size_t(cell)]->SetSlotIndex(cell);
    }
    if (!BindPaging("DlgSpell_PanelCharacter_Player_BtnPrevPage", "DlgSpell_PanelCharacter_Player_BtnNextPage",
                    "DlgSpell_PanelCharacter_Player_LblCurrentPage"))
        return 0;
    WireSlots();
    for (int32_t cell = 0; cell < kPageSize; ++cell) {
        m_pBtnStudy[cell]->AddEventHandler(this, kStudyEventClick, [this, cell](CHUDMessage*) { Study(cell); });
        m_pBtnStudy[cell]->AddEventHandler(this, kStudyEventEnter, [this, cell](CHUDMessage*) { OnStudyHover(cell); });
    }
    return 1;
}

CHUDButton* PanelSpellStudy::GetStudyButton(int32_t cell) const
{
    return cell >= 0 && cell < kPageSize ? m_pBtnStudy[cell] : nullptr;
}

const SpellTemplate* PanelSpellStudy::GetStudySpell(int32_t cell) const
{
    return cell >= 0 && cell < kPageSize ? m_pStudySpell[cell] : nullptr;
}

// Deletes the arrows through the panel that owns them and then drops the pointers, so that the
// list keeps no deleted arrow.
void PanelSpellStudy::ClearArrows()
{
    for (CHUDArrow* arrow : m_Arrows)
        DeleteChild(arrow);
    m_Arrows.clear();
}

void PanelSpellStudy::Fill(int32_t type, int32_t page)
{
    // The constructor already registers for events, so a level change can arrive before
    // OnInitPanel has bound the controls; the missing page label stops it here.
    if (!m_pLblPage)
        return;
    m_nType = type;
    m_nPage = page;
    const bool poseFirstPage = (type == 100 || type == 200) && page == 0;
    // Switched both ways, so that leaving the first pose page brings these cells back.
    for (int32_t cell : kPoseHiddenCells) {
        m_Slots[size_t(cell)]->Show(!poseFirstPage);
        m_Names[size_t(cell)]->Show(!poseFirstPage);
        m_Levels[size_t(cell)]->Show(!poseFirstPage);
    }
    ClearCells();
    for (int32_t cell = 0; cell < kPageSize; ++cell) {
        m_Slots[size_t(cell)]->SetSlotIndex(cell);
        m_pBtnStudy[cell]->Show(false);
        m_pStudySpell[cell] = nullptr;
    }
    ClearArrows();
    // Read before the placing because OnPlaced uses it; the old buttons and arrows must also be
    // gone by then, or the clearing would undo the new setup.
    m_nFillLevel = CharacterLevel();
    const int32_t largest = PlaceSchool(type, page, true, false);
    FinishPaging(largest);

    // The arrows come last because both of their ends must already hold an object.
    for (int32_t cell = 0; cell < kPageSize; ++cell) {
        auto* object = static_cast<CSkillSlotObject*>(m_Slots[size_t(cell)]->GetObject());
        const SpellTemplate* spell = object ? StudyData(object->m_SkillId) : nullptr;
        if (!spell)
            continue;
        // Turns a node number into a cell of this page. With type 100, node 107 gives cell 7 on
        // page 0 and a negative number on page 1, where no arrow is drawn. The 64-bit arithmetic
        // keeps the difference from wrapping.
        const int64_t target = int64_t(spell->nPointToNode) - type - int64_t(page) * kPageSize;
        if (target < 0 || target >= kPageSize || !m_Slots[size_t(target)]->GetObject())
            continue;
        // The panel takes the arrow as its child and deletes it.
        auto* arrow = new CHUDArrow(this, -1, HUD_RECT());
        arrow->Connect(m_Slots[size_t(cell)], m_Slots[size_t(target)]);
        m_Arrows.push_back(arrow);
    }
}

void PanelSpellStudy::OnPlaced(int32_t cell, const SpellTemplate& spell, const SpellBookRecord* entry)
{
    // The presence of a book entry stands for learned.
    UpdateStudyButton(cell, m_nFillLevel, &spell, entry != nullptr);
}

// A learned spell's button offers its next level, an unlearned spell's button the spell itself.
// For an unlearned spell that requires level 30, the button is hidden up to level 20, disabled
// from 21 to 29 and enabled from 30, apart from the free case below.
void PanelSpellStudy::UpdateStudyButton(int32_t cell, int32_t level, const SpellTemplate* spell, bool learned)
{
    if (cell < 0 || cell >= kPageSize)
        return;
    CHUDButton* button = m_pBtnStudy[cell];
    // Stored before the early returns, so a cell whose button ends up hidden still has its spell
    // for GetStudySpell.
    m_pStudySpell[cell] = spell;
    if (!spell) {
        button->Show(false);
        return;
    }
    const SpellTemplate* next = NextLevel(*spell);
    // With no further level the button hides; otherwise the requirement and the tip are those of
    // the next level, not of the spell in the cell.
    if (learned) {
        button->Show(next != nullptr);
        if (!next)
            return;
        button->Enable(level >= next->iReqLevel);
        button->SetTips(CreateSkillTemplateTip(next, 0, 0), false);
        return;
    }
    // Only the exact text "0" counts as free. A free spell without a next level gets no button;
    // one with a next level goes on to the level rules.
    const bool free = ConsumeText(*spell) == "0";
    if ((free && !next) || int64_t(level) <= int64_t(spell->iReqLevel) - kStudyRequirementWindow) {
        button->Show(false);
        return;
    }
    button->Show(true);
    button->Enable(level >= spell->iReqLevel);
    button->SetTips(CreateSkillTemplateTip(spell, 0, 0), false);
}

// Repeats the button's setup with the current level and learned state, since either may have
// changed after the last Fill.
void PanelSpellStudy::OnStudyHover(int32_t cell)
{
    const SpellTemplate* spell = GetStudySpell(cell);
    if (spell)
        UpdateStudyButton(cell, CharacterLevel(), spell, IsLearned(*spell));
}

// An upgrade needs the previous level learned and its costs met. The list "12,,15" checks ids 12
// and 15 and skips the empty field; the first unmet cost shows the message and ends the check.
bool PanelSpellStudy::CheckUpgrade(const SpellTemplate& spell)
{
    const SpellTemplate* previous = StudyData(spell.nLastSpellId);
    if (!previous || !IsLearned(*previous)) {
        CSystemMessage::GetInstance()->ShowById(kMsgUpgradeRefused);
        return false;
    }
    // The cost list: ConsumeTemplate ids separated by commas; an id without
    // a template costs nothing, a list without any id fails quietly.
    const std::string list = ConsumeText(spell);
    bool anyId = false;
    size_t at = 0;
    // After the last field the position becomes size + 1, which ends the loop. An empty list still
    // runs once, with an empty field that sets no id.
    while (at <= list.size()) {
        size_t end = list.find(',', at);
        if (end == std::string::npos)
            end = list.size();
        const std::string field = list.substr(at, end - at);
        char* stop = nullptr;
        const unsigned long id = std::strtoul(field.c_str(), &stop, 10);
        // A field that does not start with a number leaves stop at its beginning and is passed
        // over.
        if (!field.empty() && stop && stop != field.c_str()) {
            anyId = true;
            const ConsumeTemplate* consume =
                g_pDataTemplate ? g_pDataTemplate->GetConsumeTemplate(uint32_t(id)) : nullptr;
            if (consume && !IsConsumeMet(consume)) {
                CSystemMessage::GetInstance()->ShowById(kMsgUpgradeRefused);
                return false;
            }
        }
        at = end + 1;
    }
    return anyId;
}

// For a learned spell the cost and conditions are those of the next level, while the request still
// carries the id of the spell in the cell.
void PanelSpellStudy::Study(int32_t cell)
{
    const SpellTemplate* spell = GetStudySpell(cell);
    if (!spell)
        return;
    const bool learned = IsLearned(*spell);
    const SpellTemplate* costly = spell;
    if (learned) {
        costly = NextLevel(*spell);
        if (!costly)
            return;
    }
    // An empty cost text skips the question. An upgrade then ends quietly in CheckUpgrade, because
    // its list holds no id; a first study is sent.
    if (!ConsumeText(*costly).empty()) {
        std::string body = GetRichMarkupOpen(1);
        body += BuildSpellStudyText(*costly, false);
        body += GetRichMarkupClose(1);
        // The skill book may go while the question runs; the spells are
        // found again by id after it.
        const uint32_t spellId = spell->nSpellId;
        const uint32_t costlyId = costly->nSpellId;
        CHUDBoxOwner owner(this);
        const int32_t answer = ShowRichMessageBox(
            body.c_str(), GetHUDString("IDS_PANELSPELLSTUDY_CONFIRM_MESSAGEBOX"), 1, &m_ConfirmBox, 1);
        if (answer != kRichBoxOK || !owner.Shown() || !g_pDataTemplate)
            return;
        spell = g_pDataTemplate->GetSpellTemplate(spellId);
        costly = g_pDataTemplate->GetSpellTemplate(costlyId);
        if (!spell || !costly)
            return;
    }
    // Only an upgrade is checked here; a first study goes to the server without a look at its
    // costs.
    if (learned && !CheckUpgrade(*costly))
        return;
    CShellRequest(INLMSG_C2S_SPELL_STUDY).U32(spell->nSpellId).ToServer(0);
}

uint32_t PanelSpellStudy::OnEvent(uint32_t eventId, IMessageReader*)
{
    // Login only goes back to the first page number; the cells are not refilled here.
    if (eventId == INLMSG_S2C_PLAYER_LOGIN) {
        m_nPage = 0;
        return 1;
    }
    // The level decides which buttons are shown and enabled, so the page is built again with the
    // remembered type and page.
    if (eventId == kEventLevelWord) {
        Fill(m_nType, m_nPage);
        return 1;
    }
    return 0;
}
