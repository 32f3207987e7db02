/*
 * Shows a web page together with a grid of goods on offer, and keeps a small movable button that
 * takes the board's place while it is hidden. Showing the board loads the page and starts a goods
 * query on a worker; Render polls it, and a good result fills m_Goods, builds the cells and writes
 * their descriptions. Cells refer to records inside m_Goods, so they are reset before that list
 * changes. A server value carrying the title number drives both windows: the board opens itself on
 * the first one of a session, and the button stays hidden for that one.
 */
#include "DlgOperationPlacard.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include <tinyxml.h>

#include "CharData.h"
#include "CharSelRecords.h"
#include "ClientInterfaces.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgMallView.h"
#include "DlgServerList.h"
#include "Formula.h"
#include "HUDBrowser.h"
#include "HUDButton.h"
#include "HUDClient.h"
#include "HUDFactoryMgr.h"
#include "HUDInterface.h"
#include "HUDLVWindow.h"
#include "HUDListView.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDResizeButton.h"
#include "HUDRichLabel.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvNumbers.h"
#include "KyvText.h"
#include "MallBuyGui.h"
#include "PlayerStatus.h"
#include "PnlPlacard.h"
#include "PnlPlacardMall.h"
#include "RichTextMarkup.h"
#include "SaleAgentSpec.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kPlacardEventPress = 7;
constexpr int32_t kPlacardEventRelease = 8;
constexpr int32_t kPlacardEventDrag = 6;
constexpr int32_t kPlacardEventClick = 107;
constexpr int32_t kPlacardKeyEscape = 27;
// Added to the window id to form the player status id; adding and removing must use the same sum.
constexpr uint32_t kPlacardStatusBase = 100000;
// The buy dialog keeps who opened it: the board closes only its own.
constexpr int32_t kPlacardBuyOrigin = 1;
constexpr int kPlacardTimeout = 30;
constexpr const char* kPlacardSource = "DlgOperationPlacard";
constexpr const char* kPlacardMini = "DlgOperationPlacard_MiniBtn";
constexpr const char* kPlacardMiniSprite = "hud\\Sprite\\ActButton01.spr";
constexpr const char* kPlacardPage = "OperationPlacardMall";

const uint32_t kPlacardEvents[] = {INLMSG_NOTIFY_GLOBAL_VAL_LIST, INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT,
                                   INLMSG_S2C_GOODS_BUY_RESULT, DlgOperationPlacard::kEventCharData};
const uint32_t kPlacardMiniEvents[] = {INLMSG_NOTIFY_GLOBAL_VAL_LIST, INLMSG_S2C_PLAYER_LOGOUT};

// Letters, digits and "-_.~" stay; every other byte is percent-encoded.
std::string PlacardEncode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned, because isalnum is undefined for negative values and the
    // shift below must give an index from 0 to 15. A space, 0x20, becomes %20.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The offers of a goods reply; an offer without an id would read as an
// empty cell, so it is left out.
std::vector<MallGoods> ReadPlacardGoods(const std::string& body)
{
    MallGoodsReply reply;
    // A reply that cannot be parsed gives an empty list, which the caller handles just like a
    // reply without offers.
    if (!CMallGoodsParser().Parse(body, reply))
        return {};
    std::vector<MallGoods> goods;
    for (const MallGoods& row : reply.goods)
        if (row.nGoodsId != 0)
            goods.push_back(row);
    return goods;
}

} // namespace

// Replaces the first mark made of the token name, a formula id and a closing '#'. With formula 12
// giving 500, "Gain #CHAREXP_FMID#12# exp" becomes "Gain 500 exp". Without the token or the
// closing '#' the text comes back unchanged.
std::string ReplacePlacardFormulaToken(const std::string& text, const char* tokenName)
{
    const size_t at = text.find(tokenName);
    if (at == std::string::npos)
        return text;
    const size_t digits = at + std::strlen(tokenName);
    const size_t close = text.find('#', digits);
    if (close == std::string::npos)
        return text;
    const uint32_t formulaId = uint32_t(std::strtoul(text.substr(digits, close - digits).c_str(), nullptr, 10));
    CFormula* formula = CFormulaMgr::GetInstance() ? CFormulaMgr::GetInstance()->GetFormula(formulaId) : nullptr;
    // Stays empty when the formula is missing or gives -1; the mark is then cut out and nothing
    // takes its place.
    std::string value;
    if (formula) {
        const int32_t number = SaturateCast<int32_t>(formula->Evaluate());
        if (number != -1)
            FormatA(value, "%d", number);
    }
    return text.substr(0, at) + value + text.substr(close + 1);
}

