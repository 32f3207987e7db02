/*
 * Shows web-fetched offers in five fixed cells and passes clicks on to the info, buying and
 * preview windows. Query empties the panel and starts the request, Render polls it through
 * PollQuery, and ShowReply copies the goods into m_EntryGoods and sets the page bar. The entry
 * controls carry a goods id as window data, which Select, Buy and TryOn look up in m_Goods. A buy
 * result changes the amount in both the list and the shown copy.
 */
#include "PnlMallHot.h"

#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>

#include "CharSelRecords.h"
#include "Datalayer.h"
#include "DlgMallView.h"
#include "HUDButton.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "MallBuyGui.h"
#include "MallGuiProxy.h"
#include "SaleAgentSpec.h"
#include "SpecPointers.h"
#include "iltmessage.h"

namespace {

constexpr const char* kHotSource = "GuiInterfaces\\PnlMallHot";
constexpr int32_t kHotEventPress = 7;
constexpr int32_t kHotEventClick = 107;
constexpr int32_t kHotEventRadio = 109;

} // namespace

PnlMallHot::PnlMallHot(CHUDDialog* parent) : CHUDPanel(parent)
{
    Datalayer::GetInstance()->Register(INLMSG_S2C_GOODS_BUY_RESULT, NewDatalayerCallback(this, &PnlMallHot::OnEvent));
}

PnlMallHot::~PnlMallHot()
{
    // The worker ends before the panel does.
    m_Query.Stop();
    // The callback registered in the constructor points at this panel, so it has to be taken back
    // here. FindInstance may return null, in which case there is nothing to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        events->Unregister(INLMSG_S2C_GOODS_BUY_RESULT, this);
    // The slots refer to m_EntryGoods, and members are destroyed before the base class destructor
    // runs, so the slots let go of the copies first.
    for (MallGoodsCell& cell : m_Entries)
        if (cell.pSlot)
            cell.pSlot->SetObject(nullptr);
}

int PnlMallHot::OnInitPanel()
{
    // These controls only have to exist, no pointer is kept. Each row stores its own __LINE__, so
    // the log points at the row of the missing control.
    const struct {
        const char* name;
        const char* member;
        int line;
    } frames[] = {
        {"DlgMall_Hot_Frm4", "m_pFrm4", __LINE__},
        {"DlgMall_Hot_FrmPageDownBG", "m_pFrmPageDownBG", __LINE__},
        {"DlgMall_Hot_FrmPageBG", "m_pFrmPageBG", __LINE__},
        {"DlgMall_Hot_FrmPageUpBG", "m_pFrmPageUpBG", __LINE__},
        {"DlgMall_Hot_FrmPageLblBG", "m_pFrmPageLblBG", __LINE__},
        {"DlgMall_Hot_FrmPageCover", "m_pFrmPageCover", __LINE__},
        {"DlgMall_Hot_PicTitleSprShowBox", "m_pPicTitleSprShowBox", __LINE__},
    };
    for (const auto& frame : frames)
        if (!FindChildByName(frame.name)) {
            LogLoadControlFailed(frame.member, kHotSource, frame.line);
            return 0;
        }
    m_pLblPage = dynamic_cast<CHUDLabel*>(FindChildByName("DlgMall_Hot_LblPage"));
    if (!m_pLblPage) {
        LogLoadControlFailed("m_pLblPage", kHotSource, __LINE__);
        return 0;
    }
    m_pBtnPageUp = dynamic_cast<CHUDButton*>(FindChildByName("DlgMall_Hot_BtnPageUp"));
    if (!m_pBtnPageUp) {
        LogLoadControlFailed("m_pBtnPageUp", kHotSource, __LINE__);
        return 0;
    }
    m_pBtnPageDown = dynamic_cast<CHUDButton*>(FindChildByName("DlgMall_Hot_BtnPageDown"));
    if (!m_pBtnPageDown) {
        LogLoadControlFailed("m_pBtnPageDown", kHotSource, __LINE__);
        return 0;
    }
    char name[64];
    char member[64];
    for (int i = 0; i < kEntries; ++i) {
        MallGoodsCell& cell = m_Entries[i];
        // Finds one control of entry i and casts it to the type of the pointer passed as out, so a
        // control of another type fails like a missing one. %0.2d pads the index to two digits:
        // entry 3 looks for DlgMall_Hot_Slot03.
        auto bind = [&](const char* format, const char* field, auto*& out, int line) -> bool {
            std::snprintf(name, sizeof(name), format, i);
            using Control = std::remove_reference_t<decltype(*out)>;
            out = dynamic_cast<Control*>(FindChildByName(name));
            if (out)
                return true;
            std::snprintf(member, sizeof(member), "m_aGoods[%d].%s", i, field);
            LogLoadControlFailed(member, kHotSource, line);
            return false;
        };
        CHUDButton* buy = nullptr;
        CHUDButton* tryOn = nullptr;
        if (!bind("DlgMall_Hot_Rad%0.2d", "m_pRadFrame", cell.pSelect, __LINE__) ||
            !bind("DlgMall_Hot_Slot%0.2d", "m_pSlot", cell.pSlot, __LINE__) ||
            !bind("DlgMall_Hot_BtnBuy%0.2d", "m_pBtnBuy", buy, __LINE__) ||
            !bind("DlgMall_Hot_BtnTry%0.2d", "m_pBtnTry", tryOn, __LINE__) ||
            !bind("DlgMall_Hot_LblName%0.2d", "m_pLblName", cell.pName, __LINE__) ||
            !bind("DlgMall_Hot_LblPrice%0.2d", "m_pLblPrice", cell.pPrice, __LINE__) ||
            !bind("DlgMall_Hot_PicMoneyType%0.2d", "m_pPicMoneyType", cell.pCurrencyIcon, __LINE__) ||
            !bind("DlgMall_Hot_PicSprShowBox%0.2d", "m_pPicDiscount", cell.pDiscountBadge, __LINE__))
            return 0;
        cell.pAction = buy;
        cell.pPreview = tryOn;
        CHUDSlot* slot = cell.pSlot;
        CHUDRadioButton* radio = cell.pSelect;
        // Not draggable as a window (nor its object), while its press still
        // selects the offer.
        slot->EnableDrag(false);
        // The entry handlers read the goods id from the control when the event comes, so an entry
        // can change goods without new handlers. The control pointers are captured by value
        // because they are locals of this loop pass.
        radio->AddEventHandler(this, kHotEventRadio,
                               [this, radio](CHUDMessage*) { Select(int32_t(radio->GetWindowData())); });
        slot->AddEventHandler(this, kHotEventPress,
                              [this, slot](CHUDMessage*) { Select(int32_t(slot->GetWindowData())); });
        buy->AddEventHandler(this, kHotEventPress, [this, buy](CHUDMessage*) { Buy(int32_t(buy->GetWindowData())); });
        tryOn->AddEventHandler(this, kHotEventPress,
                               [this, tryOn](CHUDMessage*) { TryOn(int32_t(tryOn->GetWindowData())); });
    }
    // The names run against the direction: m_pBtnPageUp goes to the next, higher page and
    // m_pBtnPageDown goes back.
    m_pBtnPageUp->AddEventHandler(this, kHotEventClick, [this](CHUDMessage*) { NextPage(); });
    m_pBtnPageDown->AddEventHandler(this, kHotEventClick, [this](CHUDMessage*) { PreviousPage(); });
    ClearEntries();
    return 1;
}

