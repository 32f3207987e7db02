/*
 * Fills the labels of the values tab from the player's character record. The constructor registers
 * for character events and OnInitPanel binds the labels; after that each refresh reads the current
 * record, as the panel takes no data from the event message. RefreshSin and RefreshValues are
 * separate because the sin value has a change event of its own. The free functions hold the
 * arithmetic behind the tips and touch no panel state.
 */
#include "PanelProperty.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include <DataRecords.h>

#include "CharData.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "PropertyCharData.h"
#include "ServerObjectMgr.h"

namespace {

// Worked out from the field's offset in CHAR_DATA, so the event number follows the field if the
// record's layout changes.
constexpr uint32_t kValuesEventSin = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nSin));
constexpr int32_t kValuesSinColour = 1214;
// From this value up the label changes colour and its tip gives a fading time instead of the
// general hint.
constexpr int32_t kValuesSinLimit = 500;

// Rows are matched to labels by position, so their order must be that of the LBL_ numbers.
// szMember serves only the failure log.
struct ValuesLabelRow {
    const char* szControl;
    const char* szMember;
};

const ValuesLabelRow kValuesLabels[PanelProperty::LBL_COUNT] = {
    {"DlgProperty_PanelProperty_LblExp", "m_ui.m_pLblExp"},
    {"DlgProperty_PanelProperty_LblHP", "m_ui.m_pLblHP"},
    {"DlgProperty_PanelProperty_LblMP", "m_ui.m_pLblMP"},
    {"DlgProperty_PanelProperty_LblSP", "m_ui.m_pLblSP"},
    {"DlgProperty_PanelProperty_LblSin", "m_ui.m_pLblSin"},
    {"DlgProperty_PanelProperty_LblProvince", "m_ui.m_pLblProvince"},
    {"DlgProperty_PanelProperty_LblLevel", "m_ui.m_pLblLevel"},
    {"DlgProperty_PanelProperty_LblClanName", "m_ui.m_pLblClanName"},
    {"DlgProperty_PanelProperty_LblGuildName", "m_ui.m_pLblGuildName"},
    {"DlgProperty_PanelProperty_LblFatigue", "m_ui.m_pLblFatigue"},
    {"DlgProperty_PanelProperty_LblTotalFight", "m_ui.m_pLblTotalFight"},
    {"DlgProperty_PanelProperty_LblPhysicalAttackLevel", "m_ui.m_pLblPhyAtkLv"},
    {"DlgProperty_PanelProperty_LblPhysicalHitLevel", "m_ui.m_pLblPhyHitLv"},
    {"DlgProperty_PanelProperty_LblPhysicalDodgeLevel", "m_ui.m_pLblPhyDodgeLv"},
    {"DlgProperty_PanelProperty_LblPhysicalStrongHitLevel", "m_ui.m_pLblPhyKnockLv"},
    {"DlgProperty_PanelProperty_LbllPhysicalToughness", "m_ui.m_pLblPhyToughLv"},
    {"DlgProperty_PanelProperty_LblMagicAttackLevel", "m_ui.m_pLblMgcAtkLv"},
    {"DlgProperty_PanelProperty_LblMagicHitLevel", "m_ui.m_pLblMgcHitLv"},
    {"DlgProperty_PanelProperty_LblMagicDodgeLevel", "m_ui.m_pLblMgcDodgeLv"},
    {"DlgProperty_PanelProperty_LblMagicStrongHitLevel", "m_ui.m_pLblMgcKnockLv"},
    {"DlgProperty_PanelProperty_LblMagicToughness", "m_ui.m_pLblMgcToughLv"},
    {"DlgProperty_PanelProperty_LblHP_Level", "m_ui.m_pLblHP_Level"},
    {"DlgProperty_PanelProperty_LblHP_ReGain", "m_ui.m_pLblHP_ReGain"},
    {"DlgProperty_PanelProperty_LblMP_Level", "m_ui.m_pLblMP_Level"},
    {"DlgProperty_PanelProperty_LblMP_ReGain", "m_ui.m_pLblMP_ReGain"},
    {"DlgProperty_PanelProperty_LblSP_ReGain", "m_ui.m_pLblSP_ReGain"},
    {"DlgProperty_PanelProperty_LblMoveSpeed", "m_ui.m_pLblMoveSpeed"},
    {"DlgProperty_PanelProperty_LblAtkSpeed", "m_ui.m_pLblAtkSpeed"},
    {"DlgProperty_PanelProperty_LblAtkSpeedLevel", "m_ui.m_pLblAtkSpeedLevel"},
    {"DlgProperty_PanelProperty_LblPhysicalAttack", "m_ui.m_pLblPhyAttack"},
    {"DlgProperty_PanelProperty_LblPhysicalDef", "m_ui.m_pLblPhyDef"},
    {"DlgProperty_PanelProperty_LblPhysicalHitRate", "m_ui.m_pLblPhyHitRate"},
    {"DlgProperty_PanelProperty_LblPhysicalDodgeRate", "m_ui.m_pLblPhyDodgeRate"},
    {"DlgProperty_PanelProperty_LblPhysicalStrongHitRate", "m_ui.m_pLblPhyKnockRate"},
    {"DlgProperty_PanelProperty_LblMagicAttack", "m_ui.m_pLblMgcAttack"},
    {"DlgProperty_PanelProperty_LblMagicDef", "m_ui.m_pLblMgcDef"},
    {"DlgProperty_PanelProperty_LblMagicHitRate", "m_ui.m_pLblMgcHitRate"},
    {"DlgProperty_PanelProperty_LblMagicDodgeRate", "m_ui.m_pLblMgcDodgeRate"},
    {"DlgProperty_PanelProperty_LblMagicStrongHitRate", "m_ui.m_pLblMgcKnockRate"},
};

