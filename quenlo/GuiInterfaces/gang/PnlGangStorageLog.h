// The item log and the money log tabs of the gang storehouse: the newest
// storehouse operations of their kinds as lines of text, newest first.
// Two instances of one class that differ by their kind; refilled whenever
// the log changes, emptied at logout.
#pragma once

#include <cstdint>
#include <string>

#include "HUDPanel.h"

class CHUDButton;
class CHUDLabel;
class CHUDMultilineEditBox;
class IMessageReader;
struct GANG_STORE_OP_RECORD;

class PnlGangStorageLog : public CHUDPanel {
public:
    enum : int32_t { kItemLog = 0, kMoneyLog = 1 };

    explicit PnlGangStorageLog(CHUDContainer* parent);
    ~PnlGangStorageLog() override;
    int OnInitPanel() override;

    void SetKind(int32_t kind) { m_nKind = kind; }
    int32_t GetKind() const { return m_nKind; }
    void Fill();
    // The line of one record (empty for the kinds without a line, and when
    // the time cannot be converted).
    static std::u16string FormatRecord(const GANG_STORE_OP_RECORD& record);

    CHUDMultilineEditBox* GetTextBox() const { return m_pEdt; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    int32_t m_nKind = kItemLog;
    CHUDWindow* m_pFrm = nullptr;
    CHUDButton* m_pBtnPageUp = nullptr;
    CHUDButton* m_pBtnPageDown = nullptr;
    CHUDWindow* m_pFrmPageBG = nullptr;
    CHUDLabel* m_pLblPage = nullptr;
    CHUDMultilineEditBox* m_pEdt = nullptr;
};
