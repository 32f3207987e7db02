/*
 * Carries a synthesis from the two cards to the server request and its result. The panel knows a
 * card's item by the bag slot in the card's window data, and looks the item and talisman records
 * up again from that slot whenever it needs them. A bag drop fills a card at once, while a worn
 * talisman passes through a question, an unequip request and the swap notice that carries its key.
 * ReadyToMix checks and confirms the pair, StartAnimation opens a wait, and TickAnimation sends
 * the request when the wait is over.
 */
#include "TrumpSynthPanel.h"

#include <cstring>

#include <DataRecords.h>

#include "CharData.h"
#include "ClientInterfaces.h"
#include "CurrencyManageSpec.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DlgPackage.h"
#include "DlgSystemPrompt.h"
#include "DlgTrumpSynthesize.h"
#include "GuiTextFormats.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDEventSource.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDRes.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "HUDTrumpCard.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "TKyvMessageBox.h"
#include "TrumpRecord.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

// Container numbers as the item lookups, the card drops and the swap notices use them.
constexpr uint32_t kSynthBag = 2;
constexpr uint32_t kSynthEquipment = 1;
constexpr uint32_t kSynthMessageBagFull = 18819;
constexpr int32_t kSynthPriceAffordableStyle = 10009;
constexpr int32_t kSynthPriceShortStyle = 1283;
// Exclusive bound: with tickets switched on, grades 1 to 3 may pay with them and grade 4 may not.
constexpr int32_t kSynthTicketGradeLimit = 4;

} // namespace

// The reads follow the order of the message and must keep it. The container and slot fields are
// already overwritten when a bad length returns false, so the notice counts only after true.
bool TrumpSwapNotice::Read(IMessageReader* reader)
{
    if (!reader)
        return false;
    nContainerA = reader->ReadBits(32);
    nSlotA = reader->ReadBits(32);
    nContainerB = reader->ReadBits(32);
    nSlotB = reader->ReadBits(32);
    // The length counts the text's terminator; a key is at most 37 bytes.
    const uint32_t length = reader->ReadBits(32);
    if (length == 0 || length > talisman::kKeySize + 1)
        return false;
    // One byte more than the longest key and zeroed, so the terminator fits; strnlen then ends the
    // key at the first zero byte or after kKeySize bytes.
    char key[talisman::kKeySize + 1] = {};
    reader->ReadString(key, sizeof(key));
    strKeyB.assign(key, strnlen(key, talisman::kKeySize));
    return true;
}

// Each event is registered with OnGameEvent as its one entry point. The list is kept in m_Events
// because the destructor unregisters the same ids.
CTrumpSynthPanel::CTrumpSynthPanel(CHUDContainer* parent, int32_t kind, std::initializer_list<uint32_t> events)
    : CHUDPanel(parent), m_nKind(kind), m_Events(events)
{
    Datalayer* layer = Datalayer::GetInstance();
    for (uint32_t eventId : m_Events)
        layer->Register(eventId, NewDatalayerCallback(this, &CTrumpSynthPanel::OnGameEvent));
}

CTrumpSynthPanel::~CTrumpSynthPanel()
{
    // The layer is only looked up here and may be missing, in which case there is nothing to
    // unregister from.
    if (Datalayer* layer = Datalayer::FindInstance())
        for (uint32_t eventId : m_Events)
            layer->Unregister(eventId, this);
}

float CTrumpSynthPanel::Now() const
{
    return g_pLTClient ? float(g_pLTClient->GetTime()) : 0.0f;
}

