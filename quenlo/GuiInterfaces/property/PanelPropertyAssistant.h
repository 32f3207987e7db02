// The assistant tab of the property dialog. Its upper half sets up
// automatic recovery (the eat button and, for HP and MP, a threshold in
// points or percent and the item to use); its lower half automatic battle
// (three skill slots with their cast rule, the fight radius, the talisman
// XP options, automatic repair, the pick-up window, two presets and the
// start/stop button). It owns both engines, keeps their settings records in
// step with the controls, the character's profile and the game server, and
// forwards to them the notifications they need. The property dialog reaches
// the assistant only through this tab.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "AssistBattle.h"
#include "AssistRecover.h"
#include "HUDPanel.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDLabel;
class CHUDNumberEditBox;
class CHUDRadioButton;
class CHUDSlot;
class CSlotObject;
class CTimer;
class IMessageReader;
struct ItemBlock;

class PanelPropertyAssistant;
inline PanelPropertyAssistant* g_pPanelPropertyAssistant = nullptr;

class PanelPropertyAssistant : public CHUDPanel {
public:
    static constexpr uint32_t kSaveIntervalMs = 60000;
    static constexpr int32_t kMaxRadius = 4000;
    // The server copy's text is read within this many bytes (it carries at
    // most 256).
    static constexpr uint32_t kSettingTextBytes = 257;
    static constexpr size_t kSpellSlots = AssistBattleSetting::kSlots;
    static constexpr size_t kRecoverRows = AssistRecoverSetting::kEntries;

    explicit PanelPropertyAssistant(CHUDContainer* parent);
    ~PanelPropertyAssistant() override;
    void OnPanelShow() override;
    void OnPanelHide() override;
    int OnInitPanel() override;

    // What the property dialog forwards.
    void SetAutoFight(bool on);
    bool IsAutoFighting() const { return m_bFighting; }
    void CastDuringAutoFight(int32_t spellId) { m_pBattle->CastManual(spellId); }
    // Slot indexes 2, 3 and 4 are skill slots 0, 1 and 2.
    void SetAssistSpellSlot(CSlotObject* object, int32_t slotIndex);
    void SetRecoverItem(const ItemBlock* item, int32_t row);
    // Whether recovery uses items of the template.
    bool UsesRecoverItem(uint32_t templateId) const;
    void LoadAssistSettings();
    void SaveBattleSettings();
    void SaveRecoverSettings();
    // The per-frame work of the dialog, shown or hidden.
    void OnDialogUpdate();
    // INLMSG_SAVE_CHAR_SETTING with the changed records, when any changed.
    void SendChangedSettings();

    CAssistBattle& GetBattle() { return *m_pBattle; }
    CAssistRecover& GetRecover() { return *m_pRecover; }
    bool IsBattleLoaded() const { return m_bBattleLoaded; }

    struct RecoverUI {
        CHUDButton* m_pBtnAutoEat = nullptr;
        CHUDRadioButton* m_pRadPoint[kRecoverRows] = {};
        CHUDRadioButton* m_pRadPercent[kRecoverRows] = {};
        CHUDNumberEditBox* m_pEdtPoint[kRecoverRows] = {};
        CHUDNumberEditBox* m_pEdtPercent[kRecoverRows] = {};
        CHUDSlot* m_pSlotArray[kRecoverRows] = {};
    };
    struct FightUI {
        CHUDSlot* m_pSlotSpell[kSpellSlots] = {};
        CHUDRadioButton* m_pRadAllAlong[kSpellSlots] = {};
        CHUDRadioButton* m_pRadFrequency[kSpellSlots] = {};
        CHUDNumberEditBox* m_pEdtFrequency[kSpellSlots] = {};
        CHUDCheckBox* m_pChkAutoTrump = nullptr;
        CHUDCheckBox* m_pChkAutoTrumpFirst = nullptr;
        CHUDCheckBox* m_pChkAutoRepair = nullptr;
        CHUDNumberEditBox* m_pEdtAreaRadius = nullptr;
        CHUDLabel* m_pLblTime = nullptr;
        CHUDButton* m_pBtnAutoPickUp = nullptr;
        CHUDButton* m_pBtnAutoFight = nullptr;
        CHUDButton* m_pBtnAuto1 = nullptr;
        CHUDButton* m_pBtnAuto2 = nullptr;
    };
    const RecoverUI& GetRecoverUI() const { return m_RecoverUI; }
    const FightUI& GetFightUI() const { return m_FightUI; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void OnServerCopy(IMessageReader* reader);
    void OnFightButton();
    void OnEatButton();
    void OnAutoTrumpChanged();
    void OnRadiusChanged();
    void ApplyPreset(int preset);
    void StartFight();
    void StopFight();
    void AutoRepairWhenDue();
    void OnSaveTimer(CTimer* timer);

    void ReadBattle(AssistBattleSetting& setting) const;
    void WriteBattle(const AssistBattleSetting& setting);
    void ReadRecover(AssistRecoverSetting& setting) const;
    void WriteRecover(const AssistRecoverSetting& setting);
    void PutRecoverItem(size_t row, uint32_t templateId, const char* key);
    void RefreshRecoverSlots();
    void ShowRecoverCooldowns();
    static void OnItemReplaced(void* context, size_t entry, const ItemBlock* item);

    RecoverUI m_RecoverUI;
    FightUI m_FightUI;
    std::unique_ptr<CAssistRecover> m_pRecover;
    std::unique_ptr<CAssistBattle> m_pBattle;
    bool m_bFighting = false;
    bool m_bRecoverLoaded = false;
    bool m_bBattleLoaded = false;
    bool m_bRecoverChanged = false;
    bool m_bBattleChanged = false;
    bool m_bEatOn = false;
    bool m_bFightOn = false;
    // The template shown in each recovery slot (0 for none).
    uint32_t m_nRecoverTemplate[kRecoverRows] = {};
    CTimer* m_pSaveTimer = nullptr;
};
