#include "PanelProperty.h"

#include <algorithm>
#include <cmath>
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

namespace propw = property_words;

constexpr uint32_t kValuesEventSin = 768 + propw::kSin;
constexpr int32_t kValuesSinColour = 1214;
constexpr int32_t kValuesSinLimit = 500;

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

const uint32_t kValuesEvents[] = {INLMSG_CHAR_DATA, INLMSG_CHAR_DATA_UPDATE, kValuesEventSin,
                                  INLMSG_S2C_PLAYER_LOGOUT};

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

std::u16string ValuesName(const CHAR_DATA& data, int word)
{
    std::u16string wide;
    MultiByteToWide(propw::Text(data, word, 36).c_str(), wide, true);
    return wide.empty() ? GetHUDString("IDS_NONE") : wide;
}

const CHAR_DATA* ValuesCharData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

} // namespace

double CombatPowerAdvantage(int32_t combatPower, int32_t monsterTao)
{
    const int64_t d = std::clamp<int64_t>(int64_t(combatPower) - monsterTao, -300, 300);
    return std::clamp(std::exp(0.007 * double(d)) - 1.0, -0.8, 1.0);
}

double DefenceReduction(int32_t level, int32_t defence)
{
    // The products wrap as the 32-bit server values do; unsigned, so that
    // no level overflows a signed product.
    const uint32_t l = uint32_t(level);
    const uint32_t cube = l * l * l;
    const uint32_t square = l * l;
    const uint32_t linear = 19695u * l;
    const double d = double(defence);
    return 95.0 * d / (d + 1.0 + 0.0001 * (48.884 * double(cube) + 2475.611 * double(square) + double(linear)));
}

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

PanelProperty::~PanelProperty()
{
    if (g_pPanelProperty == this)
        g_pPanelProperty = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kValuesEvents)
            events->Unregister(eventId, this);
}

int PanelProperty::OnInitPanel()
{
    for (int32_t i = 0; i < LBL_COUNT; ++i) {
        m_pLabels[i] = dynamic_cast<CHUDLabel*>(FindChildByName(kValuesLabels[i].szControl));
        if (!m_pLabels[i]) {
            LogLoadControlFailed(kValuesLabels[i].szMember, "PanelProperty", __LINE__);
            return 0;
        }
    }
    m_pSinColour = m_pLabels[LBL_SIN]->GetColorStyle();
    return 1;
}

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
    CHUDLabel* label = m_pLabels[LBL_SIN];
    if (!data || !label)
        return;
    const int32_t sin = propw::Int(*data, propw::kSin);
    m_nLastSin = sin;
    ValuesSet(label, "IDS_DLG_PROPERTY_VALUE_SIN", sin);
    if (sin < kValuesSinLimit) {
        label->SetTipsText(GetHUDString("IDS_DLG_PROPERTY_HINT_SIN"), true);
        label->SetColorStyle(m_pSinColour);
        return;
    }
    std::u16string duration;
    FormatDuration(duration, SinFadeSeconds(sin), 2);
    label->SetTipsText(GetHUDString("IDS_DLG_PROPERTY_VALUE_SINTIME") + duration, true);
    if (const HUDColorStyle* colour = GetHUDRes() ? GetHUDRes()->GetColorStyle(kValuesSinColour) : nullptr)
        label->SetColorStyle(colour);
}