// The constructor and the destructor both walk this list, so what is registered is also removed.
const uint32_t kValuesEvents[] = {INLMSG_CHAR_DATA, INLMSG_CHAR_DATA_UPDATE, kValuesEventSin,
                                  INLMSG_S2C_PLAYER_LOGOUT};

// The format text is looked up by key at run time, so the compiler cannot check that the arguments
// fit it; callers must pass them in the order the text expects.
template <typename... Args>
std::u16string ValuesText(const char* key, const Args&... args)
{
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), args...);
    return text;
}

template <typename... Args>
void ValuesSet(CHUDLabel* label, const char* key, const Args&... args)
{
    label->SetCaption(ValuesText(key, args...));
}

// A value the character record does not hold: the label shows nothing.
void ValuesClear(CHUDLabel* label)
{
    label->SetCaption(std::u16string());
    // The tip goes too, or an earlier one would still show over an empty label.
    label->SetTipsText(std::u16string(), true);
}

// Accepts only arrays of exactly 36 characters, the size being part of the parameter type. An
// empty name gives the IDS_NONE text, so the label is not left blank.
std::u16string ValuesName(const char (&field)[36])
{
    std::u16string wide;
    MultiByteToWide(property_words::Text(field).c_str(), wide, true);
    return wide.empty() ? GetHUDString("IDS_NONE") : wide;
}

const CHAR_DATA* ValuesCharData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

} // namespace

// Turns the lead over the monster figure into a fraction from -0.8 to 1.0. A lead of 50 gives
// exp(0.35) - 1, about 0.42; a lead of 100 or more gives 1.0, and -230 or less gives -0.8.
double CombatPowerAdvantage(int32_t combatPower, int32_t monsterTao)
{
    // Widened before subtracting, so that a large value minus a negative one cannot overflow 32
    // bits.
    const int64_t d = std::clamp<int64_t>(int64_t(combatPower) - monsterTao, -300, 300);
    return std::clamp(std::exp(0.007 * double(d)) - 1.0, -0.8, 1.0);
}