// Only the page name is percent-encoded; the base goes in as it is. Race 2 and level 40 end the
// query with rc=2&lv=40.
std::string MakePlacardGoodsAddress(const std::string& base, int32_t race, int32_t level)
{
    std::string address;
    FormatA(address, "%s/directmall.php?gid=%s&rc=%d&lv=%d", base.c_str(), PlacardEncode(kPlacardPage).c_str(), race,
            level);
    return address;
}

DlgOperationPlacard::DlgOperationPlacard() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgOperationPlacard, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kPlacardEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgOperationPlacard::OnGameEvent));
}

DlgOperationPlacard::~DlgOperationPlacard()
{
    // The worker is cancelled and joined before the goods and the lock go.
    m_Query.Stop();
    if (g_pDlgOperationPlacard == this)
        g_pDlgOperationPlacard = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kPlacardEvents)
            events->Unregister(eventId, this);
    // A board destroyed while shown still holds its status, so it is given back here; the flag
    // prevents a second removal after OnHide.
    if (m_bStatusHeld)
        RemovePlayerStatus(uint32_t(GetID()) + kPlacardStatusBase);
}

int DlgOperationPlacard::OnInitDialog()
{
    // Each row binds its member while the array is being built, so all four lookups have run
    // before the loop checks them. The log names the first control that is missing, with its own
    // line.
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {
        {m_pWidget = dynamic_cast<CHUDBrowser*>(GetChildByName("DlgOperationPlacard_Pic")), "m_ui.m_pWidget",
         __LINE__},
        {m_pPicBtnClose = dynamic_cast<CHUDPicture*>(GetChildByName("DlgOperationPlacard_PicBtnClose")),
         "m_ui.m_pPicBtnClose", __LINE__},
        {m_pBtnClose = dynamic_cast<CHUDButton*>(GetChildByName("DlgOperationPlacard_BtnClose")), "m_ui.m_pBtnClose",
         __LINE__},
        {m_pLstv = dynamic_cast<CHUDListView*>(GetChildByName("DlgOperationPlacard_Lstv")), "m_ui.m_pLstv", __LINE__},
    };
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, kPlacardSource, bind.line);
            return 0;
        }
    m_pBtnClose->AddEventHandler(this, kPlacardEventClick, [this](CHUDMessage*) { Show(false); });
    const HUD_RECT& list = m_pLstv->GetRect();
    // The space below the list, measured from the loaded layout before a goods reply resizes the
    // board. With a height of 400 and a list from 300 to 360 it is 40.
    m_nBottomMargin = m_Rect.height - (list.y + list.height);
    return 1;
}

void DlgOperationPlacard::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kPlacardKeyEscape) {
        Show(false);
        message->m_pHandler = this;
        return;
    }
    // Other keys go straight to the container and skip the dialog class's own key handling.
    CHUDContainer::OnKeyDown(message);
}

int DlgOperationPlacard::Render(CHUDRenderMessage* message)
{
    // The poll comes first because it may end or restart the query; the flag below then says
    // whether a hidden board still has to be stepped.
    PollQuery();
    SetHiddenWork(m_Query.IsRunning());
    return CHUDDialog::Render(message);
}

// Points the browser at the page of the selected server. It leaves the browser as it is when the
// control, the server list, a selected server or the address is missing.
void DlgOperationPlacard::LoadPage()
{
    DlgServerList* servers = DlgServerList::GetInstance();
    if (!m_pWidget || !servers)
        return;
    ServerInfo server;
    if (!servers->GetSelectedServer(server))
        return;
    std::string base;
    GetProperties().GetString("InfoUrl", base);
    const std::string address = MakeServerPageAddress(base, server.id);
    if (address.empty())
        return;
    // The browser is created on first use, and this must come before SetURL; later showings reuse
    // it.
    if (!m_pWidget->IsStarted())
        m_pWidget->Create(GetHUDClient()->GetMainWindowHandle());
    std::u16string wide;
    MultiByteToWide(address.c_str(), wide, true);
    m_pWidget->SetURL(wide);
}

