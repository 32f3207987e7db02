// The property window's talisman tab: one of the three worn talismans,
// picked by radio buttons, with its slot, name, type, level, experience
// still needed, level limit, spirit consumption, savvy, compose counts, five
// attributes with their aptitudes, fight value and three spells (each with
// an abandon button); the player's spirit, stored talisman experience and
// cultivation countdown, and the button that starts or cancels cultivation.
// One instance, made by the property window.
#pragma once

#include <cstdint>

#include "HUDPanel.h"
#include "ItemDAO.h"
#include "TrumpSpec.h"

class CHUDButton;
class CHUDDialog;
class CHUDLabel;
class CHUDMessage;
class CHUDRadioButton;
class CHUDSlot;
class IMessageReader;

class PanelPropertyTrump;
inline PanelPropertyTrump* g_pPanelPropertyTrump = nullptr;

class PanelPropertyTrump : public CHUDPanel {
public:
    static constexpr int32_t kTalismans = 3;
    static constexpr int32_t kSpellRows = 3;
    static constexpr int32_t kFirstPosition = 11;

    explicit PanelPropertyTrump(CHUDDialog* parent);
    ~PanelPropertyTrump() override;
    int Render(CHUDRenderMessage* message) override;
    int OnInitPanel() override;

    // The selected talisman's display, and the talisman bar's visibility.
    void Refresh();
    void RefreshPlayerFigures();
    void Select(int32_t index);
    void ClearDisplay();
    void OnCultivateClick();
    void OnAbandonClick(int32_t row);

    int32_t GetSelected() const { return m_nSelected; }
    uint8_t GetCultivateState() const { return m_byState; }
    int32_t GetRemainingSeconds() const { return m_nRemainSeconds; }
    CHUDSlot* GetTrumpSlot() const { return m_pSlotTrump; }
    CHUDSlot* GetSpellSlot(int32_t row) const { return row >= 0 && row < kSpellRows ? m_pSlotSpell[row] : nullptr; }
    CHUDLabel* GetSpellLabel(int32_t row) const { return row >= 0 && row < kSpellRows ? m_pLblSpell[row] : nullptr; }
    CHUDButton* GetAbandonButton(int32_t row) const
    {
        return row >= 0 && row < kSpellRows ? m_pBtnAbandon[row] : nullptr;
    }
    CHUDRadioButton* GetRadio(int32_t i) const { return i >= 0 && i < kTalismans ? m_pRadTrump[i] : nullptr; }
    CHUDButton* GetCultivateButton() const { return m_pBtnCultivate; }
    // A label by the control's name without its "DlgProperty_PanelTrump_"
    // prefix ("LblLevel"), null for an unknown name.
    CHUDLabel* GetLabel(const char* shortName) const;

    // The frame clock's share of the countdown, for every instance.
    static float s_fAccumulator;

private:
    friend struct PanelPropertyTrumpRows;

    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void ShowDetails(const ITEM_INSTANCE& item, const TrumpDetail& record);
    void ClearSpellRow(int32_t row);
    void RefreshSpiritColour();
    void RefreshTimeLabel();
    void SetTrumpUsable(uint32_t position, bool usable);
    void OnSlotDragQuery(CHUDMessage* message);
    void OnSlotDrop(CHUDMessage* message);
    void OnSlotRightClick();

    CHUDLabel* m_pLblStorageExp = nullptr;
    CHUDLabel* m_pLblCultivateTime = nullptr;
    CHUDLabel* m_pLblSpiritValue = nullptr;
    CHUDLabel* m_pLblName = nullptr;
    CHUDLabel* m_pLblType = nullptr;
    CHUDLabel* m_pLblLevel = nullptr;
    CHUDLabel* m_pLblMutationLevel = nullptr;
    CHUDLabel* m_pLblNeedExp = nullptr;
    CHUDLabel* m_pLblLevelLimit = nullptr;
    CHUDLabel* m_pLblTitleLimit = nullptr;
    CHUDLabel* m_pLblSpiritConsume = nullptr;
    CHUDLabel* m_pLblGenius = nullptr;
    CHUDLabel* m_pLblComposeTimes = nullptr;
    CHUDLabel* m_pLblRemainComposeTimes = nullptr;
    CHUDLabel* m_pLblPhysicalAttack = nullptr;
    CHUDLabel* m_pLblAptitudePhysicalAttack = nullptr;
    CHUDLabel* m_pLblMagicAttack = nullptr;
    CHUDLabel* m_pLblAptitudeMagicAttack = nullptr;
    CHUDLabel* m_pLblPhysicalDefend = nullptr;
    CHUDLabel* m_pLblAptitudePhysicalDefend = nullptr;
    CHUDLabel* m_pLblMagicDefend = nullptr;
    CHUDLabel* m_pLblAptitudeMagicDefend = nullptr;
    CHUDLabel* m_pLblHPRegain = nullptr;
    CHUDLabel* m_pLblAptitudeHP = nullptr;
    CHUDLabel* m_pLblFightValue = nullptr;
    CHUDButton* m_pBtnCultivate = nullptr;
    CHUDSlot* m_pSlotTrump = nullptr;
    CHUDSlot* m_pSlotSpell[kSpellRows] = {};
    CHUDLabel* m_pLblSpell[kSpellRows] = {};
    CHUDLabel* m_pLblSpellLevel[kSpellRows] = {};
    CHUDRadioButton* m_pRadTrump[kTalismans] = {};
    CHUDButton* m_pBtnAbandon[kSpellRows] = {};

    int32_t m_nSelected = 0;
    uint32_t m_nSpellIds[kSpellRows] = {};
    TrumpDetail m_Cache[kTalismans];
    // The talisman items of the cached records: the talisman template is
    // found through the item.
    ITEM_INSTANCE m_CacheItem[kTalismans] = {};
    uint8_t m_byState = 1;
    int32_t m_nRemainSeconds = 0;
};