// Returns null, with nothing wired, when the layout has no child of that name or the child is not
// a trump card. The other helpers accept such a null card.
CHUDTrumpCard* CTrumpSynthPanel::BindCard(const char* name, int32_t role)
{
    auto* card = dynamic_cast<CHUDTrumpCard*>(FindChildByName(name));
    if (!card)
        return nullptr;
    card->SetSubType(role);
    card->SetSynthKind(m_nKind);
    // The value -1 means no slot; CardSlot turns it back into a negative number, which the lookups
    // reject. Slot 0 is a valid slot.
    card->SetWindowData(uint32_t(-1));
    card->AddEventHandler(this, kTrumpCardEventRightClick, [this, card](CHUDMessage*) {
        // The card is emptied first, so OnCardCleared already sees it without a slot.
        EmptyCard(card);
        OnCardCleared(card);
    });
    card->AddEventHandler(this, kTrumpCardEventDropped, [this, card](CHUDMessage* message) {
        auto* pair = static_cast<CHUDIntPairMessage*>(message);
        OnCardDropped(card, pair->m_Value1, pair->m_Value2);
    });
    return card;
}

int32_t CTrumpSynthPanel::CardSlot(const CHUDTrumpCard* card)
{
    return card ? int32_t(card->GetWindowData()) : -1;
}

const TrumpDetail* CTrumpSynthPanel::TalismanOf(const ItemImage* item)
{
    if (!item || !g_pTrumpSpec)
        return nullptr;
    const std::string key(ItemView{item}.Key());
    return key.empty() ? nullptr : g_pTrumpSpec->GetTrumpInfo(key.c_str());
}

// Both outputs are set on failure too: the item may be found while its talisman is null, so
// callers go by the return value.
bool CTrumpSynthPanel::CardTalisman(const CHUDTrumpCard* card, const ItemImage*& item, const TrumpDetail*& talisman)
{
    const int32_t slot = CardSlot(card);
    item = slot >= 0 && g_pItemDAO ? g_pItemDAO->GetItem(kSynthBag, uint32_t(slot)) : nullptr;
    talisman = TalismanOf(item);
    return item && talisman;
}

void CTrumpSynthPanel::EmptyCard(CHUDTrumpCard* card)
{
    if (!card)
        return;
    // The slot must be read for the unmarking before the window data is reset to -1, or the list
    // would keep it marked as in use.
    if (g_pDlgTrumpSynthesize)
        g_pDlgTrumpSynthesize->UnmarkTrumpInUse(CardSlot(card));
    card->SetWindowData(uint32_t(-1));
    card->Reset();
}

void CTrumpSynthPanel::PutTrump(CHUDTrumpCard* card, int32_t slot)
{
    // Emptying comes first so that the old slot is released even when the new one turns out to
    // hold no talisman. The card then simply stays empty.
    EmptyCard(card);
    if (!card || slot < 0 || !g_pItemDAO)
        return;
    const ItemImage* item = g_pItemDAO->GetItem(kSynthBag, uint32_t(slot));
    const TrumpDetail* talisman = TalismanOf(item);
    if (!item || !talisman)
        return;
    if (g_pDlgTrumpSynthesize)
        g_pDlgTrumpSynthesize->MarkTrumpInUse(slot);
    card->SetWindowData(uint32_t(slot));
    card->SetTrump(talisman, item);
}

void CTrumpSynthPanel::ReloadCards()
{
    // CardSlot is evaluated before PutTrump empties the card, so the slot survives the reload. A
    // card whose item has gone from the bag ends up empty.
    for (CHUDTrumpCard* card : {m_pCardMain, m_pCardSub})
        if (card)
            PutTrump(card, CardSlot(card));
}

void CTrumpSynthPanel::RefreshStoredExp()
{
    if (!m_pLabelExp)
        return;
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    // Without player data the label shows 0.
    std::u16string text;
    FormatW(text, GetHUDString("IDS_TRUMP_PLAYER_STORE_EXP").c_str(),
            data ? int32_t(data->nTalismanExpPool) : 0);
    m_pLabelExp->SetCaption(text);
    m_pLabelExp->Show(true);
}

