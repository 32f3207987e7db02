/*
 * Shows a small panel of mall goods chosen for another game window, named by m_strGuiName, and
 * lets the player select, preview or buy them. Refresh empties the cells and starts a web query;
 * Render polls it, and a good reply goes through ShowGoods into m_Goods, the cells and the panel's
 * size. The controls carry a goods id as window data, with 0 for an empty cell, and the handlers
 * look that id up in m_Goods. A purchase result from the server later updates the amount in both
 * the list and its cell. OnInitDialog must run first, because the resizing relies on margins
 * measured there.
 */
#include "DlgDirectMall.h"

#include <cctype>
#include <cstdio>
#include <type_traits>
#include <utility>

#include <DataRecords.h>

#include "CharData.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgMallView.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDRadioButton.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "InlMsg.h"
#include "MallBuyGui.h"
#include "MallGuiProxy.h"
#include "SaleAgentSpec.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "iltmessage.h"

namespace {

constexpr const char* kDirectMallSource = "GuiInterfaces\\DlgDirectMall";
constexpr int32_t kDirectMallEventPress = 7;
constexpr int32_t kDirectMallEventRadio = 109;
constexpr int32_t kDirectMallEventClick = 107;
// The service answers within this many seconds or the query fails.
constexpr int kDirectMallTimeout = 30;

// Counts panels as they are made and is not lowered when one goes, so a later panel does not reuse
// a number.
int32_t g_nDirectMallPanels = 0;

// Letters, digits and "-_.~" stay; every other byte is percent-encoded.
std::string DirectMallEscape(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Bytes are taken as unsigned: isalnum is undefined for negative values, and the shifts below
    // must give an index from 0 to 15.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            // High half first, then low half: a slash, 0x2F, becomes %2F, and each byte of a
            // multi-byte character is encoded by itself.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

} // namespace

DlgDirectMall::DlgDirectMall() : CHUDDialog(nullptr, -1, HUD_RECT()), m_nInstance(++g_nDirectMallPanels)
{
    Datalayer::GetInstance()->Register(INLMSG_S2C_GOODS_BUY_RESULT,
                                       NewDatalayerCallback(this, &DlgDirectMall::OnGameEvent));
}

// The query is stopped before the panel's members go. Slots may be null here if binding broke off
// partway.
DlgDirectMall::~DlgDirectMall()
{
    m_Query.Stop();
    if (Datalayer* events = Datalayer::GetInstance())
        events->Unregister(INLMSG_S2C_GOODS_BUY_RESULT, this);
    for (MallGoodsCell& cell : m_Cells)
        if (cell.pSlot)
            cell.pSlot->SetObject(nullptr);
}

int DlgDirectMall::OnInitDialog()
{
    char name[64];
    char member[64];
    for (int i = 0; i < kCells; ++i) {
        MallGoodsCell& cell = m_Cells[i];
        // Finds one control of the current cell, taking the class to check for from the pointer it
        // fills. The format pads the index to two digits, so cell 3 looks for a name ending in 03.
        // A missing or wrongly typed control is logged, and OnInitDialog then gives up.
        auto bind = [&](const char* format, const char* field, auto*& out) -> bool {
            std::snprintf(name, sizeof(name), format, i);
            using Control = std::remove_reference_t<decltype(*out)>;
            out = dynamic_cast<Control*>(GetChildByName(name));
            if (out)
                return true;
            std::snprintf(member, sizeof(member), "aItem.%s", field);
            LogLoadControlFailed(member, kDirectMallSource, __LINE__);
            return false;
        };
        // Typed locals let bind check for real buttons before they are stored in the cell.
        CHUDButton* buy = nullptr;
        CHUDButton* tryOn = nullptr;
        if (!bind("DlgDirectMall_Rad%0.2d", "m_pRad", cell.pSelect) ||
            !bind("DlgDirectMall_Slot%0.2d", "m_pSlot", cell.pSlot) ||
            !bind("DlgDirectMall_BtnBuy%0.2d", "m_pBtnBuy", buy) ||
            !bind("DlgDirectMall_BtnTry%0.2d", "m_pBtnTry", tryOn) ||
            !bind("DlgDirectMall_LblName%0.2d", "m_pLblName", cell.pName) ||
            !bind("DlgDirectMall_LblPrice%0.2d", "m_pLblPrice", cell.pPrice) ||
            !bind("DlgDirectMall_PicMoneyType%0.2d", "m_pPicMoneyType", cell.pCurrencyIcon) ||
            !bind("DlgDirectMall_PicSprShowBox%0.2d", "m_pPicDiscountSpr", cell.pDiscountBadge))
            return 0;
        cell.pAction = buy;
        cell.pPreview = tryOn;
        cell.pSlot->SetDragEnable(false);
        // The handlers capture the control and read its window data when the event comes, since
        // the goods id in a cell changes with each reply.
        CHUDRadioButton* radio = cell.pSelect;
        CHUDSlot* slot = cell.pSlot;
        radio->AddEventHandler(this, kDirectMallEventRadio,
                               [this, radio](CHUDMessage*) { Select(radio->GetWindowData()); });
        slot->AddEventHandler(this, kDirectMallEventPress,
                              [this, slot](CHUDMessage*) { Select(slot->GetWindowData()); });
        buy->AddEventHandler(this, kDirectMallEventPress, [this, buy](CHUDMessage*) { Buy(buy->GetWindowData()); });
        tryOn->AddEventHandler(this, kDirectMallEventPress,
                               [this, tryOn](CHUDMessage*) { Preview(tryOn->GetWindowData()); });
    }
    // All three lookups are stored in the members while this table is built; the loop then reports
    // the first one missing.
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } frames[] = {
        {m_pFrmOut = GetChildByName("DlgDirectMall_Frm"), "m_ui.m_pFrmOut", __LINE__},
        {m_pFrmInl = GetChildByName("DlgDirectMall_Frm1"), "m_ui.m_pFrmInl", __LINE__},
        {m_pBtnMore = dynamic_cast<CHUDButton*>(GetChildByName("DlgDirectMall_BtnMore")), "m_ui.m_pBtnMore", __LINE__},
    };
    for (const auto& frame : frames)
        if (!frame.window) {
            LogLoadControlFailed(frame.member, kDirectMallSource, frame.line);
            return 0;
        }
    m_pBtnMore->AddEventHandler(this, kDirectMallEventClick, [this](CHUDMessage*) { More(); });
    // The margins must be measured on the untouched layout, before FitToGoods resizes anything.
    // This one runs from the top of the More button down to the panel's lower edge.
    m_nMoreMargin = m_Rect.height - m_pBtnMore->GetRect().y;
    Show(false);
    // The other margins run from the bottom of the last cell. If that cell ends at 400 and the
    // outer frame at 420, the outer margin is 20.
    const HUD_RECT& last = m_Cells[kCells - 1].pSelect->GetRect();
    const int32_t bottom = last.y + last.height;
    m_nOuterMargin = m_pFrmOut->GetRect().y + m_pFrmOut->GetRect().height - bottom;
    m_nInnerMargin = m_pFrmInl->GetRect().y + m_pFrmInl->GetRect().height - bottom;
    m_nDialogMargin = m_Rect.height - bottom;
    return 1;
}

