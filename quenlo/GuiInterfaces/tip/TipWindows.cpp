/*
 * Turns item records into tooltip documents, and documents into tips. Each item writer looks up
 * the template, sets up the matching hint class and passes it to AppendBuiltHint, which wraps the
 * markup in a Content element. The creators call a writer on a local string, drop that string when
 * the writer returns 0, and otherwise make the tip and add an icon. The hints only borrow the
 * records they are given, so a record must stay alive until its writer returns. Activity texts
 * take a shorter path: their table text is already markup and is wrapped without a hint class.
 */
#include "TipWindows.h"

#include <DataRecords.h>

#include <cstring>

#include "DAOPartner.h"
#include "DataTemplate.h"
#include "EquipCompareTips.h"
#include "FellowHint.h"
#include "HUDRichLabel.h"
#include "HUDRichTips.h"
#include "HintBase.h"
#include "ItemHelpers.h"
#include "ItemHints.h"
#include "ObjectBankMgr.h"
#include "RichLabelElements.h"
#include "SlotObject.h"
#include "SlotRecords.h"
#include "SpecPointers.h"
#include "TalismanTemplate.h"
#include "TrumpSpec.h"

namespace {

const char kTipDocumentOpen[] = "<?xml version=\"1.0\" encoding=\"utf-8\" ?><Content>";
const char kTipDocumentClose[] = "</Content>";

// Null for id 0, for a missing data table and for an unknown id alike, so callers need only one
// test.
const ItemTemplate* TipItemTemplate(uint32_t id)
{
    return id && g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(id) : nullptr;
}

// The writers' common end: the opening is appended before the builder runs;
// an empty tooltip refuses (the opening stays in out).
int AppendBuiltHint(std::string& out, CHintBase& hint)
{
    out += kTipDocumentOpen;
    const std::string markup = hint.Build();
    // Without this test an item with nothing to show would give an empty Content element, and the
    // creators would show a blank tip.
    if (markup.empty())
        return 0;
    out += markup;
    out += kTipDocumentClose;
    return 1;
}

// A tip of the document, with the icon when it is not 0.
CHUDRichTips* ItemDocumentTip(const std::string& document, int32_t iconId)
{
    return AssembleHintTip(document, iconId);
}

// The record images the chat links carry, copied into their types (the
// images need not be aligned).
TrumpDetail CopyTalisman(const uint8_t* image)
{
    TrumpDetail talisman;
    // The caller's image must hold at least TalismanView::kSize bytes; nothing here can check its
    // length.
    std::memcpy(static_cast<void*>(&talisman), image, TalismanView::kSize);
    return talisman;
}

PartnerRecord CopyPartner(const uint8_t* image)
{
    PartnerRecord partner;
    // Only the first kPartnerImageSize bytes come from the image. PartnerRecord may be larger, and
    // whatever lies beyond keeps what default construction gave it.
    std::memcpy(static_cast<void*>(&partner), image, kPartnerImageSize);
    return partner;
}

const ActivityTypeTemplate* TableTextRecord(uint32_t infoId, uint32_t typeId)
{
    return g_pDataTemplate ? g_pDataTemplate->GetActivityType(infoId, typeId) : nullptr;
}

// A data-table text field: up to its first NUL, never past its end.
template <size_t N>
std::string TableField(const char (&field)[N])
{
    // A text that fills its field has no NUL, and building the string from the pointer alone would
    // read on into the next field. A char[4] holding abcd gives four characters, one holding ab
    // and a NUL gives two.
    return std::string(field, strnlen(field, N));
}

// Match test for FindElement. The dynamic_cast rejects other kinds of element, and this is what
// allows CreateTableTextTip to use a static_cast on the element found.
int IsRemainCount(CHUDRichLabelElement* element, void*)
{
    auto* text = dynamic_cast<CHUDRichLabelFormatString*>(element);
    return text && text->GetId() == "remain_count";
}

} // namespace

// These guard the two memcpy calls above: a talisman must be filled exactly, and a partner image
// must not run past the end of its record.
static_assert(sizeof(TrumpDetail) == TalismanView::kSize);
static_assert(sizeof(PartnerRecord) >= kPartnerImageSize);

// ---------------------------------------------------------------------------
// Document writers