void DlgOperationPlacard::OnShow()
{
    CHUDDialog::OnShow();
    // The flag pairs one AddPlayerStatus with one RemovePlayerStatus, even if the board is shown
    // twice in a row.
    if (!m_bStatusHeld) {
        AddPlayerStatus(uint32_t(GetID()) + kPlacardStatusBase);
        m_bStatusHeld = true;
    }
    LoadPage();
    StartGoodsQuery();
}

void DlgOperationPlacard::OnHide()
{
    CHUDDialog::OnHide();
    if (m_bStatusHeld) {
        RemovePlayerStatus(uint32_t(GetID()) + kPlacardStatusBase);
        m_bStatusHeld = false;
    }
    // A title of 0 means that there is nothing to announce, so the small button does not come
    // back.
    if (m_nTitle != 0)
        ShowWorldDialog(kPlacardMini, true);
    // The buy dialog this board opened goes with it.
    if (g_pMallBuyGui && g_pMallBuyGui->GetOrigin() == kPlacardBuyOrigin && g_pMallBuyGui->IsVisible())
        g_pMallBuyGui->Show(false);
}

void DlgOperationPlacard::ResetCells()
{
    for (PnlPlacardMall* cell : m_Cells)
        cell->Reset();
}

// Empties the board and asks for the offers that suit the player's race and level. Returns false
// when a query is still running, when the player data or the base address is missing, or when the
// worker does not start. In the first case the present cells stay untouched.
bool DlgOperationPlacard::StartGoodsQuery()
{
    if (m_Query.IsRunning()) {
        GetHUDSystem()->DebugMsg("ThreadFun_GetPlacardGoodsList is still running");
        return false;
    }
    // The order matters: the cells let go of their records while both exist, then the records go,
    // and m_Cells is emptied along with the list's rows so that no pointer to a removed panel
    // stays.
    ResetCells();
    m_Goods.clear();
    if (m_pLstv) {
        m_pLstv->DeleteAllItems(true);
        m_Cells.clear();
        // The list stays hidden until ShowGoods has at least one offer.
        m_pLstv->Show(false);
    }
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    const char* base = g_pSaleAgentSpec ? g_pSaleAgentSpec->GetUrlAddress() : nullptr;
    if (!data || !base)
        return false;
    const bool started = m_Query.Start(MakePlacardGoodsAddress(base, int32_t(data->nRace), int32_t(data->nLevel)),
                                       kPlacardTimeout);
    // The goods are taken when the query ends, the board shown or not.
    SetHiddenWork(m_Query.IsRunning());
    return started;
}

void DlgOperationPlacard::PollQuery()
{
    // Only a query this board started and has not yet seen end counts.
    if (!m_Query.IsRunning())
        return;
    switch (m_Query.Poll()) {
    // Taking the result here, on the thread that draws, keeps the worker away from m_Goods and the
    // cells.
    case CWebQueryThread::kSucceeded:
        ShowGoods(ReadPlacardGoods(m_Query.TakeResult()));
        break;
    case CWebQueryThread::kFailed:
        // A failed query is started again while the count is within the limit. The restart needs
        // Poll to have ended the run, since StartGoodsQuery refuses while IsRunning is true.
        if (m_nRetries <= kMaxRetries) {
            ++m_nRetries;
            StartGoodsQuery();
        }
        break;
    default:
        break;
    }
}

// Takes over a new set of offers and lays out the board for it. With no offers the list is not
// shown and the board keeps its size.
void DlgOperationPlacard::ShowGoods(const std::vector<MallGoods>& goods)
{
    // The cells' slots keep their goods records: none of the old ones stays.
    ResetCells();
    m_Goods = goods;
    if (m_Goods.empty() || !m_pLstv)
        return;
    m_pLstv->Show(true);
    BuildGrid(int32_t(m_Goods.size()));
    // The layout must be brought up to date before the list's rectangle is read, as the board's
    // new height depends on it.
    m_pLstv->UpdateLayout();
    const HUD_RECT& list = m_pLstv->GetRect();
    // The bottom margin from the layout is kept: a list at y 300 that is now 120 high, with margin
    // 40, gives a height of 460.
    SetSize(HUD_SIZE(m_Rect.width, list.y + list.height + m_nBottomMargin));
    FillDescriptions();
}

