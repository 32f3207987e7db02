#include "SocialityList.h"

#include <algorithm>
#include <cstring>

#include "HUDCheckBox.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDStringTable.h"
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
    list->SetScrollPos(HUD_POSITION(0, -std::min(before.position, maximum)));
}

void SocialityList::Resort(CHUDListView* list, int32_t defaultColumn)
{
    if (!list)
        return;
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
    if (field)
        MultiByteToWide(std::string(field, strnlen(field, size)).c_str(), out, true);
    return out;
}

std::u16string SocialityList::Name(const BuddyInfoEntry& buddy)
{
    return Text(buddy.szName, sizeof(buddy.szName));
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
    if (box && g_ProfileAccount.GetSetting(setting, value))
        box->SetCheck(value != 0 ? 1 : 0);
}

bool SocialityList::StoreSwitch(const char* setting, const CHUDCheckBox* box)
{
    if (!box)
        return false;
    const bool written = g_ProfileAccount.SetSetting(setting, box->GetCheck() != 0 ? 1 : 0) != 0;
    const bool saved = g_ProfileAccount.Save();
    return written && saved;
}