// Gives a percentage that is 0 without defence and stays below 95 however high the defence. At
// level 100 the level term is about 7561, so a defence of 7562 gives about 47.5. The added 1 keeps
// the divisor above zero at level 0 with no defence.
double DefenceReduction(int32_t level, int32_t defence)
{
    // The products wrap as the 32-bit server values do; unsigned, so that
    // no level overflows a signed product.
    const uint32_t l = uint32_t(level);
    // Wraps first at level 1626, whose cube passes 2 to the power of 32.
    const uint32_t cube = l * l * l;
    const uint32_t square = l * l;
    const uint32_t linear = 19695u * l;
    const double d = double(defence);
    return 95.0 * d / (d + 1.0 + 0.0001 * (48.884 * double(cube) + 2475.611 * double(square) + double(linear)));
}

// Counts 20 seconds a point. The added 3 makes the limit itself give time: 500 gives 3 * 60 / 3 =
// 60 seconds, and 530 gives 33 * 60 / 3 = 660. The sum is 64-bit, so a large value does not
// overflow in the multiplication.
int64_t SinFadeSeconds(int32_t sin)
{
    return (int64_t(sin) + 3 - kValuesSinLimit) * 60 / 3;
}

PanelProperty::PanelProperty(CHUDDialog* parent) : CHUDPanel(parent)
{
    ClaimWindowGlobal(g_pPanelProperty, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kValuesEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PanelProperty::OnEvent));
}

// The callbacks hold this panel's address and must be gone before it is; without a data layer
// there is nothing left to remove.
PanelProperty::~PanelProperty()
{
    if (g_pPanelProperty == this)
        g_pPanelProperty = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kValuesEvents)
            events->Unregister(eventId, this);
}

// Returns 0 at the first label that is missing or of another class. After a success every label
// pointer is set, which is why the refreshes do not test each one.
int PanelProperty::OnInitPanel()
{
    for (int32_t i = 0; i < LBL_COUNT; ++i) {
        m_pLabels[i] = dynamic_cast<CHUDLabel*>(FindChildByName(kValuesLabels[i].szControl));
        if (!m_pLabels[i]) {
            LogLoadControlFailed(kValuesLabels[i].szMember, "PanelProperty", __LINE__);
            return 0;
        }
    }
    // Taken before any refresh can recolour the label, because RefreshSin puts this style back
    // once the value is under the limit.
    m_pSinColour = m_pLabels[LBL_SIN]->GetColorStyle();
    return 1;
}

// A full record refreshes both parts, while an ordinary update leaves the sin label to its own
// event. Returns 1 in every case.
uint32_t PanelProperty::OnEvent(uint32_t eventId, IMessageReader*)
{
    switch (eventId) {
    case INLMSG_CHAR_DATA:
        RefreshSin();
        RefreshValues();
        break;
    case INLMSG_CHAR_DATA_UPDATE:
        RefreshValues();
        break;
    case kValuesEventSin:
        RefreshSin();
        break;
    case INLMSG_S2C_PLAYER_LOGOUT:
        m_nLastSin = -1;
        break;
    default:
        break;
    }
    return 1;
}

void PanelProperty::RefreshSin()
{
    const CHAR_DATA* data = ValuesCharData();
    // Still null if an event arrives before OnInitPanel has bound the labels.
    CHUDLabel* label = m_pLabels[LBL_SIN];
    if (!data || !label)
        return;
    const int32_t sin = int32_t(data->nSin);
    m_nLastSin = sin;
    ValuesSet(label, "IDS_DLG_PROPERTY_VALUE_SIN", sin);
    // 499 takes this branch and 500 does not. The style has to be restored here, as an earlier
    // refresh may have set the warning colour.
    if (sin < kValuesSinLimit) {
        label->SetTipsText(GetHUDString("IDS_DLG_PROPERTY_HINT_SIN"), true);
        label->SetColorStyle(m_pSinColour);
        return;
    }
    std::u16string duration;
    FormatDuration(duration, SinFadeSeconds(sin), 2);
    label->SetTipsText(GetHUDString("IDS_DLG_PROPERTY_VALUE_SINTIME") + duration, true);
    // Without the colour resource the label keeps its present style; caption and tip are already
    // set.
    if (const HUDColorStyle* colour = GetHUDRes() ? GetHUDRes()->GetColorStyle(kValuesSinColour) : nullptr)
        label->SetColorStyle(colour);
}