// A locked item leaves the card as it was. With no item in the slot the card is emptied and
// OnCardFilled still runs, so an override has to look at the card itself.
void CTrumpSynthPanel::GuardedPut(CHUDTrumpCard* card, int32_t slot)
{
    const ItemImage* item = slot >= 0 && g_pItemDAO ? g_pItemDAO->GetItem(kSynthBag, uint32_t(slot)) : nullptr;
    if (item && !CheckItemNotLocked(item))
        return;
    PutTrump(card, slot);
    OnCardFilled(card);
}

void CTrumpSynthPanel::OnCardDropped(CHUDTrumpCard* card, int32_t container, int32_t slot)
{
    if (uint32_t(container) != kSynthEquipment) {
        GuardedPut(card, slot);
        return;
    }
    AskUnequip(card, slot);
}

// The box callbacks receive only the owner window, so the slot and the card wait in members until
// the answer. A later drop overwrites them, and the answer then applies to that later drop.
void CTrumpSynthPanel::AskUnequip(CHUDTrumpCard* card, int32_t slot)
{
    m_nUnequipContainer = int32_t(kSynthEquipment);
    m_nUnequipSlot = slot;
    m_pUnequipCard = card;
    m_bUnequipAsked = true;
    ShowMessageBoxOKCancel(
        this, [](CHUDWindow* owner, TKyvMessageBox*) { static_cast<CTrumpSynthPanel*>(owner)->Unequip(); },
        [](CHUDWindow* owner, TKyvMessageBox*) { static_cast<CTrumpSynthPanel*>(owner)->CloseUnequipBox(); },
        std::u16string(), GetHUDString("IDS_UNEQUIP_TRUMP_PROMPT"), nullptr);
}

void CTrumpSynthPanel::CloseUnequipBox()
{
    m_bUnequipAsked = false;
}

void CTrumpSynthPanel::Unequip()
{
    if (!m_bUnequipAsked)
        return;
    // The flag is cleared before anything else, so a second OK for the same question does nothing.
    CloseUnequipBox();
    if (!g_pItemDAO || m_nUnequipSlot < 0)
        return;
    const int32_t empty = g_pItemDAO->GetFirstEmptySlot(kSynthBag);
    if (empty < 0) {
        CSystemMessage::GetInstance()->ShowById(kSynthMessageBagFull);
        return;
    }
    const ItemImage* item = g_pItemDAO->GetItem(uint32_t(m_nUnequipContainer), uint32_t(m_nUnequipSlot));
    if (!item)
        return;
    // The card is not filled here. The key is remembered before the move is requested, and
    // OnGameEvent fills the card once a swap notice brings the same key.
    m_strUnequipKey.assign(ItemView{item}.Key());
    UseSlotItem(item, kSynthBag, uint32_t(empty));
}

// Tickets are tried before silver, and one of them must cover the whole cost; they are never added
// up. With tickets on, grade 2 and a cost of 500, 300 tickets and 800 silver give the silver text
// and true. With 400 silver the result is the wallet text and false, although both together would
// reach 500.
const char* CTrumpSynthPanel::PriceKey(int64_t cost, int32_t subGrade, bool& affordable)
{
    const CharCurrencyBlock* money = g_pCurrencyManageSpec ? g_pCurrencyManageSpec->GetCharCurrency() : nullptr;
    const uint8_t* coins = g_pCurrencyManageSpec ? g_pCurrencyManageSpec->GetCoinInfo() : nullptr;
    const int64_t silver = money ? int64_t(money->nSilver) : 0;
    const int64_t tickets = money ? int64_t(money->nSilverTicket) : 0;
    // Tickets pay for a low grade only: a talisman without a grade (its
    // record holds no aptitudes) pays in silver.
    if (coins && coins[1] && subGrade > 0 && subGrade < kSynthTicketGradeLimit) {
        if (tickets >= cost) {
            affordable = true;
            return "IDS_TRUMPSYNTHESIZE_SPELL_LBLPAY_WALLET";
        }
        if (silver >= cost) {
            affordable = true;
            return "IDS_TRUMPSYNTHESIZE_SPELL_LBLPAY_SILVER";
        }
        affordable = false;
        return "IDS_TRUMPSYNTHESIZE_SPELL_LBLPAY_WALLET";
    }
    affordable = silver >= cost;
    return "IDS_TRUMPSYNTHESIZE_SPELL_LBLPAY_SILVER";
}