int AppendItemEntryHint(std::string& out, const ITEM_INSTANCE* entry, int32_t equipped, int32_t viewedPlayer)
{
    if (!entry || !entry->nTemplateId || !TipItemTemplate(entry->nTemplateId))
        return 0;
    CItemInstanceHint hint;
    hint.SetEntry(entry);
    hint.SetEquipped(equipped);
    hint.SetViewedPlayer(viewedPlayer != 0);
    return AppendBuiltHint(out, hint);
}

int AppendTalismanItemHint(std::string& out, const ITEM_INSTANCE* entry, const uint8_t* talisman, int32_t equipped)
{
    if (!talisman || !GetTalismanItemTemplate(entry))
        return 0;
    // This local copy has to outlive the hint's Build, since the hint keeps only its address;
    // AppendBuiltHint finishes the text before the function returns.
    const TrumpDetail record = CopyTalisman(talisman);
    CTalismanItemHint hint;
    // The entry goes in before the talisman, because SetTalisman finds the talisman template
    // through it. In the other order Build would lack that template and return an empty text.
    hint.SetEntry(entry);
    hint.SetTalisman(&record);
    hint.SetEquipped(equipped);
    return AppendBuiltHint(out, hint);
}

int AppendFellowItemHint(std::string& out, const ITEM_INSTANCE* entry, const uint8_t* partner, int32_t equipped)
{
    if (!partner || !g_pDataTemplate)
        return 0;
    const PartnerRecord record = CopyPartner(partner);
    const ItemTemplate* item = TipItemTemplate(record.nItemTemplate);
    // The same id must be known both as a partner template and as an item template. The entry
    // plays no part in this test.
    if (!g_pDataTemplate->GetPartnerTemplate(record.nItemTemplate) || !item)
        return 0;
    CFellowHint hint;
    hint.SetEntry(entry);
    hint.SetTemplate(item);
    hint.SetRecord(&record);
    hint.SetEquipped(equipped);
    return AppendBuiltHint(out, hint);
}

int AppendItemTemplateHint(std::string& out, const ItemTemplate* item, const QuestRewardInfo* reward)
{
    if (!item)
        return 0;
    CItemHint hint;
    hint.SetTemplate(item);
    hint.SetReward(reward);
    return AppendBuiltHint(out, hint);
}

int AppendItemRecordHintB(std::string& out, const uint8_t* record)
{
    // The record is tested before the view reads its id, so a null record is refused like an
    // unknown item.
    const ItemTemplate* item = record ? TipItemTemplate(ShopGoodsHintView(record).TemplateId()) : nullptr;
    if (!item)
        return 0;
    CShopGoodsHint hint;
    hint.SetTemplate(item);
    hint.SetGoods(record);
    return AppendBuiltHint(out, hint);
}

int AppendItemRecordHintC(std::string& out, const uint8_t* record)
{
    const ItemTemplate* item = record ? TipItemTemplate(MallGoodsHintView{record}.TemplateId()) : nullptr;
    if (!item)
        return 0;
    CMallGoodsHint hint;
    hint.SetTemplate(item);
    hint.SetGoods(record);
    return AppendBuiltHint(out, hint);
}

int BuildTableText(std::string& out, uint32_t infoId, uint32_t typeId, int32_t description)
{
    // On 0 the caller's text is untouched, unlike with the item writers, because the record is
    // looked up before anything is written.
    const ActivityTypeTemplate* record = TableTextRecord(infoId, typeId);
    if (!record)
        return 0;
    // The activity texts are markup of paragraphs by definition.
    out = kTipDocumentOpen;
    out += description ? TableField(record->szDesc) : TableField(record->szTips);
    out += kTipDocumentClose;
    return 1;
}

// ---------------------------------------------------------------------------
// Tip creators

CHUDRichTips* tips::CreateItemTip(const ITEM_INSTANCE* entry, int32_t equipped, int32_t viewedPlayer)
{
    // Looked up here for the icon; the writer does its own lookup for the text.
    const ItemTemplate* item = entry ? TipItemTemplate(entry->nTemplateId) : nullptr;
    std::string document;
    if (!item || !AppendItemEntryHint(document, entry, equipped, viewedPlayer))
        return nullptr;
    return ItemDocumentTip(document, item->iIconID);
}