void PanelProperty::RefreshValues()
{
    const CHAR_DATA* data = ValuesCharData();
    if (!data || !m_pLabels[LBL_EXP])
        return;
    const uint32_t race = data->GetWord(propw::kProfession);
    const int32_t level = propw::Int(*data, propw::kLevel);
    const RaceLevelTemplate* record = g_pDataTemplate ? g_pDataTemplate->GetRaceLevelTemplate(race, level) : nullptr;

    // 1. Experience still needed.
    const int64_t need = record ? int64_t(record->iNextLevelExp) : 0;
    const int64_t experience = int64_t(data->GetWord(propw::kExperience));
    ValuesSet(m_pLabels[LBL_EXP], "IDS_DLG_PROPERTY_VALUE_LEVELUP_EXP",
              int32_t(experience < need ? need - experience : 0));

    // 2. Vital values, level, clan, guild and province.
    ValuesSet(m_pLabels[LBL_HP], "IDS_DLG_PROPERTY_VALUE_HP", propw::Int(*data, propw::kHp), propw::Int(*data, propw::kMaxHp));
    ValuesSet(m_pLabels[LBL_MP], "IDS_DLG_PROPERTY_VALUE_MP", propw::Int(*data, propw::kMp), propw::Int(*data, propw::kMaxMp));
    ValuesSet(m_pLabels[LBL_SP], "IDS_DLG_PROPERTY_VALUE_SP", propw::Int(*data, propw::kSp), int32_t(1000));
    ValuesSet(m_pLabels[LBL_LEVEL], "IDS_DLG_PROPERTY_VALUE_LEVEL", level);
    ValuesSet(m_pLabels[LBL_CLAN], "IDS_DLG_PROPERTY_VALUE_CLAN", ValuesName(*data, propw::kClanName));
    ValuesSet(m_pLabels[LBL_GUILD], "IDS_DLG_PROPERTY_VALUE_GUILD", ValuesName(*data, propw::kGangName));
    std::u16string province;
    if (g_pDataTemplate)
        g_pDataTemplate->GetProvinceName(province, propw::Int(*data, propw::kProvince));
    ValuesSet(m_pLabels[LBL_PROVINCE], "IDS_DLG_PROPERTY_VALUE_PROVINCE", province);

    // 3. Combat power and its tip.
    ValuesSet(m_pLabels[LBL_TOTAL_FIGHT], "IDS_DLG_PROPERTY_VALUE_TOTAL_FIGHT", propw::Int(*data, propw::kCombatPower));
    RefreshCombatPowerTip(*data);

    // 4. Levels, regain and speeds.
    ValuesSet(m_pLabels[LBL_HP_LEVEL], "IDS_DLG_PROPERTY_VALUE_HP_LEVEL", propw::Int(*data, propw::kHpLevel));
    ValuesSet(m_pLabels[LBL_HP_REGAIN], "IDS_DLG_PROPERTY_VALUE_HP_REGAIN", propw::Int(*data, propw::kHpRegain));
    ValuesSet(m_pLabels[LBL_MP_LEVEL], "IDS_DLG_PROPERTY_VALUE_MP_LEVEL", propw::Int(*data, propw::kMpLevel));
    ValuesSet(m_pLabels[LBL_MP_REGAIN], "IDS_DLG_PROPERTY_VALUE_MP_REGAIN", propw::Int(*data, propw::kMpRegain));
    ValuesSet(m_pLabels[LBL_SP_REGAIN], "IDS_DLG_PROPERTY_VALUE_SP_REGAIN", propw::Int(*data, propw::kSpRegain));
    ValuesSet(m_pLabels[LBL_MOVE_SPEED], "IDS_DLG_PROPERTY_VALUE_MOVE_SPEED", propw::Int(*data, propw::kMoveSpeed));
    ValuesSet(m_pLabels[LBL_ATK_SPEED], "IDS_DLG_PROPERTY_VALUE_ATTACK_SPEED",
              double(propw::Real(*data, propw::kAttackSpeed) * 100.0f));
    ValuesSet(m_pLabels[LBL_ATK_SPEED_LEVEL], "IDS_DLG_PROPERTY_VALUE_ATTACK_SPEED_LEVEL",
              propw::Int(*data, propw::kAttackSpeedLevel));

    // 5. The five physical and the five magic levels.
    const struct {
        int32_t label;
        const char* key;
        int word;
    } levels[] = {
        {LBL_PHY_ATK_LV, "IDS_DLG_PROPERTY_VALUE_PHYSICAL_ATTACK_LEVEL", propw::kPhyAttackLevel},
        {LBL_PHY_HIT_LV, "IDS_DLG_PROPERTY_VALUE_PHYSICAL_HIT_LEVEL", propw::kPhyHitLevel},
        {LBL_PHY_DODGE_LV, "IDS_DLG_PROPERTY_VALUE_PHYSICAL_DODGE_LEVEL", propw::kPhyDodgeLevel},
        {LBL_PHY_KNOCK_LV, "IDS_DLG_PROPERTY_VALUE_PHYSICAL_STRONG_HIT_LEVEL", propw::kPhyKnockLevel},
        {LBL_PHY_TOUGH_LV, "IDS_DLG_PROPERTY_VALUE_PHYSICAL_TOUGH_LEVEL", propw::kPhyToughLevel},
        {LBL_MGC_ATK_LV, "IDS_DLG_PROPERTY_VALUE_MAGIC_ATTACK_LEVEL", propw::kMgcAttackLevel},
        {LBL_MGC_HIT_LV, "IDS_DLG_PROPERTY_VALUE_MAGIC_HIT_LEVEL", propw::kMgcHitLevel},
        {LBL_MGC_DODGE_LV, "IDS_DLG_PROPERTY_VALUE_MAGIC_DODGE_LEVEL", propw::kMgcDodgeLevel},
        {LBL_MGC_KNOCK_LV, "IDS_DLG_PROPERTY_VALUE_MAGIC_STRONG_HIT_LEVEL", propw::kMgcKnockLevel},
        {LBL_MGC_TOUGH_LV, "IDS_DLG_PROPERTY_VALUE_MAGIC_TOUGH_LEVEL", propw::kMgcToughLevel},
    };
    for (const auto& row : levels)
        ValuesSet(m_pLabels[row.label], row.key, propw::Int(*data, row.word));

    // 6. Attack, defence and their tips; the rates.
    ValuesSet(m_pLabels[LBL_PHY_ATTACK], "IDS_DLG_PROPERTY_VALUE_PHYSICAL_ATTACK", propw::Int(*data, propw::kPhyAttackMin),
              propw::Int(*data, propw::kPhyAttackMax));
    ValuesSet(m_pLabels[LBL_MGC_ATTACK], "IDS_DLG_PROPERTY_VALUE_MAGIC_ATTACK", propw::Int(*data, propw::kMgcAttackMin),
              propw::Int(*data, propw::kMgcAttackMax));
    const int32_t phyDef = propw::Int(*data, propw::kPhyDefence);
    const int32_t mgcDef = propw::Int(*data, propw::kMgcDefence);
    ValuesSet(m_pLabels[LBL_PHY_DEF], "IDS_DLG_PROPERTY_VALUE_PHYSICAL_DEF", phyDef);
    ValuesSet(m_pLabels[LBL_MGC_DEF], "IDS_DLG_PROPERTY_VALUE_MAGIC_DEF", mgcDef);
    m_pLabels[LBL_PHY_DEF]->SetTipsText(
        ValuesText("IDS_DLG_PROPERTY_VALUE_PHYSICAL_DEF_HINT", level, DefenceReduction(level, phyDef)), true);
    m_pLabels[LBL_MGC_DEF]->SetTipsText(
        ValuesText("IDS_DLG_PROPERTY_VALUE_MAGIC_DEF_HINT", level, DefenceReduction(level, mgcDef)), true);
    if (record)
        RefreshRates(*data);

    // 7. Fatigue.
    if (record) {
        const int32_t fatigue = propw::Int(*data, propw::kFatigue);
        const int32_t most = int32_t(record->nMaxTireCount);
        ValuesSet(m_pLabels[LBL_FATIGUE], "IDS_DLG_PROPERTY_VALUE_FATIGUE", fatigue, most);
        m_pLabels[LBL_FATIGUE]->SetTipsText(fatigue < most ? ValuesText("IDS_DLG_PROPERTY_VALUE_FATIGUE_TIP", fatigue)
                                                           : GetHUDString("IDS_DLG_PROPERTY_VALUE_FATIGUE_MAXTIP"),
                                            true);
    }
}