void CTrumpSynthPanel::ShowPrice(CHUDLabel* label, const char* key, int64_t cost, bool affordable)
{
    // The flag and the mix button are updated even when there is no label to show the price in.
    m_nAffordable = affordable ? 1 : 0;
    if (label) {
        std::u16string text;
        FormatW(text, GetHUDString(key).c_str(), FormatMoney(cost, false, 0).c_str());
        label->SetCaption(text);
        label->SetColorStyle(
            GetHUDRes()->GetColorStyle(affordable ? kSynthPriceAffordableStyle : kSynthPriceShortStyle));
        label->Show(true);
    }
    if (m_pBtnMix)
        m_pBtnMix->Enable(affordable);
}

bool CTrumpSynthPanel::ReadyToMix(int32_t minLevel, const char* levelKey, const TrumpDetail*& main,
                                  const TrumpDetail*& sub) const
{
    const ItemImage* mainItem = nullptr;
    const ItemImage* subItem = nullptr;
    if (!CardTalisman(m_pCardMain, mainItem, main) || !CardTalisman(m_pCardSub, subItem, sub))
        return false;
    if (TrumpRecord{main}.Level() < minLevel || TrumpRecord{sub}.Level() < minLevel) {
        if (g_pDlgSystemPrompt)
            g_pDlgSystemPrompt->AddText(GetHUDString(levelKey), uint32_t(-1));
        return false;
    }
    // The question runs frames and server messages: the talisman records
    // may move or go and the cards may be emptied or refilled meanwhile, and
    // the panel itself may go. Only the keys are kept across it; both cards
    // must still show the same talismans afterwards.
    const std::string mainKey(ItemView{mainItem}.Key());
    const std::string subKey(ItemView{subItem}.Key());
    // Shown() is asked after the box has closed and before any member is touched again, because
    // the panel may be gone by then.
    CHUDBoxOwner owner(const_cast<CTrumpSynthPanel*>(this));
    if (!Confirm(subItem, sub) || !owner.Shown())
        return false;
    // This also refreshes 'main' and 'sub', since the pointers fetched before the question may no
    // longer be valid.
    return CardsHold(mainKey, subKey, main, sub);
}

bool CTrumpSynthPanel::CardsHold(const std::string& mainKey, const std::string& subKey, const TrumpDetail*& main,
                                 const TrumpDetail*& sub) const
{
    const ItemImage* mainItem = nullptr;
    const ItemImage* subItem = nullptr;
    main = sub = nullptr;
    return CardTalisman(m_pCardMain, mainItem, main) && CardTalisman(m_pCardSub, subItem, sub) &&
           ItemView{mainItem}.Key() == mainKey && ItemView{subItem}.Key() == subKey;
}

// A missing item, template or talisman counts as a No, and no box appears. Name and level are
// copied into the text before the box opens, so nothing here reads the records afterwards.
bool CTrumpSynthPanel::Confirm(const ItemImage* sub, const TrumpDetail* subTalisman)
{
    const ItemTemplate* data =
        sub && g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(ItemView{sub}.TemplateId()) : nullptr;
    if (!data || !subTalisman)
        return false;
    std::u16string name;
    MultiByteToWide(std::string(data->szName, strnlen(data->szName, sizeof(data->szName))).c_str(), name, true);
    std::u16string text;
    FormatW(text, GetHUDString("IDS_TRUMPSYNTHESIZE_CONFIRM").c_str(), name.c_str(), TrumpRecord{subTalisman}.Level());
    return CHUDMessageBox::Show(text, std::u16string(), kHUDMessageBoxYes | kHUDMessageBoxNo) == kHUDMessageBoxYes;
}

