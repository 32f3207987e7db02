/*
 * Turns stall records into rich text markup and runs the parts stall windows share: a grid of item
 * slots, a message board and an owner message, both texts with a scroll bar. FormatStallMessage
 * either builds a trade entry from the record's fields or parses and filters the markup of a
 * written message; AppendBoardEntry takes such markup and ignores an empty string. InitGrid and
 * InitMessages bind the controls that the later updates work on.
 */
#include "PnlStallBase.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <tinyxml.h>

#include <DataRecords.h>

#include "BagItemActions.h"
#include "DataTemplate.h"
#include "DlgChatItemTips.h"
#include "GuiTextFormats.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDScrollBar.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "ItemDAO.h"
#include "ItemLinkTag.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "RichTextMarkup.h"
#include "SlotObject.h"
#include "StallSpec.h"
#include "XmlText.h"

namespace {

constexpr int32_t kStallEventSlotPress = 7;
constexpr int32_t kStallEventScroll = 122;
constexpr int32_t kStallEventLink = 1012;
constexpr int32_t kStallScrollStep = 5;
constexpr int32_t kStallTextStyle = 10000;
constexpr size_t kStallBillboardChars = 20;
// The item's bytes come first and at most one block follows directly, so a link record fills 236,
// 236 + 132 = 368 or 236 + 140 = 376 bytes of its buffer.
constexpr size_t kStallItemBytes = 236;
constexpr size_t kStallEquipBytes = 132;
constexpr size_t kStallInstanceBytes = 140;

std::string StallUtf8(const std::u16string& text)
{
    std::string out;
    WideToMultiByte(text.c_str(), out, true);
    return out;
}

// For text that goes straight into markup. Text for MakeStallElement is left unescaped, because
// TinyXML escapes it when printing and it would otherwise be escaped twice.
std::string StallEscapedUtf8(const std::u16string& text)
{
    std::string out = StallUtf8(text);
    EscapeRichText(out);
    return out;
}

// index counts 32-bit words, so 1 reads bytes 4 to 7. memcpy makes the read independent of the
// block's alignment.
uint32_t StallWord(const void* block, size_t index)
{
    uint32_t word = 0;
    std::memcpy(&word, static_cast<const uint8_t*>(block) + index * 4, 4);
    return word;
}

std::u16string StallTimeText(uint32_t time)
{
    std::u16string text;
    FormatTimeHM(text, int32_t(time));
    return text;
}

std::u16string StallNameText(const std::string& name)
{
    std::u16string text;
    FormatW(text, GetHUDString("IDS_MSG_STALLMSG_TRADE_03").c_str(), StallWide(name.c_str()).c_str());
    return text;
}

// The item link of a trade entry: the item with its equipment block (type
// 3) or its instance block (type 6) when the record has one, else the item
// alone (type 1).
void WriteStallItemLink(std::string& out, const STALL_MESSAGE& record)
{
    uint8_t bytes[kItemLinkRecordCapacity] = {};
    static_assert(sizeof(record.stItem) >= kStallItemBytes);
    std::memcpy(bytes, &record.stItem, kStallItemBytes);
    int32_t type = 1;
    // A non-zero second word marks a block as present. The equipment block is tested first, so it
    // wins if both are filled.
    if (StallWord(&record.stTrump, 1) != 0) {
        static_assert(sizeof(record.stTrump) >= kStallEquipBytes);
        std::memcpy(bytes + kStallItemBytes, &record.stTrump, kStallEquipBytes);
        type = 3;
    } else if (StallWord(&record.stPartner, 1) != 0) {
        static_assert(sizeof(record.stPartner) >= kStallInstanceBytes);
        std::memcpy(bytes + kStallItemBytes, &record.stPartner, kStallInstanceBytes);
        type = 6;
    }
    WriteRichItem(out, 0, type, bytes);
}

// Builds the entry in reading order: time, name link, wording, item link, then the text with
// nValue2 and the money. nValue3 equal to 1 picks one set of wordings, and any other value picks
// the second, which also has a text before the name.
std::string FormatStallTrade(const STALL_MESSAGE& record)
{
    const bool sold = record.nValue3 == 1;
    const std::u16string time = StallTimeText(record.nValue0);
    const std::u16string money = FormatMoney(int64_t(record.nValue1), false, CURRENCY_SILVER);
    std::u16string first = time + u" ";
    if (!sold)
        first += GetHUDString("IDS_MSG_STALLMSG_TRADE_11");
    std::u16string last;
    FormatW(last, GetHUDString(sold ? "IDS_MSG_STALLMSG_TRADE_02" : "IDS_MSG_STALLMSG_TRADE_13").c_str(),
            int32_t(record.nValue2), money.c_str());

    // Each writer makes one element; the entry is their sequence.
    std::string out = GetRichMarkupOpen(3);
    std::string element;
    WriteRichString(element, 0, StallEscapedUtf8(first).c_str(), 0xFFFFFFFFu, kStallTextStyle);
    out += element;
    WriteRichLink(element, 0, StallEscapedUtf8(StallNameText(record.strText1)).c_str(), "0", 0xFFFFFFFFu,
                  kStallTextStyle, 0);
    out += element;
    WriteRichString(element, 0,
                    StallEscapedUtf8(GetHUDString(sold ? "IDS_MSG_STALLMSG_TRADE_01" : "IDS_MSG_STALLMSG_TRADE_12"))
                        .c_str(),
                    0xFFFFFFFFu, kStallTextStyle);
    out += element;
    element.clear();
    WriteStallItemLink(element, record);
    out += element;
    WriteRichString(element, 0, StallEscapedUtf8(last).c_str(), 0xFFFFFFFFu, kStallTextStyle);
    out += element;
    out += GetRichMarkupClose(3);
    return out;
}

// Drops every element of the paragraph that a rich edit box does not write.
void KeepEditElements(TiXmlElement* paragraph)
{
    TiXmlNode* child = paragraph->FirstChild();
    while (child) {
        // The next sibling is read first because RemoveChild deletes the node. Children that are
        // not elements, such as bare text, are dropped too.
        TiXmlNode* next = child->NextSibling();
        const TiXmlElement* element = child->ToElement();
        const bool keep = element && (RichTagBit(RichTagFromName(element->Value())) & kRichEditTags) != 0;
        if (!keep)
            paragraph->RemoveChild(child);
        child = next;
    }
}

TiXmlElement MakeStallElement(const char* tag, const std::string& text, const std::string& colour)
{
    TiXmlElement element(tag);
    element.SetAttribute("color", colour.c_str());
    element.SetAttribute("fontstyle", kStallTextStyle);
    element.InsertEndChild(TiXmlText(text.c_str()));
    return element;
}

std::string FormatStallWritten(const STALL_MESSAGE& record)
{
    const std::string& markup = record.strText2;
    TiXmlDocument document;
    // Markup that does not parse, has a root other than Content or holds no Paragraph gives an
    // empty string, which AppendBoardEntry skips.
    if (!ParseXmlText(document, markup, TIXML_ENCODING_UTF8, kRichMaxNesting))
        return std::string();
    TiXmlElement* content = document.RootElement();
    if (!content || std::strcmp(content->Value(), "Content") != 0)
        return std::string();
    TiXmlElement* paragraph = content->FirstChildElement("Paragraph");
    if (!paragraph)
        return std::string();
    // Filtering comes before the time and name are inserted, so it touches only what the record
    // brought and cannot drop the added elements.
    for (TiXmlElement* each = paragraph; each; each = each->NextSiblingElement("Paragraph"))
        KeepEditElements(each);

    const CHUDRes* res = GetHUDRes();
    std::string colour;
    FormatA(colour, "0x%08x", res ? res->GetColor(kStallTextStyle) : 0xFFFFFFFFu);
    const std::string time = StallUtf8(StallTimeText(record.nValue0));
    const std::string name = StallUtf8(StallNameText(record.strText1));

    // Inserted in front of the first child: the colon first, then each
    // earlier element before the one inserted last.
    std::vector<TiXmlElement> front;
    if (!time.empty())
        front.push_back(MakeStallElement("String", time + " ", colour));
    if (!record.strText1.empty()) {
        TiXmlElement link = MakeStallElement("Link", name, colour);
        link.SetAttribute("id", name.c_str());
        link.SetAttribute("customdata", 0);
        front.push_back(link);
    }
    front.push_back(MakeStallElement("String", " :", colour));
    TiXmlNode* anchor = paragraph->FirstChild();
    // A paragraph without children, perhaps emptied by the filter, offers nothing to insert
    // before, so the elements are appended in plain order.
    if (!anchor) {
        for (const TiXmlElement& element : front)
            paragraph->InsertEndChild(element);
    } else {
        for (auto it = front.rbegin(); it != front.rend(); ++it)
            anchor = paragraph->InsertBeforeChild(anchor, *it);
    }
    TiXmlPrinter printer;
    // Stream printing adds no line breaks or indentation, which would otherwise end up between the
    // elements.
    printer.SetStreamPrinting();
    document.Accept(&printer);
    return printer.Str();
}

} // namespace

