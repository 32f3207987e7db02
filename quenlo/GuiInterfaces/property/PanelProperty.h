// The property window's values tab: forty labels with the character's vital
// values, level, sin, clan and guild, fatigue, combat power and every attack
// and defence figure, and tips that turn the raw levels into percentages. It
// only reads the character record and the data tables.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

class CHUDDialog;
class CHUDLabel;
class IMessageReader;
struct CHAR_DATA;
struct HUDColorStyle;

class PanelProperty;
inline PanelProperty* g_pPanelProperty = nullptr;

class PanelProperty : public CHUDPanel {
public:
    // The labels, in binding order.
    enum ELabel : int32_t {
        LBL_EXP, LBL_HP, LBL_MP, LBL_SP, LBL_SIN, LBL_PROVINCE, LBL_LEVEL, LBL_CLAN, LBL_GUILD, LBL_FATIGUE,
        LBL_TOTAL_FIGHT, LBL_PHY_ATK_LV, LBL_PHY_HIT_LV, LBL_PHY_DODGE_LV, LBL_PHY_KNOCK_LV, LBL_PHY_TOUGH_LV,
        LBL_MGC_ATK_LV, LBL_MGC_HIT_LV, LBL_MGC_DODGE_LV, LBL_MGC_KNOCK_LV, LBL_MGC_TOUGH_LV, LBL_HP_LEVEL,
        LBL_HP_REGAIN, LBL_MP_LEVEL, LBL_MP_REGAIN, LBL_SP_REGAIN, LBL_MOVE_SPEED, LBL_ATK_SPEED,
        LBL_ATK_SPEED_LEVEL, LBL_PHY_ATTACK, LBL_PHY_DEF, LBL_PHY_HIT_RATE, LBL_PHY_DODGE_RATE, LBL_PHY_KNOCK_RATE,
        LBL_MGC_ATTACK, LBL_MGC_DEF, LBL_MGC_HIT_RATE, LBL_MGC_DODGE_RATE, LBL_MGC_KNOCK_RATE, LBL_COUNT
    };

    explicit PanelProperty(CHUDDialog* parent);
    ~PanelProperty() override;
    int OnInitPanel() override;

    // Every label but the sin label; nothing without character data.
    void RefreshValues();
    void RefreshSin();

    CHUDLabel* GetLabel(int32_t label) const { return label >= 0 && label < LBL_COUNT ? m_pLabels[label] : nullptr; }
    int32_t GetLastSin() const { return m_nLastSin; }

private:
    void RefreshCombatPowerTip(const CHAR_DATA& data);
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDLabel* m_pLabels[LBL_COUNT] = {};
    const HUDColorStyle* m_pSinColour = nullptr;
    int32_t m_nLastSin = -1;
};

// The combat power tip's value: e^(0.007 d) - 1 with d the power above the
// level's monster value bounded to +-300, the result bounded to -0.8 ... 1.
double CombatPowerAdvantage(int32_t combatPower, int32_t monsterTao);
// The share of damage a defence takes away at a level, in percent.
double DefenceReduction(int32_t level, int32_t defence);
// The seconds until a sin of 500 or more fades by one step.
int64_t SinFadeSeconds(int32_t sin);
