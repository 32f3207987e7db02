// The teleport records window: the character's position records (8 for
// everyone, up to 12 more the player opens), one row each, the uses left
// of the teleport item, the opening of further records and the server's
// error answers. Shown when the server answers the teleport item's use.
// One instance, made with the world screen.
//
// CMemoryItemPrompt answers the server's questions about a memory item
// (record the position here, or travel to the stored one) with a blocking
// OK / cancel box.
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"
#include "HUDEventSource.h"

class CHUDButton;
class CHUDFrame;
class CHUDLabel;
class CHUDListView;
class IMessageReader;
class PnlTransportBeeItem;
class TKyvMessageBox;

class DlgTransportBee;
inline DlgTransportBee* g_pDlgTransportBee = nullptr;

class DlgTransportBee : public CHUDDialog {
public:
    static constexpr int32_t kBaseRecords = 8;
    static constexpr int32_t kMaxExtraRecords = 12;
    static constexpr uint32_t kPlayerStatus = 1029;
    static constexpr int32_t kRecordContainer = 25;
    // The operations of the record request and the server's answer.
    enum EOperation : uint32_t { kOpRecord = 0, kOpRename = 2, kOpOpen = 4, kOpClose = 5 };

    DlgTransportBee();
    ~DlgTransportBee() override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

    // The opened extra records of the player's character record, 0 to 12.
    static int32_t GetExtraRecordCount();
    // The opened extra records the window goes by, 0 to 12: the character
    // record's count, or the extra rows when there are more.
    int32_t GetOpenedRecordCount() const;
    void BuildRows();
    void AddRow();
    void RefreshRows();
    void OpenRecord();
    void ShowError(const std::u16string& caption, const std::u16string& text);
    // The row (or its child of that name) of the record named by
    // "...&map&x&z[&child]"; null when hidden, malformed or not found.
    CHUDWindow* FindRowForGuide(const char* text);

    int32_t GetRowCount() const;
    PnlTransportBeeItem* GetRow(int32_t position) const;
    CHUDLabel* GetCountLabel() const { return m_pLblCount; }
    CHUDButton* GetOpenButton() const { return m_pBtnAddGrid; }
    CHUDButton* GetCloseButton() const { return m_pBtnClose; }
    CHUDButton* GetCloseBottomButton() const { return m_pBtnCloseBottom; }
    CHUDButton* GetHelpButton() const { return m_pBtnHelp; }
    TKyvMessageBox* GetErrorBox() const { return m_pErrorBox; }

private:
    PnlTransportBeeItem* CreateRow();
    void AppendRow(int32_t recordIndex);
    void UpdateOpenButton();
    void OnOperationResponse(IMessageReader* reader);
    void UpdateCount();

    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDFrame* m_pFrm = nullptr;
    CHUDFrame* m_pFrmListBG = nullptr;
    CHUDLabel* m_pLblCount = nullptr;
    CHUDListView* m_pLstv = nullptr;
    CHUDButton* m_pBtnCloseBottom = nullptr;
    CHUDButton* m_pBtnAddGrid = nullptr;
    TKyvMessageBox* m_pErrorBox = nullptr;
    int32_t m_nNextRowId = 0;
};

class CMemoryItemPrompt : public CHUDEventSource {
public:
    enum EAnswer : uint32_t { kRecordConfirmed = 0, kRecordCancelled = 1, kTravelConfirmed = 2, kTravelCancelled = 3 };

    ~CMemoryItemPrompt() override;
    static CMemoryItemPrompt* GetInstance();
    // Registers the question's handler; true.
    static bool Init();

    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);
    // The travel question's text for the memory item in that bag slot.
    static std::u16string MakeTravelText(uint32_t slot);

private:
    CMemoryItemPrompt() = default;
};