std::u16string StallWide(const char* text)
{
    std::u16string out;
    if (text)
        MultiByteToWide(text, out, false);
    return out;
}

// strnlen bounds the read, so a name that fills its buffer needs no terminator. The cut counts
// UTF-16 units after conversion: 20 stay as they are, 21 become the first 20 and two dots.
std::u16string StallBillboardText(const char* name, size_t size)
{
    std::u16string text = StallWide(std::string(name, strnlen(name, size)).c_str());
    if (text.size() > kStallBillboardChars)
        text = text.substr(0, kStallBillboardChars) + u"..";
    return text;
}

// Prefers the item record the object carries and falls back on the object's id, which
// MakeStallTemplateObject sets to the template id. Without a record, id 0 gives null.
const ItemTemplate* StallItemTemplateOf(const CSlotObject* object)
{
    const auto* item = dynamic_cast<const CItemSlotObject*>(object);
    if (!item || !g_pDataTemplate)
        return nullptr;
    if (const ItemImage* record = item->GetItem())
        return g_pDataTemplate->GetItemTemplate(CItemDAO::ItemTemplateId(*record));
    return item->GetID() ? g_pDataTemplate->GetItemTemplate(uint32_t(item->GetID())) : nullptr;
}

CSlotObject* MakeStallTemplateObject(uint32_t templateId)
{
    const ItemTemplate* itemTemplate = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(templateId) : nullptr;
    CItemSlotObject* object = CreateItemTemplateSlotObject(itemTemplate);
    if (object)
        object->SetID(int32_t(templateId));
    return object;
}