void DlgOperationPlacard::BuildGrid(int32_t count)
{
    const int32_t columns = m_pLstv->GetColumnCount();
    // Also keeps the division in the loop below from dividing by zero.
    if (columns <= 0)
        return;
    CHUDLVWindow* area = m_pLstv->GetRowsWindow();
    CHUDInterface* root = CHUDInterface::GetInstance();
    for (int32_t row = 0; row < count / columns; ++row)
        for (int32_t column = 0; column < columns; ++column) {
            auto* cell = new PnlPlacardMall(area);
            if (!GetFactoryMgr()->LoadPanelLayout(cell, "PnlPlacardMall.xml")) {
                // The panel was made as a child of the rows area, so it is removed through the
                // area. Its place in the grid stays empty and it does not enter m_Cells.
                area->DeleteChild(cell);
                continue;
            }
            // The grid's panels are made by hand here, so their shown and hidden events are wired
            // to the interface root explicitly.
            cell->AddEventHandler(root->GetEventSink(), 105, [root](CHUDMessage* m) { root->OnPanelShown(m); });
            cell->AddEventHandler(root->GetEventSink(), 106, [root](CHUDMessage* m) { root->OnPanelHidden(m); });
            cell->GetBuyButton()->AddEventHandler(this, kPlacardEventPress, [this, cell](CHUDMessage*) {
                // The id is read when the button is pressed, not when the cell is built, because
                // cells are filled later and may be refilled. An id that is no longer on offer
                // finds nothing and the press has no effect.
                const MallGoods* goods = FindGoods(cell->GetBuyButton()->GetWindowData());
                if (goods && g_pMallBuyGui)
                    g_pMallBuyGui->OpenGoods(goods, kPlacardBuyOrigin);
            });
            cell->GetTryButton()->AddEventHandler(this, kPlacardEventPress, [this, cell](CHUDMessage*) {
                const MallGoods* goods = FindGoods(cell->GetTryButton()->GetWindowData());
                if (goods && g_pDlgMallView)
                    g_pDlgMallView->ShowPreview(uint32_t(goods->nPreviewItemId));
            });
            m_pLstv->InsertItem(row, column, cell, 0, 0);
            m_Cells.push_back(cell);
        }
}

// The pointer leads into m_Goods and is good only until that list is changed. If an id occurs
// twice, the first record is returned.
const MallGoods* DlgOperationPlacard::FindGoods(uint32_t goodsId) const
{
    for (const MallGoods& goods : m_Goods)
        if (uint32_t(goods.nGoodsId) == goodsId)
            return &goods;
    return nullptr;
}

// Puts the offers, in order, into the free cells and adds the text for each. It stops at
// kMaxDescriptions or when the cells run out. Filled cells are skipped, so a full refresh has to
// reset the cells first.
void DlgOperationPlacard::FillDescriptions()
{
    size_t next = 0;
    int32_t filled = 0;
    for (const MallGoods& goods : m_Goods) {
        if (filled >= kMaxDescriptions)
            break;
        // Id 0 marks an empty cell; this is why offers with id 0 are left out of the list when the
        // reply is read.
        while (next < m_Cells.size() && m_Cells[next]->GetGoodsId() != 0)
            ++next;
        if (next >= m_Cells.size())
            break;
        PnlPlacardMall* cell = m_Cells[next];
        // The record stays in m_Goods until the cells are reset.
        cell->Fill(goods);
        cell->GetRichLabel()->Clear();
        const PlacardGoodDesc* desc = g_pDataTemplate ? g_pDataTemplate->GetPlacardGoodDesc(uint32_t(goods.nGoodsId)) : nullptr;
        if (desc) {
            std::string text = GetRichMarkupOpen(1) +
                               std::string(desc->szXmlDesc, strnlen(desc->szXmlDesc, sizeof(desc->szXmlDesc))) +
                               GetRichMarkupClose(1);
            // The formulas are evaluated now, so the text holds the numbers of this moment; the
            // character data event fills the cells again to renew them.
            text = ReplacePlacardFormulaToken(text, "#CHAREXP_FMID#");
            text = ReplacePlacardFormulaToken(text, "#TRUMPEXP_FMID#");
            cell->GetRichLabel()->AppendContent(text);
        }
        ++filled;
    }
}

