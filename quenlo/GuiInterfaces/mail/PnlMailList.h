// An inbox tab of the post: eight mails a page (at most five pages), of the
// player mail (kind 0: every mail that is not a system mail) or of the
// system mail (kind 1). A click opens the mail in the viewer; checked mails
// are deleted one request at a time; "open all" asks the server to open
// every mail of the inbox. Nothing changes here before the server answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDPanel.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDDialog;
class CHUDFrame;
class CHUDLabel;
class CHUDPicture;
class CHUDTimerLabel;
class CMailEntry;
class IMessageReader;
struct HUDBGStyle;
struct HUDColorStyle;
struct HUDSplitStyle;

class PnlMailList : public CHUDPanel {
public:
    enum : int32_t { kKindPlayer = 0, kKindSystem = 1 };
    static constexpr int32_t kRows = 8;
    static constexpr int32_t kMaxPages = 5;
    static constexpr int32_t kNewMailSound = 4001;

    explicit PnlMailList(CHUDDialog* parent);
    ~PnlMailList() override;
    int OnInitPanel() override;

    // Stores the kind and resets the view (open all on, page 1, no rows).
    void SetListKind(int32_t kind);
    int32_t GetListKind() const { return m_nKind; }
    // The ids of this kind from the mail spec, in its order.
    void ReloadMailIds();
    void ShowPage();
    void RefreshRowByMailId(const std::string& mailId);
    // Highlights it when on the page, opens it in the viewer and remembers
    // the mail that follows it.
    void OpenMail(const std::string& mailId);
    // False when the opened mail was the last one.
    bool OpenNextMail();
    const std::string& GetOpenedMailId() const { return m_strOpened; }
    const std::string& GetNextMailId() const { return m_strNext; }

    // min(5, mails of the kind / 8 rounded up).
    int32_t GetPageCount() const;
    int32_t GetPage() const { return m_nPage; }
    void PriorPage();
    void NextPage();
    // The check-all box's state onto the rows that hold a mail.
    void CheckAll();
    void UpdateDeleteButton();
    // Asks, then deletes the checked mails one after the other.
    void DeleteChecked();
    void OpenAll();
    const std::vector<std::string>& GetMailIds() const { return m_MailIds; }
    const std::vector<std::string>& GetPendingDeletions() const { return m_Pending; }

    // The mail id a row holds; empty for an empty row.
    std::string GetRowMailId(int32_t row) const;
    CHUDButton* GetRowButton(int32_t row) const;
    CHUDPicture* GetRowIcon(int32_t row) const;
    CHUDLabel* GetRowTitle(int32_t row) const;
    CHUDLabel* GetRowSender(int32_t row) const;
    CHUDTimerLabel* GetRowTime(int32_t row) const;
    CHUDLabel* GetRowCaption(int32_t row) const;
    CHUDCheckBox* GetRowCheck(int32_t row) const;
    CHUDButton* GetOpenAllButton() const { return m_pBtnOpenAll; }
    CHUDButton* GetDeleteButton() const { return m_pBtnDelete; }
    CHUDCheckBox* GetCheckAllBox() const { return m_pChkCheckAll; }
    CHUDButton* GetPriorButton() const { return m_pBtnPagePrior; }
    CHUDButton* GetNextButton() const { return m_pBtnPageNext; }
    CHUDLabel* GetPageLabel() const { return m_pLblPage; }

private:
    void ResetView();
    void ClearRows();
    void FillRow(int32_t row, const CMailEntry& mail);
    void Highlight(const std::string& mailId);
    void UpdatePageLabel();
    void UpdatePageButtons();
    void OpenRow(int32_t row);
    // The mails numbered (page - 1) * 8 to page * 8 - 1 among those the
    // spec still knows.
    std::vector<const CMailEntry*> SelectPage() const;
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDWindow* m_pRowButtons[kRows] = {};
    CHUDWindow* m_pIcons[kRows] = {};
    CHUDWindow* m_pTitles[kRows] = {};
    CHUDWindow* m_pSenders[kRows] = {};
    CHUDWindow* m_pTimes[kRows] = {};
    CHUDWindow* m_pCaptions[kRows] = {};
    CHUDWindow* m_pChecks[kRows] = {};
    CHUDFrame* m_pFrmDataBG = nullptr;
    CHUDButton* m_pBtnOpenAll = nullptr;
    CHUDButton* m_pBtnDelete = nullptr;
    CHUDCheckBox* m_pChkCheckAll = nullptr;
    CHUDButton* m_pBtnPagePrior = nullptr;
    CHUDButton* m_pBtnPageNext = nullptr;
    CHUDLabel* m_pLblPage = nullptr;

    const HUDSplitStyle* m_pNormalFrame = nullptr;
    const HUDSplitStyle* m_pSelectedFrame = nullptr;
    const HUDBGStyle* m_pEmptyIcon = nullptr;

    int32_t m_nKind = kKindPlayer;
    int32_t m_nPage = 1;
    std::vector<std::string> m_MailIds;
    std::string m_strOpened;
    std::string m_strNext;
    std::vector<std::string> m_Pending;
};