std::string FormatStallMessage(const STALL_MESSAGE& record)
{
    // A template id of 0 means the record names no item, so it is taken as a written message.
    if (record.stItem.nTemplateId != 0)
        return FormatStallTrade(record);
    return FormatStallWritten(record);
}

PnlStallBase::PnlStallBase(CHUDDialog* parent) : CHUDPanel(parent) {}

PnlStallBase::~PnlStallBase() = default;

int32_t PnlStallBase::slotId(const CHUDSlot* slot)
{
    return slot->GetID();
}

CHUDSlot* PnlStallBase::GetGridSlot(int32_t index) const
{
    return index >= 0 && index < kStallGridSlots ? m_pSlots[index] : nullptr;
}

// format takes the row and the column. Slots are numbered row by row, so the first slot of row 1
// gets index kStallGridColumns. A missing slot ends the setup with false, while the earlier ones
// stay bound.
bool PnlStallBase::InitGrid(const char* format)
{
    for (int32_t row = 0; row < kStallGridRows; ++row)
        for (int32_t column = 0; column < kStallGridColumns; ++column) {
            std::string name;
            FormatA(name, format, row, column);
            auto* slot = dynamic_cast<CHUDSlot*>(FindChildByName(name.c_str()));
            if (!slot)
                return false;
            const int32_t index = row * kStallGridColumns + column;
            m_pSlots[index] = slot;
            // A bag item dragged here reads the place from either pair.
            SetSlotPlace(slot, kStallGridContainer, index);
            slot->SetSlotKind(kStallGridContainer);
            slot->SetSlotIndex(index);
            slot->EnableDrag(false);
            slot->AddEventHandler(this, kStallEventSlotPress, [this, slot](CHUDMessage*) { OnSlotPressed(slot); });
            slot->AddEventHandler(this, kSlotEventRightClick,
                                  [this, slot](CHUDMessage*) { OnSlotRightClicked(slot); });
        }
    return true;
}

// board and ownerMessage must not be null, as both are used at once.
bool PnlStallBase::InitMessages(CHUDRichLabel* board, CHUDLabel* ownerMessage)
{
    m_pBoard = board;
    m_pOwnerMessage = ownerMessage;
    m_pBoard->SetMaxParagraphs(kStallBoardParagraphs);
    m_pBoard->AddEventHandler(this, kStallEventLink, [](CHUDMessage* message) {
        // The shop windows' link handler: the chat's item tips.
        if (message) {
            // The cast is unchecked, so this event must come with a CHUDItemMessage.
            const auto* link = static_cast<CHUDItemMessage*>(message);
            ShowChatItemTips(link->m_Value, link->m_Item);
        }
    });
    struct Pair {
        CHUDWindow* label;
        CHUDScrollBar** bar;
    } pairs[] = {{m_pBoard, &m_pBoardBar}, {m_pOwnerMessage, &m_pOwnerBar}};
    for (const Pair& pair : pairs) {
        auto* bar = new CHUDScrollBar(this, -1, HUD_RECT(), true);
        if (!HasChild(bar))
            return false;
        *pair.bar = bar;
        const HUD_RECT& label = pair.label->GetRect();
        const int32_t width = bar->GetRect().width > 0 ? bar->GetRect().width : 12;
        // The bar stands against the label's right edge and is 2 shorter: a label at x 10, 200
        // wide and 100 high gets a bar at x 210, 98 high.
        bar->SetPos(HUD_POSITION(label.x + label.width, label.y));
        bar->SetSize(HUD_SIZE(width, std::max(1, label.height - 2)));
        bar->SetScrollRange(0, label.height, label.height, kStallScrollStep);
        CHUDWindow* moved = pair.label;
        bar->AddEventHandler(this, kStallEventScroll, [moved](CHUDMessage* message) {
            // The text moves against the bar: position 15 gives a vertical offset of -15. The
            // horizontal offset is kept.
            const int32_t position = static_cast<CHUDNotifyMessage*>(message)->GetInt(0);
            moved->SetClientOffset(HUD_POSITION(moved->GetClientOffset().x, -position));
        });
    }
    m_pBoardBar->Show(m_pBoardBar->GetPageSize() < m_pBoard->GetContentSize()->height);
    m_pOwnerBar->Show(true);
    return true;
}