// Rewrites every label except the sin one, so no value is left over from an earlier record.
// Without a player record all of them stay as they are.
void PanelProperty::RefreshValues()
{
    const CHAR_DATA* data = ValuesCharData();
    if (!data || !m_pLabels[LBL_EXP])
        return;
    const int32_t level = int32_t(data->nLevel);
    const RaceLevelTemplate* record =
        g_pDataTemplate ? g_pDataTemplate->GetRaceLevelTemplate(data->nRace, level) : nullptr;

    // 1. Experience still needed.
    const int64_t need = record ? int64_t(record->iNextLevelExp) : 0;
    const int64_t experience = int64_t(data->nExperience);
    // Does not go below 0: a need of 1000 with 400 held shows 600, with 1200 held it shows 0. A
    // level without a record has a need of 0 and so shows 0 as well.
    ValuesSet(m_pLabels[LBL_EXP], "IDS_DLG_PROPERTY_VALUE_LEVELUP_EXP",
              int32_t(experience < need ? need - experience : 0));

    // 2. Vital values, level, clan, guild and province.
    ValuesSet(m_pLabels[LBL_HP], "IDS_DLG_PROPERTY_VALUE_HP", int32_t(data->nHp), int32_t(data->nMaxHp));
    ValuesSet(m_pLabels[LBL_MP], "IDS_DLG_PROPERTY_VALUE_MP", int32_t(data->nMp), int32_t(data->nMaxMp));
    ValuesSet(m_pLabels[LBL_LEVEL], "IDS_DLG_PROPERTY_VALUE_LEVEL", level);
    ValuesSet(m_pLabels[LBL_GUILD], "IDS_DLG_PROPERTY_VALUE_GUILD", ValuesName(data->szGangName));
    // Stays empty without the template data; the label is then formatted with a blank name.
    std::u16string province;
    if (g_pDataTemplate)
        g_pDataTemplate->GetProvinceName(province, int32_t(data->nProvinceId));
    ValuesSet(m_pLabels[LBL_PROVINCE], "IDS_DLG_PROPERTY_VALUE_PROVINCE", province);

    // 3. Combat power and its tip.
    ValuesSet(m_pLabels[LBL_TOTAL_FIGHT], "IDS_DLG_PROPERTY_VALUE_TOTAL_FIGHT", int32_t(data->nAttack));
    RefreshCombatPowerTip(*data);

    // 4. Speeds.
    ValuesSet(m_pLabels[LBL_MOVE_SPEED], "IDS_DLG_PROPERTY_VALUE_MOVE_SPEED", int32_t(data->nMoveSpeed));
    // The record holds a factor and the label shows a percentage: 1.25 becomes 125.
    ValuesSet(m_pLabels[LBL_ATK_SPEED], "IDS_DLG_PROPERTY_VALUE_ATTACK_SPEED",
              double(data->fAttackSpeed * 100.0f));

    // 5. Attack, defence and their tips.
    ValuesSet(m_pLabels[LBL_PHY_ATTACK], "IDS_DLG_PROPERTY_VALUE_PHYSICAL_ATTACK", int32_t(data->nPhyAttackMin),
              int32_t(data->nPhyAttackMax));
    ValuesSet(m_pLabels[LBL_MGC_ATTACK], "IDS_DLG_PROPERTY_VALUE_MAGIC_ATTACK", int32_t(data->nMgcAttackMin),
              int32_t(data->nMgcAttackMax));
    const int32_t phyDef = int32_t(data->nPhyDefence);
    const int32_t mgcDef = int32_t(data->nMgcDefence);
    ValuesSet(m_pLabels[LBL_PHY_DEF], "IDS_DLG_PROPERTY_VALUE_PHYSICAL_DEF", phyDef);
    ValuesSet(m_pLabels[LBL_MGC_DEF], "IDS_DLG_PROPERTY_VALUE_MAGIC_DEF", mgcDef);
    // Both defence tips are worked out for the player's own level, so they change on a level up
    // even if the defence does not.
    m_pLabels[LBL_PHY_DEF]->SetTipsText(
        ValuesText("IDS_DLG_PROPERTY_VALUE_PHYSICAL_DEF_HINT", level, DefenceReduction(level, phyDef)), true);
    m_pLabels[LBL_MGC_DEF]->SetTipsText(
        ValuesText("IDS_DLG_PROPERTY_VALUE_MAGIC_DEF_HINT", level, DefenceReduction(level, mgcDef)), true);

    // 6. What the character record does not hold shows nothing: the SP, the
    // clan name, the fatigue, the HP and MP levels, the regains, the attack
    // speed level, and every hit, dodge, critical and toughness level and
    // rate (with the rate tips they would give).
    for (const int32_t label :
         {LBL_SP, LBL_CLAN, LBL_FATIGUE, LBL_HP_LEVEL, LBL_HP_REGAIN, LBL_MP_LEVEL, LBL_MP_REGAIN, LBL_SP_REGAIN,
          LBL_ATK_SPEED_LEVEL, LBL_PHY_ATK_LV, LBL_PHY_HIT_LV, LBL_PHY_DODGE_LV, LBL_PHY_KNOCK_LV, LBL_PHY_TOUGH_LV,
          LBL_MGC_ATK_LV, LBL_MGC_HIT_LV, LBL_MGC_DODGE_LV, LBL_MGC_KNOCK_LV, LBL_MGC_TOUGH_LV, LBL_PHY_HIT_RATE,
          LBL_PHY_DODGE_RATE, LBL_PHY_KNOCK_RATE, LBL_MGC_HIT_RATE, LBL_MGC_DODGE_RATE, LBL_MGC_KNOCK_RATE})
        ValuesClear(m_pLabels[label]);
}