// The query's end is noticed here, so a reply is handled during rendering and not on another
// thread's call.
int DlgDirectMall::Render(CHUDRenderMessage* message)
{
    PollQuery();
    return CHUDDialog::Render(message);
}

void DlgDirectMall::OnHide()
{
    CHUDDialog::OnHide();
    // The buy window this panel opened goes with it.
    if (g_pMallBuyGui && g_pMallBuyGui->GetOrigin() == GetSourceTag() && g_pMallBuyGui->IsVisible())
        g_pMallBuyGui->Show(false);
}

// Builds the goods request for one window, race and level; an empty result means no request. The
// window name is escaped, while the base is used as it stands.
std::string DlgDirectMall::MakeAddress(const std::string& base, const std::string& guiName, int32_t race,
                                       int32_t level)
{
    char address[kMaxAddress + 1];
    // snprintf returns the full length the text needs, even when it had to cut it, which is what
    // the check below relies on. A text of exactly kMaxAddress characters still fits, the extra
    // byte holding the terminator.
    const int length = std::snprintf(address, sizeof(address), "%s/directmall.php?gid=%s&rc=%d&lv=%d", base.c_str(),
                                      DirectMallEscape(guiName).c_str(), race, level);
    // A cut address would ask for another window's goods: not sent.
    if (length < 0 || size_t(length) > kMaxAddress)
        return std::string();
    return address;
}

