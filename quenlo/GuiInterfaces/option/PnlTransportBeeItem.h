// One row of the teleport records window: one position record, with the
// actions record here, show on the big map, rename and teleport. The rows
// share one confirmation box.
#pragma once

#include <cstdint>
#include <string>

#include "HUDPanel.h"

class CHUDButton;
class CHUDFrame;
class CHUDLabel;
class TKyvMessageBox;
struct BeeRecord;

class PnlTransportBeeItem : public CHUDPanel {
public:
    static constexpr uint32_t kFlagFlying = 0x800;
    static constexpr uint32_t kFlagDead = 0x400000;
    static constexpr int32_t kNameMaxLength = 32;
    // Uses left up to this many are named in the teleport question.
    static constexpr int32_t kRemainingUsesShown = 5;

    explicit PnlTransportBeeItem(CHUDContainer* parent);
    ~PnlTransportBeeItem() override;
    int OnInitPanel() override;

    void SetRecordIndex(int32_t index) { m_nRecordIndex = index; }
    int32_t GetRecordIndex() const { return m_nRecordIndex; }
    bool HasRecord() const { return m_bHasRecord != 0; }

    void SetEmpty();
    void SetName(const char* name);
    void SetDefaultName(const char* mapName, int32_t x, int32_t z);
    // The record's own name, else the default name from its map; empty
    // when neither is known.
    static std::u16string GetDisplayName(const BeeRecord* record);
    // The default name's coordinates: the position on the map's picture.
    static int32_t MapPosToDisplay(float value, float axisX, float axisY);

    // The shared confirmation box while one is open, else null.
    static TKyvMessageBox*& SharedConfirmBox();

    void OnRecord();
    void OnShowOnMap();
    void OnRename();
    void OnTransmit();

    CHUDLabel* GetNameLabel() const { return m_pLblName; }
    CHUDButton* GetRecordButton() const { return m_pBtnRecord; }
    CHUDButton* GetShowButton() const { return m_pBtnPreview; }
    CHUDButton* GetRenameButton() const { return m_pBtnRename; }
    CHUDButton* GetTransmitButton() const { return m_pBtnTransmit; }

private:
    TKyvMessageBox* AskConfirm(const std::u16string& text, void (PnlTransportBeeItem::*onOk)(TKyvMessageBox*));
    void SendRecord(TKyvMessageBox* box);
    void SendTransmit(TKyvMessageBox* box);
    void SetRowEnabled(bool enabled);

    int32_t m_nRecordIndex = 0;
    int32_t m_bHasRecord = 0;
    CHUDFrame* m_pFrmBlank = nullptr;
    CHUDFrame* m_pFrmBg = nullptr;
    CHUDLabel* m_pLblName = nullptr;
    CHUDButton* m_pBtnRecord = nullptr;
    CHUDButton* m_pBtnPreview = nullptr;
    CHUDButton* m_pBtnRename = nullptr;
    CHUDButton* m_pBtnTransmit = nullptr;
};
