/*
 * Helpers for player lists that are rebuilt in place without losing their scroll position, sorting
 * or row objects. A rebuild notes the scroll state, lets KeptRows take the rows out, takes back or
 * makes a row per listed character, ends KeptRows, then sorts and restores the scroll. Only
 * KeptRows holds state, between its Begin and End; the rest are static functions working on what
 * they are given. The text helpers bound fixed-size name fields before converting them, and the
 * switch helpers move a check box to and from the account profile.
 */
#include "SocialityList.h"

#include <algorithm>
#include <cstring>

#include "HUDCheckBox.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDStringTable.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "LoginProfiles.h"
#include "SocialitySpec.h"
#include "SpecPointers.h"
#include "UserProfile.h"

SocialityList::Scroll SocialityList::Note(const CHUDListView* list)
{
    Scroll scroll;
    int32_t maximum = 0;
    // A null list leaves 'shown' false, and Restore then does nothing, so callers can pass the
    // result on without a check.
    if (list)
        scroll.shown = list->GetVScrollInfo(scroll.position, maximum);
    return scroll;
}

void SocialityList::Restore(CHUDListView* list, const Scroll& before)
{
    int32_t position = 0;
    int32_t maximum = 0;
    if (!list || !before.shown || !list->GetVScrollInfo(position, maximum))
        return;
    // SetScrollPos takes the offset negated. With an old position of 300 and a new maximum of 120,
    // min gives 120 and the list is set to -120.
    list->SetScrollPos(HUD_POSITION(0, -std::min(before.position, maximum)));
}

void SocialityList::Resort(CHUDListView* list, int32_t defaultColumn)
{
    if (!list)
        return;
    // A negative column means that no sorting has been chosen yet; column 0 is a valid choice and
    // is kept.
    if (list->GetSortColumn() < 0)
        list->SortByColumn(defaultColumn);
    else
        list->Resort();
}

void SocialityList::ForEachRelated(uint32_t mask, bool hideOffline, const RelatedRow& row)
{
    if (!g_pSocialitySpec)
        return;
    for (const auto& [charId, relation] : g_pSocialitySpec->GetRelationMap()) {
        if ((relation.nFlags & mask) == 0)
            continue;
        // A relation can exist without a buddy record. It is skipped, so the callback can rely on
        // a real entry.
        const BuddyInfoEntry* buddy = g_pSocialitySpec->GetBuddy(charId);
        if (!buddy || (hideOffline && !IsBuddyOnline(*buddy)))
            continue;
        row(*buddy, relation);
    }
}

CHUDLabel* SocialityList::MakeCell(CHUDListView* list, int32_t column, const std::u16string& text,
                                   const HUDColorStyle* colour, uint32_t value)
{
    CHUDLabel* label = list->CreateCellLabel(column, text, kCellFormat);
    if (colour)
        label->SetColorStyle(colour);
    label->SetWindowData(value);
    return label;
}

bool SocialityList::RefillCell(CHUDListView* list, CHUDLVItem* cell, const std::u16string& text,
                               const HUDColorStyle* colour, uint32_t value, uint32_t data)
{
    auto* label = cell ? dynamic_cast<CHUDLabel*>(cell->GetWindow()) : nullptr;
    if (!label)
        return false;
    label->SetCaption(text);
    // Set even when null, unlike in MakeCell, because a reused label may still carry the colour of
    // its last fill.
    label->SetColorStyle(colour);
    label->SetWindowData(value);
    // As MakeCell sizes it: the column's width, one line of text high.
    const int32_t width = list->GetColumn(cell->GetColumn()).width;
    if (label->GetSize().width != width)
        label->SetSize(HUD_SIZE(width, label->GetTextExtent().height));
    cell->SetUserValue(0);
    cell->SetData(data);
    return true;
}

// Begin starts afresh: the index of an earlier rebuild is dropped before the list is checked, so
// after a null list Take finds nothing and End returns at once.
void SocialityList::KeptRows::Begin(CHUDListView* list)
{
    m_pList = list;
    m_Taken.clear();
    m_ByKey.clear();
    if (!list)
        return;
    list->TakeAllRows(m_Taken);
    for (CHUDLVItem* row : m_Taken)
        m_ByKey.emplace_back(row->GetData(), row);
    // Sorting by key allows the binary search in Take. The sort is stable, so rows with the same
    // key are handed out in the order they were taken from the list.
    std::stable_sort(m_ByKey.begin(), m_ByKey.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

CHUDLVItem* SocialityList::KeptRows::Take(uint32_t key)
{
    auto it = std::lower_bound(m_ByKey.begin(), m_ByKey.end(), key,
                               [](const auto& entry, uint32_t wanted) { return entry.first < wanted; });
    for (; it != m_ByKey.end() && it->first == key; ++it)
        if (CHUDLVItem* row = it->second) {
            // Clearing the entry marks the row as handed out. A second Take of the same key moves
            // on to the next duplicate or returns null, and End will not delete this row.
            it->second = nullptr;
            return row;
        }
    return nullptr;
}

void SocialityList::KeptRows::End()
{
    if (!m_pList)
        return;
    // Entries still set here belong to characters that were not listed again. Rows given out by
    // Take are null by now and stay alive.
    for (const auto& [key, row] : m_ByKey)
        if (row)
            m_pList->DeleteTakenRow(row);
    m_Taken.clear();
    m_ByKey.clear();
    m_pList->UpdateLayout();
    m_pList = nullptr;
}

std::u16string SocialityList::Format(const char* key, int32_t a)
{
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), a);
    return text;
}

std::u16string SocialityList::Format(const char* key, int32_t a, int32_t b)
{
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), a, b);
    return text;
}

std::u16string SocialityList::Text(const char* field, size_t size)
{
    std::u16string out;
    // strnlen stops at the field's size, so a name that fills the field with no terminator is not
    // read past its end.
    if (field)
        MultiByteToWide(std::string(field, strnlen(field, size)).c_str(), out, true);
    return out;
}

std::u16string SocialityList::Name(const BuddyInfoEntry& buddy)
{
    return Text(buddy.szName, sizeof(buddy.szName));
}

void SocialityList::NameInto(const BuddyInfoEntry& buddy, std::u16string& out)
{
    out.clear();
    KyvUtf8ToWide(buddy.szName, strnlen(buddy.szName, sizeof(buddy.szName)), out);
}

std::string SocialityList::NameA(const BuddyInfoEntry& buddy)
{
    return std::string(BuddyName(buddy));
}

std::string SocialityList::ToUtf8(const std::u16string& text)
{
    std::string out;
    WideToMultiByte(text.c_str(), out, true);
    return out;
}

void SocialityList::LoadSwitch(const char* setting, CHUDCheckBox* box)
{
    int value = 0;
    // A setting that does not exist leaves the box in the state it already has.
    if (box && g_ProfileAccount.GetSetting(setting, value))
        box->SetCheck(value != 0 ? 1 : 0);
}

bool SocialityList::StoreSwitch(const char* setting, const CHUDCheckBox* box)
{
    if (!box)
        return false;
    const bool written = g_ProfileAccount.SetSetting(setting, box->GetCheck() != 0 ? 1 : 0) != 0;
    // Save runs even when the write failed; the result is true only if both succeeded.
    const bool saved = g_ProfileAccount.Save();
    return written && saved;
}