// Lays out first so that the content height is current. The range is at least one page: with a
// page of 100, content of 260 gives 260 and shows the bar, while content of 40 gives 100 and hides
// it. The bar is sent to the end for the newest entry, and its position is read back because it
// may settle lower.
void PnlStallBase::UpdateBoardScroll()
{
    if (!m_pBoard || !m_pBoardBar)
        return;
    m_pBoard->Relayout();
    const int32_t page = m_pBoardBar->GetPageSize();
    const int32_t total = std::max(m_pBoard->GetContentSize()->height, page);
    m_pBoardBar->SetScrollRange(0, total, page, kStallScrollStep);
    m_pBoardBar->SetScrollPos(total);
    m_pBoard->SetClientOffset(HUD_POSITION(0, -m_pBoardBar->GetScrollPos()));
    m_pBoardBar->Show(page < total);
}

void PnlStallBase::AppendBoardEntry(const std::string& markup)
{
    if (!m_pBoard || markup.empty())
        return;
    m_pBoard->AppendContent(markup);
    UpdateBoardScroll();
}

void PnlStallBase::ClearMessages()
{
    if (m_pBoard)
        m_pBoard->Clear();
    UpdateBoardScroll();
}

void PnlStallBase::SetOwnerMessage(const std::u16string& text)
{
    if (!m_pOwnerMessage)
        return;
    m_pOwnerMessage->SetCaption(text);
    UpdateOwnerMessageScroll();
}

void PnlStallBase::UpdateOwnerMessageScroll()
{
    if (!m_pOwnerMessage || !m_pOwnerBar)
        return;
    const int32_t page = m_pOwnerBar->GetPageSize();
    const int32_t total = std::max(m_pOwnerMessage->GetTextExtent().height, m_pOwnerMessage->GetRect().height);
    m_pOwnerBar->SetScrollRange(0, total, page, kStallScrollStep);
    // Unlike the board, which jumps to its end, a new owner message starts at the top.
    m_pOwnerBar->SetScrollPos(0);
    m_pOwnerMessage->SetClientOffset(HUD_POSITION(0, -m_pOwnerBar->GetScrollPos()));
    m_pOwnerBar->Show(page < total);
}

// Sets the state on each bound slot, so the former selection is cleared in the same pass. Id 0, or
// an id no slot has, leaves nothing selected and the index at -1.
void PnlStallBase::SelectSlot(int32_t controlId)
{
    m_nSelectedSlot = -1;
    for (int32_t index = 0; index < kStallGridSlots; ++index) {
        CHUDSlot* slot = m_pSlots[index];
        if (!slot)
            continue;
        const bool selected = controlId != 0 && slot->GetID() == controlId;
        slot->SetSelected(selected);
        if (selected)
            m_nSelectedSlot = index;
    }
}

void PnlStallBase::EnableSlots(int32_t count)
{
    // A count out of range changes nothing, it is not clamped. 0 disables the whole grid and 1
    // enables only slot 0.
    if (count < 0 || count > kStallGridSlots)
        return;
    for (int32_t index = 0; index < kStallGridSlots; ++index)
        if (m_pSlots[index])
            m_pSlots[index]->Enable(index < count);
}

// Clears the objects and the selection but leaves the enabled state from EnableSlots as it is.
void PnlStallBase::EmptyGrid()
{
    m_nSelectedSlot = -1;
    for (CHUDSlot* slot : m_pSlots)
        if (slot) {
            slot->SetObject(nullptr);
            slot->SetSelected(false);
        }
}