// Compares the player's combat power with the monster figure for the same level. When there is
// none, marked by -1, the tip keeps its earlier text.
void PanelProperty::RefreshCombatPowerTip(const CHAR_DATA& data)
{
    const int32_t level = int32_t(data.nLevel);
    const int32_t tao = g_pDataTemplate ? g_pDataTemplate->GetMonsterTao(level) : -1;
    if (tao == -1)
        return;
    const double v = CombatPowerAdvantage(int32_t(data.nAttack), tao);
    std::u16string bound;
    // Comparing doubles exactly works here because std::clamp returns the bound itself when the
    // value lies beyond it. A result such as -0.79 matches neither bound and leaves the extra text
    // empty.
    if (v == -0.8)
        bound = GetHUDString("IDS_DLG_PROPERTY_VALUE_ADDREACH_LOWBOUND");
    else if (v == 1.0)
        bound = GetHUDString("IDS_DLG_PROPERTY_VALUE_ADDREACH_UPBOUND");
    // The percentage and its bound text are passed twice, filling two pairs of places in the hint:
    // a lead of 50 gives about 41.9 in both.
    m_pLabels[LBL_TOTAL_FIGHT]->SetTipsText(
        ValuesText("IDS_DLG_PROPERTY_VALUE_TOTAL_FIGHT_HINT", level, v * 100.0, bound, v * 100.0, bound), true);
}