CHUDRichTips* tips::CreateSlotItemTip(const ITEM_INSTANCE* entry, const TrumpDetail* talisman, int32_t equipped)
{
    const ItemTemplate* item = entry ? TipItemTemplate(entry->nTemplateId) : nullptr;
    std::string document;
    if (!item || !talisman ||
        !AppendTalismanItemHint(document, entry, reinterpret_cast<const uint8_t*>(talisman), equipped))
        return nullptr;
    // The talisman's look item gives the icon when it has one.
    const ItemTemplate* look = TipItemTemplate(TalismanView{talisman}.IconItemId());
    // If the look item has icon 80 and the item itself 57, the tip shows 80; if the look item is
    // missing or its icon is 0, it shows 57.
    return ItemDocumentTip(document, look && look->iIconID ? look->iIconID : item->iIconID);
}

CHUDRichTips* tips::CreateFellowItemTip(const ITEM_INSTANCE* entry, const PartnerRecord* partner, int32_t equipped)
{
    std::string document;
    if (!partner || !AppendFellowItemHint(document, entry, reinterpret_cast<const uint8_t*>(partner), equipped))
        return nullptr;
    // Takes the tip itself instead of going through ItemDocumentTip, which leaves out an icon of
    // 0; here SetIcon runs for 0 as well.
    CHUDRichTips* tip = TakeHintTip();
    if (!tip)
        return nullptr;
    tip->SetContent(document);
    // The partner item's icon, whatever its id.
    if (const ItemTemplate* item = TipItemTemplate(partner->nItemTemplate))
        tip->SetIcon(item->iIconID);
    return tip;
}

CHUDRichTips* tips::CreateItemTemplateTip(const ItemTemplate* item, const QuestRewardInfo* reward)
{
    std::string document;
    if (!item || !AppendItemTemplateHint(document, item, reward))
        return nullptr;
    return ItemDocumentTip(document, item->iIconID);
}

CHUDRichTips* tips::CreateItemRecordTipB(const uint8_t* record)
{
    std::string document;
    if (!record || !AppendItemRecordHintB(document, record))
        return nullptr;
    // The template can be used without a null test, because the writer returns 1 only after
    // finding it under this same id.
    return ItemDocumentTip(document, TipItemTemplate(ShopGoodsHintView(record).TemplateId())->iIconID);
}

CHUDRichTips* tips::CreateItemRecordTipC(const uint8_t* record)
{
    std::string document;
    if (!record || !AppendItemRecordHintC(document, record))
        return nullptr;
    // As with shop goods, success of the writer guarantees the template.
    return ItemDocumentTip(document, TipItemTemplate(MallGoodsHintView{record}.TemplateId())->iIconID);
}

IHUDTips* tips::CreateEquipCompareTip(CSlotObject* object, int32_t equipSlotType)
{
    // The group: the object's own tip, then the tips of the items worn at
    // the slot type's positions.
    return object ? MakeEquipCompareTip(object, equipSlotType) : nullptr;
}

CHUDRichTips* tips::CreateTableTextTip(uint32_t infoId, uint32_t typeId, float elapsed, float total)
{
    const ActivityTypeTemplate* record = TableTextRecord(infoId, typeId);
    if (!record)
        return nullptr;
    // The same document BuildTableText gives with its flag clear, but the record is kept at hand
    // for its icon.
    const std::string document = kTipDocumentOpen + TableField(record->szTips) + kTipDocumentClose;
    CHUDRichTips* tip = TakeHintTip();
    if (!tip)
        return nullptr;
    CHUDRichLabel* label = tip->SetContent(document);
    if (!label) {
        // The tip has already been taken and the caller will get null, so it must be given back
        // here or nobody would release it.
        CObjectBankMgr::GetInstance()->DestroyTips(tip);
        return nullptr;
    }
    tip->SetIcon(int32_t(record->nIconID));
    // Null when the text has no such element; the tip then shows its text unchanged.
    auto* count = static_cast<CHUDRichLabelFormatString*>(label->FindElement(IsRemainCount, nullptr));
    if (count) {
        // The element's own text is its format: what is left, of how many.
        std::u16string text;
        // With a total of 30 and 12 elapsed, the format receives 18 and 30. The subtraction is
        // done in double, which avoids float rounding of the difference.
        FormatW(text, count->GetText().c_str(), HintTruncToInt32(double(total) - double(elapsed)),
                HintTruncToInt32(total));
        // This overwrites the format with the finished text, so the placeholders are gone and the
        // step cannot be repeated on the same label.
        count->SetText(text);
        // The label is laid out first, then the tip around it, since the new text may differ in
        // size from the format.
        label->Relayout();
        tip->UpdateLayout();
    }
    return tip;
}