int PnlMallHot::Render(CHUDRenderMessage* message)
{
    PollQuery();
    return CHUDPanel::Render(message);
}

void PnlMallHot::OnPanelShow()
{
    CHUDPanel::OnPanelShow();
    Refresh();
}

void PnlMallHot::Refresh()
{
    m_nPage = 0;
    Query();
}

void PnlMallHot::ClearEntries()
{
    for (int i = 0; i < kEntries; ++i) {
        ClearMallGoodsCell(m_Entries[i]);
        m_EntryGoods[i] = MallGoods{};
    }
    // Both buttons stay disabled until ShowReply knows the page count, so they cannot change the
    // page while a query is pending.
    if (m_pBtnPageUp)
        m_pBtnPageUp->Enable(false);
    if (m_pBtnPageDown)
        m_pBtnPageDown->Enable(false);
}

void PnlMallHot::Query()
{
    const char* base = g_pSaleAgentSpec ? g_pSaleAgentSpec->GetUrlAddress() : nullptr;
    if (!base || !*base)
        return;
    m_Goods.clear();
    m_Goods.shrink_to_fit();
    ClearEntries();
    char url[kMaxUrl];
    // snprintf returns the length the whole address needs, so the longest that fits in 512 bytes
    // has 511 characters.
    const int length = std::snprintf(url, sizeof(url), kQueryFormat, base, m_nPage);
    // A cut address would ask for something else: not sent.
    if (length < 0 || size_t(length) >= sizeof(url)) {
        m_strUrl.clear();
        return;
    }
    m_strUrl = url;
    // A pending request keeps its page: the one shown is the one asked for
    // first.
    if (!m_Query.IsRunning())
        m_Query.Start(m_strUrl, -1);
}

void PnlMallHot::PollQuery()
{
    if (!m_Query.IsRunning())
        return;
    const CWebQueryThread::State state = m_Query.Poll();
    if (state == CWebQueryThread::kRunning)
        return;
    // A failed request or a reply without "query" still ends the request:
    // the list stays empty and the header keeps the last reply's values.
    MallGoodsReply reply;
    reply.header = m_Header;
    if (state == CWebQueryThread::kSucceeded)
        CMallGoodsParser().Parse(m_Query.TakeResult(), reply);
    // Runs after a failure too: Query has disabled both page buttons, and ShowReply can set them
    // again from the kept header if that has a page count.
    ShowReply(std::move(reply.header), std::move(reply.goods));
}

