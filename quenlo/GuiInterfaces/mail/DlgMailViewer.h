// The mail viewer: sender, title and body of one mail, up to seven attached
// items and the money given with it or asked for it (pay on receipt). From
// here the attachments and the money are taken, a pay-on-receipt mail is
// paid, and the mail is answered, returned or deleted. The inbox opens a
// mail here; the detail comes from the mail spec once the server sent it.
// One instance, made with the world screen.
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"
#include "SlotRecords.h"

class CHUDButton;
class CHUDLabel;
class CHUDMultilineEditBox;
class CHUDPicture;
class CHUDSlot;
class IMessageReader;

class DlgMailViewer;
inline DlgMailViewer* g_pDlgMailViewer = nullptr;

class DlgMailViewer : public CHUDDialog {
public:
    static constexpr int32_t kSlots = 7;
    static constexpr int32_t kSlotKind = 37;
    static constexpr int32_t kSystemPicture = 2192;
    static constexpr int32_t kPlayerPicture = 2191;

    DlgMailViewer();
    ~DlgMailViewer() override;
    int OnInitDialog() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    // Asks the server for the mail (which also marks it read) and shows
    // its header; the body and the attachments follow with the detail.
    void OpenMail(const std::string& mailId);
    // The first attachment slot holding an item of that template; null.
    CHUDSlot* FindAttachmentSlot(uint32_t templateId) const;
    void ClearView();

    void ClickAttachment(int32_t index);
    void Pay();
    void TakeMoney();
    void Reply();
    void ReturnToSender();
    void Delete();
    void ShowHelp();

    const std::string& GetMailId() const { return m_strMailId; }
    uint32_t GetMailState() const { return m_nMailState; }
    bool IsPaid() const { return m_nPaid != 0; }
    CHUDSlot* GetSlot(int32_t index) const;
    CHUDLabel* GetSenderLabel() const { return m_pLblFrom; }
    CHUDLabel* GetTitleLabel() const { return m_pLblTitle; }
    CHUDMultilineEditBox* GetBody() const { return m_pEdtSubject; }
    CHUDLabel* GetMoneyLabel() const { return m_pLblPay; }
    CHUDPicture* GetSenderPicture() const { return m_pPicType; }
    CHUDButton* GetPayButton() const { return m_pBtnPay4Get; }
    CHUDButton* GetTakeMoneyButton() const { return m_pBtnTakeMoney; }
    CHUDButton* GetReplyButton() const { return m_pBtnReply; }
    CHUDButton* GetReturnButton() const { return m_pBtnRTS; }
    CHUDButton* GetDeleteButton() const { return m_pBtnDelete; }

private:
    void ShowDetail();
    // Rebuilds the filled slots that still lack the talisman (or partner)
    // record, once the spec knows it.
    void RefreshLateDetails(bool talisman);
    void PutAttachment(int32_t index);
    void UpdateDeleteButton();
    std::u16string MoneyText() const;
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDWindow* m_pSlots[kSlots] = {};
    CHUDPicture* m_pPicType = nullptr;
    CHUDLabel* m_pLblFrom = nullptr;
    CHUDLabel* m_pLblTitle = nullptr;
    CHUDMultilineEditBox* m_pEdtSubject = nullptr;
    CHUDLabel* m_pLblPay = nullptr;
    CHUDLabel* m_pLblPayInfo = nullptr;
    CHUDButton* m_pBtnPay4Get = nullptr;
    CHUDButton* m_pBtnTakeMoney = nullptr;
    CHUDButton* m_pBtnReply = nullptr;
    CHUDButton* m_pBtnRTS = nullptr;
    CHUDButton* m_pBtnDelete = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;

    std::string m_strMailId;
    uint32_t m_nMailState = 0;
    uint32_t m_nMailKind = 0;
    int32_t m_nPaid = 0;
    // The attached item records the slot objects point into.
    ItemImage m_Items[kSlots] = {};
    bool m_bFilled[kSlots] = {};
};
