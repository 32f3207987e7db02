/*
 * Builds an action's tooltip by running a fixed list of line makers over one action record and
 * joining their markup. A maker that has nothing to say returns an empty string, which drops its
 * line. The makers read the record without testing it, so they rely on Build having checked that
 * an action is set. CreateActionTip wraps the result and puts it into a tip window.
 */
#include "ActionHint.h"

#include <DataRecords.h>

#include "CharData.h"
#include "GameActions.h"
#include "HUDRes.h"
#include "HUDRichTips.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"

namespace {

// Colour styles of the action tooltip's name, type and description.
constexpr int32_t kActionNameStyle = 1211;
constexpr int32_t kActionTypeStyle = 1212;
constexpr int32_t kActionDescStyle = 1213;
// Words of the character record: level and noble level.
constexpr uint32_t kActionTypeNoble = 4;

} // namespace

std::string CActionHint::Build()
{
    if (!m_action)
        return {};
    using Line = std::string (CActionHint::*)();
    // The order of this table is the order of the lines in the tooltip.
    static constexpr Line kLines[] = {&CActionHint::NameLine, &CActionHint::NobleRequirementLine,
                                      &CActionHint::TypeLine, &CActionHint::DescriptionLine};
    std::string markup;
    for (Line line : kLines)
        markup += (this->*line)();
    return markup;
}

std::string CActionHint::NameLine()
{
    return MakeRecordLine(RecordText(m_action->szActionName), GetHUDRes()->GetColor(kActionNameStyle),
                          kHintFontTitle);
}

std::string CActionHint::NobleRequirementLine()
{
    // The requirement is looked at only for noble actions, and a line appears only when it is not
    // met. Without player data there is nothing to compare, so the line is left out.
    if (m_action->nActType != kActionTypeNoble || !g_pServerObjectMgr)
        return {};
    const CHAR_DATA* player = g_pServerObjectMgr->GetPlayerCharData();
    if (!player)
        return {};
    // Result 1 selects the noble level message and 2 the player level message; other results add
    // no line.
    switch (CheckNobleRequirement(int32_t(m_action->nOperate), int32_t(player->nNobleLevel),
                                  int32_t(player->nLevel))) {
    case 1:
        return MakeLine("IDS_HINT_NOBLE_LV_INVALID", kHintRed);
    case 2:
        return MakeLine("IDS_HINT_NOBLE_PLAYERLV_INVALID", kHintRed);
    default:
        return {};
    }
}

std::string CActionHint::TypeLine()
{
    static constexpr const char* kTypeKeys[] = {"IDS_HINT_ACTION_BASE", "IDS_HINT_ACTION_INVITE",
                                                "IDS_HINT_ACTION_FACE", "IDS_HINT_ACTION_NOBLE"};
    // Types count from 1 while the table counts from 0, so type 4 reads entry 3. This range must
    // change together with the table.
    if (m_action->nActType < 1 || m_action->nActType > 4)
        return {};
    return MakeLine(kTypeKeys[m_action->nActType - 1], GetHUDRes()->GetColor(kActionTypeStyle));
}

std::string CActionHint::DescriptionLine()
{
    return MakeRecordLine(RecordText(m_action->szDesc), GetHUDRes()->GetColor(kActionDescStyle));
}

CHUDRichTips* tips::CreateActionTip(const ActionTemplate* action)
{
    // Tested before TakeHintTip, so that no tip is taken for a null record.
    if (!action)
        return nullptr;
    CHUDRichTips* tip = TakeHintTip();
    if (!tip)
        return nullptr;
    tip->SetIcon(int32_t(action->nIconID));
    CActionHint hint;
    hint.SetAction(action);
    tip->SetContent(WrapHintDocument(hint.Build()));
    return tip;
}