void DlgDirectMall::Refresh()
{
    for (MallGoodsCell& cell : m_Cells) {
        // Cells hidden by FitToGoods for a shorter list are made visible again before the next one
        // arrives.
        ShowMallGoodsCell(cell, true);
        ClearMallGoodsCell(cell);
    }
    ClearMarks();
    m_Goods.clear();
    // A query already under way is left to finish, and its reply fills the cells just cleared.
    if (m_Query.IsRunning() || m_strGuiName.empty())
        return;
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    const char* base = g_pSaleAgentSpec ? g_pSaleAgentSpec->GetUrlAddress() : nullptr;
    if (!data || !base)
        return;
    const std::string address = MakeAddress(base, m_strGuiName, int32_t(data->nRace),
                                            int32_t(data->nLevel));
    if (!address.empty())
        m_Query.Start(address, kDirectMallTimeout);
}

void DlgDirectMall::PollQuery()
{
    // Only a query this panel started and has not yet seen end counts.
    if (!m_Query.IsRunning())
        return;
    const CWebQueryThread::State state = m_Query.Poll();
    if (state == CWebQueryThread::kRunning)
        return;
    std::vector<MallGoods> goods;
    // The result is taken only after success. A reply that cannot be parsed is treated like a
    // failed query and may be retried below.
    if (state == CWebQueryThread::kSucceeded && ParseMallGoodsReply(m_Query.TakeResult(), nullptr, goods)) {
        ShowGoods(std::move(goods));
        return;
    }
    if (m_nRetries <= kMaxRetries) {
        Refresh();
        ++m_nRetries;
    }
}

void DlgDirectMall::ShowGoods(std::vector<MallGoods> goods)
{
    for (MallGoodsCell& cell : m_Cells)
        ClearMallGoodsCell(cell);
    // The list is stored before the cells are filled, so they are filled from the panel's own
    // copy. Goods beyond kCells stay in the list without a cell.
    m_Goods = std::move(goods);
    if (m_Goods.empty())
        return;
    for (size_t i = 0; i < m_Goods.size() && i < size_t(kCells); ++i)
        FillMallGoodsCell(m_Cells[i], m_Goods[i]);
    CHUDScreen* screen = GetScreen();
    CHUDWindow* window = screen ? screen->FindWindowByName(m_strGuiName.c_str()) : nullptr;
    // The host window may have closed while the query ran; the goods are then kept but the panel
    // is not brought up.
    if (window && window->IsVisibleInTree()) {
        FitToGoods();
        SetMoveable(true);
        Show(true);
        SetMoveable(false);
    }
}

// Shrinks the panel to the filled cells. Cells are filled from the front, so the first one with
// window data 0 ends the count; with none filled the layout is left alone.
void DlgDirectMall::FitToGoods()
{
    int last = -1;
    for (int i = 0; i < kCells && m_Cells[i].pAction && m_Cells[i].pAction->GetWindowData() != 0; ++i)
        last = i;
    if (last < 0)
        return;
    const HUD_RECT& radio = m_Cells[last].pSelect->GetRect();
    const int32_t bottom = radio.y + radio.height + m_pBtnMore->GetRect().height;
    // Height is the wanted lower edge minus the frame's top. If the last radio ends at 200, the
    // button is 24 high, the margin 20 and the frame starts at 10, the height is 20 + 224 - 10 =
    // 234.
    m_pFrmOut->SetSize(HUD_SIZE(m_pFrmOut->GetRect().width, m_nOuterMargin + bottom - m_pFrmOut->GetRect().y));
    m_pFrmInl->SetSize(HUD_SIZE(m_pFrmInl->GetRect().width, m_nInnerMargin + bottom - m_pFrmInl->GetRect().y));
    SetSize(HUD_SIZE(m_Rect.width, m_nDialogMargin + bottom));
    // Must follow SetSize, since the button is placed from the panel's new height.
    m_pBtnMore->SetPos(HUD_POSITION(m_pBtnMore->GetRect().x, m_Rect.height - m_nMoreMargin));
    for (int i = last + 1; i < kCells; ++i)
        ShowMallGoodsCell(m_Cells[i], false);
}