void CTrumpSynthPanel::StartAnimation()
{
    m_fAnimStart = Now();
    // The states are 0 for idle, 1 for the running wait and 2 for a request that has been sent.
    m_nAnimState = 1;
    if (m_pAnimation) {
        if (CHUDSprite* sprite = m_pAnimation->GetSprite())
            sprite->Restart();
        m_pAnimation->ShowSprite(true);
    }
    if (g_pDlgTrumpSynthesize)
        g_pDlgTrumpSynthesize->SetBusy(1);
}

// Leaves the window's busy state alone; on a failed send SendSynthRequest has already cleared it.
void CTrumpSynthPanel::StopAnimation()
{
    m_fAnimStart = Now();
    m_nAnimState = 0;
    if (m_pAnimation)
        m_pAnimation->ShowSprite(false);
}

void CTrumpSynthPanel::TickAnimation()
{
    // With a start at 10.0 and a length of 1.5, the first tick at 11.5 or later sends the request.
    // State 2 then stops further ticks from sending it again.
    if (m_nAnimState != 1 || Now() - m_fAnimStart < m_fAnimLength)
        return;
    if (!SendSynthRequest()) {
        StopAnimation();
        return;
    }
    m_fAnimStart = Now();
    m_nAnimState = 2;
    if (m_pAnimation)
        m_pAnimation->ShowSprite(false);
}

bool CTrumpSynthPanel::SendSynthRequest()
{
    // The cards are read again when the request leaves: a reload since the
    // confirmation may have emptied one, and no request goes out for an
    // empty card.
    const ItemImage* item = nullptr;
    const TrumpDetail* talisman = nullptr;
    // The second lookup overwrites the first one's outputs on purpose: only the presence of both
    // talismans matters, as the request carries bag slots and the kind.
    if (!CardTalisman(m_pCardMain, item, talisman) || !CardTalisman(m_pCardSub, item, talisman)) {
        if (g_pDlgTrumpSynthesize)
            g_pDlgTrumpSynthesize->SetBusy(0);
        return false;
    }
    CShellRequest(INLMSG_TRUMP_REQUESTSYNTHESIZE)
        .U32(uint32_t(CardSlot(m_pCardMain)))
        .U32(uint32_t(CardSlot(m_pCardSub)))
        .U32(uint32_t(m_nKind))
        .ToServer(0);
    return true;
}

uint32_t CTrumpSynthPanel::OnOtherEvent(uint32_t, IMessageReader*)
{
    return 0;
}

uint32_t CTrumpSynthPanel::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_TRUMP_SYNTH_RESULT: {
        // The kind stands before the success bit and has to be read first. A result for another
        // kind is dropped, so each panel reacts only to its own.
        if (!reader || reader->ReadBits(32) != uint32_t(m_nKind))
            return 1;
        OnSynthResult(reader->ReadBits(1) != 0);
        return 1;
    }
    case INLMSG_SWAP_ITEM: {
        TrumpSwapNotice notice;
        // Notices are ignored while the panel is hidden, and the check on container A keeps only
        // swaps that start from the equipment.
        if (!IsVisible() || !notice.Read(reader) || notice.nContainerA != kSynthEquipment)
            return 1;
        if (m_strUnequipKey.empty() || notice.strKeyB != m_strUnequipKey || !m_pUnequipCard)
            return 1;
        // Cleared before the card is filled, so a repeated notice with the same key does not fill
        // it again. Slot B is the bag slot the talisman now lies in.
        m_strUnequipKey.clear();
        GuardedPut(m_pUnequipCard, int32_t(notice.nSlotB));
        return 1;
    }
    case kTrumpEventStoredExp: RefreshStoredExp(); return 1;
    default: return OnOtherEvent(eventId, reader);
    }
}
