// The gang's storehouse window: four tabs (the item storage, a buy shelf,
// the item log and the money log) beside the gang bank with its balance,
// the player's remaining daily withdrawal and the deposit and withdraw
// buttons. The server opens and closes it; while it is shown the player
// carries the storehouse status. Every storehouse operation goes out as
// one request with an operation code, page titles as a request of their
// own; the helpers below build both for all the storehouse windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "HUDDialog.h"
#include "HUDStringTable.h"
#include "KyvFormat.h"

class CHUDButton;
class CHUDContainer;
class CHUDLabel;
class CHUDPanel;
class CHUDRadioButton;
class IMessageReader;
class PnlGangStorage_;
class PnlGangStorageBuy;
class PnlGangStorageLog;
struct GANG_STORE_RIGHT;

class DlgGangStorage;
inline DlgGangStorage* g_pDlgGangStorage = nullptr;

// The storehouse vocabulary: seven areas of two pages of 35 places; a page
// is named by its key area x 256 + side.
namespace gang_storage {
constexpr int32_t kAreaCount = 7;
constexpr int32_t kPlaceCount = 35;
constexpr int32_t kRightPosts = 7;
// The container number of the storehouse's places.
constexpr uint32_t kContainer = 21;
// The player status held while the window is shown.
constexpr uint32_t kStatusStorage = 1026;
// Operations of the storehouse request.
enum : uint32_t {
    kOpOpenPage = 1,
    kOpBankRight = 2,
    kOpPageRight = 3,
    kOpDepositMoney = 4,
    kOpWithdrawMoney = 5,
    kOpDepositItem = 6,
    kOpTakeItem = 7,
    kOpAskPage = 8,
};
// The longest page title the storehouse keeps, in bytes.
constexpr size_t kTitleBytes = 35;

constexpr uint16_t PageKey(int32_t area, int32_t side) { return uint16_t(area * 256 + side); }

// {6, 572, u32 operation, u16 page key, the operation's 32-bit fields}.
void SendOperation(uint32_t operation, uint16_t pageKey);
void SendOperation(uint32_t operation, uint16_t pageKey, uint32_t a);
void SendOperation(uint32_t operation, uint16_t pageKey, uint32_t a, uint32_t b);
void SendOperation(uint32_t operation, uint16_t pageKey, uint32_t a, uint32_t b, uint32_t c);
// {6, 573, u16 page key, title}: the title in UTF-8, cut on a character
// boundary to what a page record holds.
void SendTitle(uint16_t pageKey, const std::u16string& title);
std::string TitleBytes(const std::u16string& title);

// The text of a string key formatted with the arguments.
template <typename... Args>
std::u16string FormatKey(const char* key, const Args&... args)
{
    std::u16string out;
    FormatW(out, GetHUDString(key).c_str(), args...);
    return out;
}

// The player's gang, post and devotion from the character data; false
// without character data. The gang id is 0 outside a gang; the devotion is
// absent while the character data does not hold it.
struct PlayerGang {
    uint32_t gangId = 0;
    uint32_t post = 0;
    std::optional<int64_t> devotion;
};
bool ReadPlayerGang(PlayerGang& out);
// The row of the rights tables for a post: posts of 7 and more take row 0.
int32_t RightsRow(uint32_t post);
// Whether a member with that devotion may take under the right (never with
// the devotion unknown).
bool RightAllows(const GANG_STORE_RIGHT& right, std::optional<int64_t> devotion);
// The rights of a page record by post (null without record).
const GANG_STORE_RIGHT* PageRights(uint16_t pageKey);

// A panel of the storehouse windows: made with its parent, loaded from its
// layout, removed again when that fails, otherwise reporting its showing
// and hiding to the GUI root.
bool FinishPanel(CHUDPanel* panel, CHUDContainer* parent, const char* layout);
template <typename T, typename... Args>
T* CreatePanel(CHUDContainer* parent, const char* layout, Args... args)
{
    T* panel = new T(parent, args...);
    return FinishPanel(panel, parent, layout) ? panel : nullptr;
}
} // namespace gang_storage

class DlgGangStorage : public CHUDDialog {
public:
    DlgGangStorage();
    ~DlgGangStorage() override;
    int OnCreate() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;
    void OnRButtonUp(CHUDMouseMessage* message) override;

    void ShowTabPanels();
    // The dialog and its storage panel are both visible.
    bool IsStorageTabShown();
    void Deposit();
    void Withdraw();
    void UpdateBankMoney();
    void UpdateWithdrawQuota();

    PnlGangStorage_* GetStoragePanel() const { return m_pPnlStorage; }
    PnlGangStorageBuy* GetBuyPanel() const { return m_pPnlBuy; }
    PnlGangStorageLog* GetItemLogPanel() const { return m_pPnlItemLog; }
    PnlGangStorageLog* GetMoneyLogPanel() const { return m_pPnlMoneyLog; }
    CHUDRadioButton* GetTab(int32_t i) const { return i >= 0 && i < 4 ? m_pRadTabs[i] : nullptr; }
    CHUDButton* GetRightsButton() const { return m_pBtnRight; }
    CHUDButton* GetDepositButton() const { return m_pBtnDeposit; }
    CHUDButton* GetWithdrawButton() const { return m_pBtnTake; }
    CHUDLabel* GetMoneyLabel() const { return m_pLblMoney; }
    CHUDLabel* GetQuotaLabel() const { return m_pLblQuantum; }

private:
    bool Bound() const { return m_pLblQuantum != nullptr; }
    void AskMoney(const char* titleKey, uint32_t operation, bool promptOnZero);
    void ShowHelp();
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    PnlGangStorage_* m_pPnlStorage = nullptr;
    PnlGangStorageBuy* m_pPnlBuy = nullptr;
    PnlGangStorageLog* m_pPnlItemLog = nullptr;
    PnlGangStorageLog* m_pPnlMoneyLog = nullptr;
    CHUDRadioButton* m_pRadTabs[4] = {};
    CHUDButton* m_pBtnRight = nullptr;
    CHUDButton* m_pBtnDeposit = nullptr;
    CHUDButton* m_pBtnTake = nullptr;
    CHUDLabel* m_pLblTitleBank = nullptr;
    CHUDWindow* m_pPicMoneyType = nullptr;
    CHUDLabel* m_pLblMoney = nullptr;
    CHUDLabel* m_pLblQuantum = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
};
