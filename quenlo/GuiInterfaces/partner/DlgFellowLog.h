// The partner log: who helped a partner's refining furnaces, who took their
// products and what was done to the partner. The log comes from the web
// service "/partnerrecordquery.php" on a worker thread; each record becomes
// one or more lines of rich text, and every character name is a link whose
// menu whispers, sends a social request or copies the name. One instance,
// made with the world screen; the partner state panel asks it for the log of
// the shown partner's owner.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "HUDDialog.h"
#include "RichTextBuilder.h"
#include "kyvwin.h"

class CHUDButton;
class CHUDMenu;
class CHUDRichLabel;
class CHUDScrollBar;
class IMessageReader;

// One row of the reply.
struct FellowLogRecord {
    static constexpr size_t kNameSize = 36;
    static constexpr size_t kParamsSize = 1200;
    int32_t nCharId = 0;
    int32_t nTime = 0;
    char szName[kNameSize] = {};
    int32_t nOperation = 0;
    char szParams[kParamsSize] = {};
};

class DlgFellowLog;
inline DlgFellowLog* g_pDlgFellowLog = nullptr;

class DlgFellowLog : public CHUDDialog {
public:
    using DrawsNothingWhileHiddenClass = DlgFellowLog;
    // Operations: furnace help, products taken, partner care.
    static constexpr int32_t kOpRefine = 4;
    static constexpr int32_t kOpTake = 6;
    static constexpr int32_t kOpFellow = 100;
    static constexpr int32_t kScrollStep = 10;

    DlgFellowLog();
    // Stops the query and waits for its worker, which uses the lock and the
    // list.
    ~DlgFellowLog() override;
    int OnInitDialog() override;
    int Render(CHUDRenderMessage* message) override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    void OnMouseWheel(CHUDMouseMessage* message) override;

    // Starts the query of the owner's log; nothing while one runs.
    void QueryOwner(int32_t ownerId);
    // Without waiting: when the worker has ended, its list is shown (exit
    // code 0) and the handle closed.
    void Poll();
    bool IsQueryRunning() const { return m_hQuery != nullptr; }
    // The label, content and scroll bar again from the record list.
    void Rebuild();
    // The paragraphs of one record, appended to out.
    void ComposeRecord(const FellowLogRecord& record, std::string& out);
    // A name menu command (1 whisper, 2-4 social requests, 5 copy).
    void OnMenuCommand(int32_t item);
    // A name link clicked: the name menu for it.
    void OnNameLink(const std::string& name);

    // The reply's records; false without a "query" element.
    static bool ParseReply(const std::string& body, std::vector<FellowLogRecord>& records);

    const std::string& GetContent() const { return m_strContent; }
    const std::string& GetAddress() const { return m_strAddress; }
    const std::string& GetChosenName() const { return m_strChosenName; }
    CHUDRichLabel* GetLabel() const { return m_ui.m_pRbl; }
    CHUDScrollBar* GetScrollBar() const { return m_ui.m_pScrollBarV; }
    CHUDMenu* GetMenu() const { return m_ui.m_pMenu; }
    size_t GetRecordCount();

private:
    struct WorkerBlock;
    static DWORD QueryWorker(void* parameter);
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void ScrollTo(int32_t position);

    struct {
        CHUDWindow* m_pFrm = nullptr;
        CHUDWindow* m_pFrmBG = nullptr;
        CHUDButton* m_pBtnClose = nullptr;
        CHUDButton* m_pBtnCloseMini = nullptr;
        CHUDRichLabel* m_pRbl = nullptr;
        CHUDMenu* m_pMenu = nullptr;
        CHUDScrollBar* m_pScrollBarV = nullptr;
    } m_ui;
    HANDLE m_hQuery = nullptr;
    CRITICAL_SECTION m_Lock;
    std::atomic<bool> m_bCancel{false};
    std::vector<FellowLogRecord> m_Records;
    std::string m_strBaseUrl;
    std::string m_strAddress;
    std::string m_strContent;
    CRichTextBuilder m_Builder;
    std::string m_strChosenName;
};