void PnlMallHot::ShowReply(MallQueryHeader header, std::vector<MallGoods> goods)
{
    m_Header = std::move(header);
    m_Goods = std::move(goods);
    for (int i = 0; i < kEntries; ++i) {
        ClearMallGoodsCell(m_Entries[i]);
        m_EntryGoods[i] = MallGoods{};
    }
    // Goods past the fifth stay in m_Goods without a cell. Cells are filled from the copies, whose
    // addresses stay the same while the vector is emptied and replaced.
    for (size_t i = 0; i < m_Goods.size() && i < size_t(kEntries); ++i) {
        m_EntryGoods[i] = m_Goods[i];
        FillMallGoodsCell(m_Entries[i], m_EntryGoods[i]);
    }
    if (m_Header.nLimit == 0 || !m_pLblPage)
        return;
    const uint32_t count = GetMallPageCount(m_Header);
    if (count != 0) {
        // nPage counts from 0. With 3 pages, page 0 enables only the next button, page 1 both, and
        // page 2 only the previous one, since 2 + 1 equals the count. The 64-bit sum cannot
        // overflow.
        m_pBtnPageUp->Enable(int64_t(m_Header.nPage) + 1 != int64_t(count));
        m_pBtnPageDown->Enable(m_Header.nPage != 0);
    }
    std::u16string text;
    if (count != 0)
        FormatW(text, u"%d/%d", m_Header.nPage + 1, int32_t(count));
    else
        FormatW(text, u"%d/%d", 0, 0);
    m_pLblPage->SetCaption(text);
}

void PnlMallHot::UncheckGoodsFrames()
{
    for (MallGoodsCell& cell : m_Entries)
        if (cell.pSelect)
            cell.pSelect->SetCheck(0);
}

void PnlMallHot::Select(int32_t goodsId)
{
    // Id 0 means no goods; it and an id missing from m_Goods leave the present selection alone.
    const MallGoods* goods = goodsId != 0 ? FindMallGoods(m_Goods, goodsId) : nullptr;
    if (!goods)
        return;
    if (g_pMallGuiProxy) {
        // Old marks are cleared first and this entry's radio button is checked last, or the
        // clearing could remove the new mark.
        g_pMallGuiProxy->UncheckGoodsFrames();
        g_pMallGuiProxy->ShowGoodsInfo(*goods);
    }
    for (MallGoodsCell& cell : m_Entries)
        if (cell.pSelect && int32_t(cell.pSelect->GetWindowData()) == goodsId) {
            cell.pSelect->SetCheck(1);
            break;
        }
}

void PnlMallHot::Buy(int32_t goodsId)
{
    Select(goodsId);
    const MallGoods* goods = goodsId != 0 ? FindMallGoods(m_Goods, goodsId) : nullptr;
    if (goods && g_pMallBuyGui)
        g_pMallBuyGui->OpenGoods(goods, 0);
}

void PnlMallHot::TryOn(int32_t goodsId)
{
    Select(goodsId);
    const MallGoods* goods = goodsId != 0 ? FindMallGoods(m_Goods, goodsId) : nullptr;
    if (goods && g_pDlgMallView)
        g_pDlgMallView->ShowPreview(uint32_t(goods->nPreviewItemId));
}

// Has no upper limit of its own: it relies on ShowReply disabling the button on the last page.
void PnlMallHot::NextPage()
{
    ++m_nPage;
    Query();
}

void PnlMallHot::PreviousPage()
{
    if (m_nPage <= 0)
        return;
    --m_nPage;
    Query();
}

// Reads three 32-bit values in order: one that is skipped, the goods id and the new amount.
// Returns 1 for a buy result even when its goods are not on this page.
uint32_t PnlMallHot::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    if (eventId != INLMSG_S2C_GOODS_BUY_RESULT || !reader)
        return 0;
    reader->ReadBits(32);
    const int32_t goodsId = int32_t(reader->ReadBits(32));
    const int32_t amount = int32_t(reader->ReadBits(32));
    if (goodsId == 0)
        return 1;
    for (int i = 0; i < kEntries; ++i) {
        MallGoodsCell& cell = m_Entries[i];
        if (!cell.pAction || int32_t(cell.pAction->GetWindowData()) != goodsId)
            continue;
        // Both places need the amount: Select and Buy read the list, while the cell is filled from
        // the entry's copy.
        if (MallGoods* goods = FindMallGoods(m_Goods, goodsId))
            goods->nCurAmount = amount;
        m_EntryGoods[i].nCurAmount = amount;
        FillMallGoodsCell(cell, m_EntryGoods[i]);
        if (g_pMallGuiProxy && g_pMallGuiProxy->GetSelectedGoodsId() == goodsId) {
            g_pMallGuiProxy->UncheckGoodsFrames();
            g_pMallGuiProxy->ShowGoodsInfo(m_EntryGoods[i]);
        }
        break;
    }
    return 1;
}