void PanelProperty::RefreshCombatPowerTip(const CHAR_DATA& data)
{
    const int32_t level = propw::Int(data, propw::kLevel);
    const int32_t tao = g_pDataTemplate ? g_pDataTemplate->GetMonsterTao(level) : -1;
    if (tao == -1)
        return;
    const double v = CombatPowerAdvantage(propw::Int(data, propw::kCombatPower), tao);
    std::u16string bound;
    if (v == -0.8)
        bound = GetHUDString("IDS_DLG_PROPERTY_VALUE_ADDREACH_LOWBOUND");
    else if (v == 1.0)
        bound = GetHUDString("IDS_DLG_PROPERTY_VALUE_ADDREACH_UPBOUND");
    m_pLabels[LBL_TOTAL_FIGHT]->SetTipsText(
        ValuesText("IDS_DLG_PROPERTY_VALUE_TOTAL_FIGHT_HINT", level, v * 100.0, bound, v * 100.0, bound), true);
}

void PanelProperty::RefreshRates(const CHAR_DATA& data)
{
    const RaceLevelTemplate* record =
        g_pDataTemplate->GetRaceLevelTemplate(data.GetWord(propw::kProfession), propw::Int(data, propw::kLevel));
    if (!record)
        return;
    const struct {
        int hitLevel, dodgeLevel, knockLevel, toughLevel;
        int hitRate, dodgeRate, knockRate;
        float hitFactor, dodgeFactor, knockFactor;
        int32_t hitLabel, dodgeLabel, knockLabel, hitLvLabel, dodgeLvLabel, knockLvLabel, toughLvLabel;
        const char *hitKey, *dodgeKey, *knockKey, *hitTip, *dodgeTip, *knockTip, *toughTip;
    } sides[] = {
        {propw::kPhyHitLevel, propw::kPhyDodgeLevel, propw::kPhyKnockLevel, propw::kPhyToughLevel, propw::kPhyHitRate, propw::kPhyDodgeRate,
         propw::kPhyKnockRate, record->fPHitLevelRate, record->fPDodgeLevelRate, record->fPKnockLevelRate,
         LBL_PHY_HIT_RATE, LBL_PHY_DODGE_RATE, LBL_PHY_KNOCK_RATE, LBL_PHY_HIT_LV, LBL_PHY_DODGE_LV,
         LBL_PHY_KNOCK_LV, LBL_PHY_TOUGH_LV, "IDS_DLG_PROPERTY_VALUE_PHYSICAL_HIT_RATE",
         "IDS_DLG_PROPERTY_VALUE_PHYSICAL_DODGE_RATE", "IDS_DLG_PROPERTY_VALUE_PHYSICAL_STRONG_HIT_RATE",
         "IDS_PROP_VAL_PHY_HIT", "IDS_PROP_VAL_PHY_DODGE", "IDS_PROP_VAL_PHY_KNOCK", "IDS_PROP_VAL_PHY_TOUGH"},
        {propw::kMgcHitLevel, propw::kMgcDodgeLevel, propw::kMgcKnockLevel, propw::kMgcToughLevel, propw::kMgcHitRate, propw::kMgcDodgeRate,
         propw::kMgcKnockRate, record->fMHitLevelRate, record->fMDodgeLevelRate, record->fMKnockLevelRate,
         LBL_MGC_HIT_RATE, LBL_MGC_DODGE_RATE, LBL_MGC_KNOCK_RATE, LBL_MGC_HIT_LV, LBL_MGC_DODGE_LV,
         LBL_MGC_KNOCK_LV, LBL_MGC_TOUGH_LV, "IDS_DLG_PROPERTY_VALUE_MAGIC_HIT_RATE",
         "IDS_DLG_PROPERTY_VALUE_MAGIC_DODGE_RATE", "IDS_DLG_PROPERTY_VALUE_MAGIC_STRONG_HIT_RATE",
         "IDS_PROP_VAL_MGC_HIT", "IDS_PROP_VAL_MGC_DODGE", "IDS_PROP_VAL_MGC_KNOCK", "IDS_PROP_VAL_MGC_TOUGH"},
    };
    for (const auto& s : sides) {
        const double hit =
            double((float(propw::Int(data, s.hitLevel)) * 20.0f * s.hitFactor + propw::Real(data, s.hitRate)) * 100.0f);
        const double dodge =
            double((float(propw::Int(data, s.dodgeLevel)) * 1.0f * s.dodgeFactor + propw::Real(data, s.dodgeRate)) * 100.0f);
        const double knock =
            double((float(propw::Int(data, s.knockLevel)) * 1.0f * s.knockFactor + propw::Real(data, s.knockRate)) * 100.0f);
        const double tough = (1.0 - 1.0 / (double(propw::Int(data, s.toughLevel)) * 0.02 + 1.0)) * 100.0;
        ValuesSet(m_pLabels[s.hitLabel], s.hitKey, hit);
        ValuesSet(m_pLabels[s.dodgeLabel], s.dodgeKey, dodge);
        ValuesSet(m_pLabels[s.knockLabel], s.knockKey, knock);
        const std::u16string hitTip = ValuesText(s.hitTip, hit);
        const std::u16string dodgeTip = ValuesText(s.dodgeTip, dodge);
        const std::u16string knockTip = ValuesText(s.knockTip, knock);
        m_pLabels[s.hitLvLabel]->SetTipsText(hitTip, true);
        m_pLabels[s.hitLabel]->SetTipsText(hitTip, true);
        m_pLabels[s.dodgeLvLabel]->SetTipsText(dodgeTip, true);
        m_pLabels[s.dodgeLabel]->SetTipsText(dodgeTip, true);
        m_pLabels[s.knockLvLabel]->SetTipsText(knockTip, true);
        m_pLabels[s.knockLabel]->SetTipsText(knockTip, true);
        m_pLabels[s.toughLvLabel]->SetTipsText(ValuesText(s.toughTip, tough), true);
    }
}
