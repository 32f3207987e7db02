// The upgrade tab of the item alteration window: raises the star level of
// one equipment item with upgrade tools (more tools, a higher chance), to a
// chosen target level in auto mode, optionally protected by ensure tools;
// shows the server's chant and can call it off.
#pragma once

#include <cstdint>
#include <string>

#include "HUDPanel.h"
#include "SlotRecords.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDComboBox;
class CHUDLabel;
class CHUDProgressBar;
class CHUDRadioButton;
class CHUDSlot;
class IMessageReader;
struct EquipAttrTemplate;
struct ItemAlterationTemplate;

class PanelItemAlterationUpgrade : public CHUDPanel {
public:
    enum EState : int32_t { kEmpty = 0, kReady = 1, kRequestSent = 2, kChanting = 3, kCancelSent = 4 };
    // The best upgrade tool there is: tools are accepted from the record's
    // own tool up to this template id.
    static constexpr uint32_t kBestToolTemplate = 75110;
    static constexpr int32_t kMaxTargets = 10;
    static constexpr int32_t kMaxTools = 4;
    static constexpr uint32_t kMainDropKind = 31;
    static constexpr uint32_t kToolDropKind = 32;
    static constexpr uint32_t kEnsureDropKind = 33;

    explicit PanelItemAlterationUpgrade(CHUDContainer* parent);
    ~PanelItemAlterationUpgrade() override;
    int OnInitPanel() override;
    void Show(bool show) override;
    int Render(CHUDRenderMessage* message) override;
    void OnPanelShow() override;
    void OnPanelHide() override;

    // A refusal hands back its string key (empty when there is none to show).
    bool CheckItem(const ItemImage& item, std::string& key, bool bagRequired);
    void Reset();
    void SetItem(const ItemImage& item);
    // A refusal hands back its system message id (-1 when there is none).
    bool CheckTool(const ItemImage& item, int32_t& messageId);
    void SetTool(const ItemImage& item);
    bool IsEnsureToolItem(const ItemImage& item) const;
    void PutEnsureTool(const ItemImage& item);

    void OnUpgradeClicked();
    void OnToolCountChanged();
    void OnModeChanged();
    void OnTargetChanged();
    void OnEnsureBoxChanged();

    int32_t GetState() const { return m_nState; }
    int32_t GetToolCount() const { return m_nTools; }
    const ItemAlterationTemplate* GetRecord() const;
    const EquipAttrTemplate* GetTarget() const;
    const ItemImage* GetItem() const { return m_Copy.nTemplateId ? &m_Copy : nullptr; }
    const ItemImage& GetPreview() const { return m_Preview; }
    int32_t GetEnsureIndex() const { return m_nEnsureIndex; }
    bool IsChanting() const { return m_bChanting; }

private:
    void SetState(int32_t state);
    void ShowItem(const ItemImage* item, bool notice);
    // Puts or refreshes the main item, then the ensure slot.
    void PlaceItem(const ItemImage& item, bool notice);
    void ShowTool(int32_t templateId);
    void ShowLabels();
    void RebuildTargets();
    void RebuildPreview();
    void EmptyEnsureSlot();
    uint32_t EnsureTemplate() const;
    bool AcceptEnsureTool(const ItemImage& item, bool store, bool report);
    void RefreshEnsureSlot();
    void AutoFillEnsure();
    bool IsStillUpgradable(const ItemImage& item) const;
    // The main item as its bag slot holds it now; null when it left.
    const ItemImage* ReadBackItem() const;
    uint32_t ToolTemplate() const;
    uint32_t BagCount(uint32_t templateId) const;
    void StartChant();
    void StopChant();
    void SendCancel();
    void EnableTargetBox();
    uint32_t OnRunEnded(uint32_t eventId, IMessageReader* reader);
    uint32_t OnChantStart(uint32_t eventId, IMessageReader* reader);
    uint32_t OnChantStop(uint32_t eventId, IMessageReader* reader);
    uint32_t OnSucceeded(uint32_t eventId, IMessageReader* reader);
    uint32_t OnItemUpdate(uint32_t eventId, IMessageReader* reader);

    CHUDSlot* m_pSlotMainItem = nullptr;
    CHUDLabel* m_pLblProbit = nullptr;
    CHUDLabel* m_pLblPay = nullptr;
    CHUDSlot* m_pSlotTool = nullptr;
    CHUDSlot* m_pSlotResult = nullptr;
    CHUDRadioButton* m_pRadManual = nullptr;
    CHUDRadioButton* m_pRadAuto = nullptr;
    CHUDProgressBar* m_pPbrProgress = nullptr;
    CHUDButton* m_pBtnUpgrade = nullptr;
    CHUDComboBox* m_pCbxConsumeValue = nullptr;
    CHUDComboBox* m_pCbxStarValue = nullptr;
    CHUDCheckBox* m_pChkUseEnsureTool = nullptr;
    CHUDSlot* m_pSlotEnsureTool = nullptr;
    CHUDLabel* m_pLblPay1 = nullptr;

    uint32_t m_nRecordId = 0;
    bool m_bHasRecord = false;
    uint32_t m_nTargetId = 0;
    bool m_bHasTarget = false;
    int32_t m_nTools = kMaxTools;
    int32_t m_nToolEntry = kMaxTools - 1;
    int32_t m_nChosenTool = -1;
    ItemImage m_Copy{};
    ItemImage m_Preview{};
    int32_t m_nState = kEmpty;
    int32_t m_nEnsureIndex = -1;
    int32_t m_nLockedMain = -1;
    int32_t m_nEnsureTemplate = -1;
    int32_t m_nLockedTool = -1;
    int32_t m_nLockedEnsure = -1;
    bool m_bChanting = false;
    float m_fChantStart = 0.0f;
    bool m_bAuto = false;
};
