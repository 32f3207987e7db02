// The outbox tab of the post: recipient, title, body, up to seven items
// from the bag and an amount of silver given with the mail or asked from the
// recipient (pay on receipt, only with items). Shows the postage and the
// player's silver and remembers the names mailed to in the profile's
// "ContactList". Items put here stay locked in the bag until they are
// taken out, the form is cleared or the server has moved them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDPanel.h"

class CHUDButton;
class CHUDComboBox;
class CHUDDialog;
class CHUDEditBox;
class CHUDLabel;
class CHUDMultilineEditBox;
class CHUDRadioButton;
class CHUDSlot;
class IMessageReader;

class PnlMailSend;
inline PnlMailSend* g_pPnlMailSend = nullptr;

class PnlMailSend : public CHUDPanel {
public:
    static constexpr int32_t kSlots = 7;
    // The inventory drops items for the outbox on slots of this kind.
    static constexpr int32_t kSlotKind = 36;
    enum : uint32_t { kModeSendMoney = 0, kModeAskMoney = 2 };
    // A ding box takes at most five digits, so that no sum of the three
    // boxes leaves its 32-bit field.
    static constexpr size_t kDingDigits = 5;
    static constexpr size_t kSmallUnitDigits = 2;

    explicit PnlMailSend(CHUDDialog* parent);
    ~PnlMailSend() override;
    int OnInitPanel() override;
    // Both start a new mail, and neither reports the panel's showing or
    // hiding.
    void OnPanelShow() override;
    void OnPanelHide() override;

    // A bag item the inventory hands over (dropped here or right-clicked).
    void AddAttachment(CHUDSlot* bagSlot);
    void RemoveAttachment(int32_t index);
    void UpdateSendButton();
    void ClearForm();
    void UpdatePostage();
    // The money boxes emptied; the ask boxes usable in ask mode only.
    void ApplyMode();
    void Send();
    // Remembers the name (once) in the contact list and the profile.
    void AddContact(const std::u16string& name);
    // The contact list of the profile into the recipient box.
    void LoadContacts();

    void SetRecipient(const std::u16string& name, bool editable);
    void SetTitle(const std::u16string& title);
    int64_t GetSendAmount() const;
    int64_t GetAskAmount() const;
    int32_t GetAttachmentCount() const;
    int32_t GetBagIndex(int32_t slot) const;
    bool IsAskMode() const;
    const std::vector<std::string>& GetContacts() const { return m_Contacts; }

    CHUDSlot* GetSlot(int32_t index) const;
    CHUDComboBox* GetRecipientBox() const { return m_pCbbReciverName; }
    CHUDEditBox* GetTitleBox() const { return m_pEdtTitle; }
    CHUDMultilineEditBox* GetBodyBox() const { return m_pEdtText; }
    CHUDLabel* GetPostageLabel() const { return m_pLblPostage; }
    CHUDLabel* GetCashLabel() const { return m_pLblCash; }
    CHUDRadioButton* GetSendRadio() const { return m_pRadSendMoney; }
    CHUDRadioButton* GetAskRadio() const { return m_pRadAskMoney; }
    CHUDButton* GetSendButton() const { return m_pBtnSend; }
    // 0 ding, 1 liang, 2 wen.
    CHUDEditBox* GetSendMoneyBox(int32_t unit) const;
    CHUDEditBox* GetAskMoneyBox(int32_t unit) const;

private:
    void ReleaseAttachment(int32_t index);
    void RefreshCash();
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDWindow* m_pSlots[kSlots] = {};
    int32_t m_BagIndex[kSlots] = {-1, -1, -1, -1, -1, -1, -1};
    CHUDComboBox* m_pCbbReciverName = nullptr;
    CHUDLabel* m_pLblPostage = nullptr;
    CHUDRadioButton* m_pRadSendMoney = nullptr;
    CHUDRadioButton* m_pRadAskMoney = nullptr;
    CHUDWindow* m_pPicMoney = nullptr;
    CHUDButton* m_pBtnSend = nullptr;
    CHUDLabel* m_pLblCash = nullptr;
    CHUDEditBox* m_pEdtSend[3] = {};
    CHUDEditBox* m_pEdtAsk[3] = {};
    CHUDEditBox* m_pEdtTitle = nullptr;
    CHUDMultilineEditBox* m_pEdtText = nullptr;
    std::vector<std::string> m_Contacts; // UTF-8, in the order added
};