// Id 0 marks an empty cell and is turned away before the search, so pressing one has no effect.
const MallGoods* DlgDirectMall::Find(uint32_t goodsId) const
{
    return goodsId != 0 ? FindMallGoods(m_Goods, int32_t(goodsId)) : nullptr;
}

// Checks the radio of the cell holding these goods; an id not in the list leaves the selection as
// it was.
void DlgDirectMall::Select(uint32_t goodsId)
{
    if (!Find(goodsId))
        return;
    for (MallGoodsCell& cell : m_Cells)
        if (cell.pSelect && cell.pSelect->GetWindowData() == goodsId) {
            cell.pSelect->SetCheck(1);
            return;
        }
}

void DlgDirectMall::Preview(uint32_t goodsId)
{
    Select(goodsId);
    // The preview uses the goods' own preview item id, which is separate from the goods id on the
    // button.
    if (const MallGoods* goods = Find(goodsId); goods && g_pDlgMallView)
        g_pDlgMallView->ShowPreview(uint32_t(goods->nPreviewItemId));
}

void DlgDirectMall::Buy(uint32_t goodsId)
{
    Select(goodsId);
    // The source tag is what OnHide compares with, to close only a buy window opened from this
    // panel.
    if (const MallGoods* goods = Find(goodsId); goods && g_pMallBuyGui)
        g_pMallBuyGui->OpenGoods(goods, GetSourceTag());
}

void DlgDirectMall::More()
{
    const DirectMallTemplate* row = g_pDataTemplate ? g_pDataTemplate->FindDirectMall(m_strGuiName.c_str()) : nullptr;
    if (!row)
        return;
    const int32_t main = int32_t(row->nMallCtlgTypeMain);
    const int32_t sub = int32_t(row->nMallCtlgTypeSub);
    // Main categories 0 to 5 and sub categories 0 to 4 are accepted; a row outside them opens
    // nothing.
    if (main < 0 || main > 5 || sub < 0 || sub > 4)
        return;
    if (g_pMallGuiProxy)
        g_pMallGuiProxy->OpenCatalog(main, sub);
}

// Marks at most one cell, as old marks are cleared first. The first goods with this template
// decides: if it has no cell, the result is false and later goods are not tried.
bool DlgDirectMall::MarkRecommended(uint32_t templateId)
{
    ClearMarks();
    for (const MallGoods& goods : m_Goods) {
        if (uint32_t(goods.nTemplateId) != templateId)
            continue;
        for (MallGoodsCell& cell : m_Cells)
            if (cell.pAction && cell.pAction->GetWindowData() == uint32_t(goods.nGoodsId) && goods.nGoodsId != 0) {
                cell.pSelect->SetSprite(kMarkSprite);
                cell.pSelect->ShowSprite(true);
                return true;
            }
        return false;
    }
    return false;
}

void DlgDirectMall::ClearMarks()
{
    for (MallGoodsCell& cell : m_Cells)
        if (cell.pSelect)
            cell.pSelect->ShowSprite(false);
}

uint32_t DlgDirectMall::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    if (eventId != INLMSG_S2C_GOODS_BUY_RESULT || !reader)
        return 0;
    // The first field is not used but must be read, because each read moves on to the next one.
    reader->ReadBits(32);
    const uint32_t goodsId = reader->ReadBits(32);
    const int32_t amount = int32_t(reader->ReadBits(32));
    if (goodsId == 0)
        return 1;
    for (MallGoodsCell& cell : m_Cells)
        if (cell.nGoodsId == int32_t(goodsId))
            if (MallGoods* goods = FindMallGoods(m_Goods, int32_t(goodsId))) {
                // The message carries the new amount itself, so it replaces the old one and is not
                // subtracted. The list is updated first because the cell is redrawn from it.
                goods->nCurAmount = amount;
                FillMallGoodsCell(cell, *goods);
                break;
            }
    return 1;
}