// Handles the announcement value, logout, buy results and character data. Returns 0 for an unknown
// event or an announcement without a reader, otherwise 1.
uint32_t DlgOperationPlacard::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_NOTIFY_GLOBAL_VAL_LIST: {
        if (!reader)
            return 0;
        const uint8_t key = uint8_t(reader->ReadBits(8));
        const int32_t value = int32_t(reader->ReadBits(32));
        if (key != kPlacardKey)
            return 1;
        // Set before Show(false), because OnHide reads the title to decide whether the small
        // button appears.
        m_nTitle = value;
        Show(false);
        if (m_bFirstAnnouncement && value > 0) {
            Show(true);
            // Hiding the board above may have brought the button up; with the board open again it
            // has to go.
            ShowWorldDialog(kPlacardMini, false);
        }
        // Cleared by the first value with this key, even 0, so a later title does not open the
        // board by itself.
        m_bFirstAnnouncement = false;
        return 1;
    }
    case INLMSG_S2C_PLAYER_LOGIN:
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        // The next session starts afresh: its first title opens the board again.
        m_bFirstAnnouncement = true;
        m_nTitle = 0;
        return 1;
    case INLMSG_S2C_GOODS_BUY_RESULT:
        // The three values are read and dropped; the board does nothing with the result.
        if (reader)
            for (int i = 0; i < 3; ++i)
                reader->ReadBits(32);
        return 1;
    case kEventCharData: {
        for (PnlPlacardMall* cell : m_Cells)
            cell->Reset();
        // Runs right after the reset, which frees the cells; otherwise each would count as filled
        // and be skipped.
        FillDescriptions();
        return 1;
    }
    default:
        return 0;
    }
}

DlgOperatePlacardMini::DlgOperatePlacardMini() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kPlacardMiniEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgOperatePlacardMini::OnGameEvent));
}

DlgOperatePlacardMini::~DlgOperatePlacardMini()
{
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kPlacardMiniEvents)
            events->Unregister(eventId, this);
}

int DlgOperatePlacardMini::OnInitDialog()
{
    m_pBtn = dynamic_cast<CHUDButton*>(GetChildByName("DlgOperationPlacard_MiniBtn_Btn"));
    if (!m_pBtn) {
        LogLoadControlFailed("m_ui.m_pBtn", "DlgOperatePlacardMini", __LINE__);
        return 0;
    }
    // The position from the layout, to which logout returns a button that was dragged away.
    m_Home = GetPos();
    m_pBtn->SetSprite(kPlacardMiniSprite);
    m_pBtn->AddEventHandler(this, kPlacardEventClick, [this](CHUDMessage*) {
        Show(false);
        ShowWorldDialog("DlgOperationPlacard", true);
    });
    // Press and release both store the present position, so each drag is measured from where the
    // button stood when it began.
    for (int32_t eventId : {kPlacardEventPress, kPlacardEventRelease})
        m_pBtn->AddEventHandler(this, eventId, [this](CHUDMessage*) { m_DragStart = GetPos(); });
    m_pBtn->AddEventHandler(this, kPlacardEventDrag, [this](CHUDMessage* message) {
        auto* offset = dynamic_cast<CHUDNotifyMessage*>(message);
        if (!offset)
            return;
        // The message's words are an offset from the drag start, read as signed so that the button
        // can move left and up. From (100, 50), an offset of (12, -5) gives (112, 45).
        const HUD_POSITION to(m_DragStart.x + int32_t(offset->GetWord(0)), m_DragStart.y + int32_t(offset->GetWord(1)));
        if (to.x != GetPos().x || to.y != GetPos().y)
            SetPos(to);
    });
    Show(false);
    return 1;
}

uint32_t DlgOperatePlacardMini::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    if (eventId == INLMSG_S2C_PLAYER_LOGOUT) {
        // Holds the button back for the next announcement, the one on which the board opens by
        // itself.
        m_bSuppress = true;
        SetPos(m_Home);
        return 1;
    }
    if (eventId != INLMSG_NOTIFY_GLOBAL_VAL_LIST || !reader)
        return 0;
    const uint8_t key = uint8_t(reader->ReadBits(8));
    const int32_t value = int32_t(reader->ReadBits(32));
    if (key != DlgOperationPlacard::kPlacardKey)
        return 1;
    if (value < 1) {
        Show(false);
    } else {
        std::string titleKey;
        // The value picks the caption: 3 uses IDS_OP_TITLE3. It is set even when the button is
        // hidden again below, so the right title is there once the board's OnHide shows it.
        FormatA(titleKey, "IDS_OP_TITLE%d", value);
        if (m_pBtn)
            m_pBtn->SetCaption(GetHUDString(titleKey.c_str()));
        Show(true);
        if (m_bSuppress)
            Show(false);
    }
    // Lifted by any value with this key, so just one announcement is held back.
    m_bSuppress = false;
    return 1;
}
