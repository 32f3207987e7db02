/*
 * Offers the gang windows shared helpers for post titles, the member list, control lookup, text
 * conversion and formatting, and for finding a combo box row again. They keep no state between
 * calls, apart from CComboRevert, which remembers one row's data value.
 */
#include "GangMemberList.h"

#include <algorithm>
#include <cstring>

#include "CharSelRecords.h"
#include "DlgGuideSystem.h"
#include "GameActions.h"
#include "GangSpec.h"
#include "HUDComboBox.h"
#include "HUDContainer.h"
#include "HUDDialog.h"
#include "HUDListItem.h"
#include "HUDStringTable.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "SocialitySpec.h"
#include "SpecPointers.h"

std::u16string GetGangPostText(int32_t post)
{
    // Posts 0 to 17 have a title; post 3 reads IDS_GANG_TITLE_3. Other values give an empty string
    // without a lookup.
    if (post < 0 || post > 17)
        return std::u16string();
    std::string key;
    FormatA(key, "IDS_GANG_TITLE_%d", post);
    return GetHUDString(key.c_str());
}

std::vector<const BuddyInfoEntry*> GetSortedGangMembers()
{
    std::vector<const BuddyInfoEntry*> members;
    GetGangMembersSortedByName(members);
    return members;
}

namespace gangwindows {

const GuildDataEntry* Guild()
{
    // Null covers both a missing gang spec and a spec without gang information, so callers need
    // one test.
    return g_pGangSpec ? g_pGangSpec->GetGuildInfo() : nullptr;
}

uint32_t BuddyPost(const BuddyInfoEntry& buddy)
{
    return buddy.nGangPost;
}

CHUDWindow* FindControl(CHUDContainer* window, const char* name)
{
    return window ? window->FindChildByName(name) : nullptr;
}

void LogMissing(const char* member, const char* source, int line)
{
    LogLoadControlFailed(member, source, line);
}

void ShowHelp(CHUDDialog* dialog)
{
    int32_t topic = 0;
    if (dialog && dialog->GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

std::u16string Wide(const char* text, size_t size)
{
    // strnlen keeps the read inside the field, and the std::string adds the terminator that the
    // field may lack.
    return Wide(std::string(text, strnlen(text, size)));
}

std::u16string Wide(const std::string& text)
{
    std::u16string out;
    MultiByteToWide(text.c_str(), out, true);
    return out;
}

std::string Utf8(const std::u16string& text)
{
    std::string out;
    WideToMultiByte(text.c_str(), out, true);
    return out;
}

std::u16string Format(const char* key, const std::u16string& a)
{
    std::u16string out;
    // The table string is itself the format, so its placeholders have to fit the number of
    // arguments passed. The temporary returned by GetHUDString lives until the call ends, which
    // keeps c_str() valid.
    FormatW(out, GetHUDString(key).c_str(), a);
    return out;
}

std::u16string Format(const char* key, const std::u16string& a, const std::u16string& b)
{
    std::u16string out;
    FormatW(out, GetHUDString(key).c_str(), a, b);
    return out;
}

std::u16string Format(const char* key, const std::u16string& a, const std::u16string& b, const std::u16string& c)
{
    std::u16string out;
    FormatW(out, GetHUDString(key).c_str(), a, b, c);
    return out;
}

std::u16string Number(int64_t value)
{
    std::u16string out;
    FormatW(out, u"%I64d", value);
    return out;
}

// Copies the row's data and not its pointer, so the row may be destroyed and the combo box
// refilled before Find is called. The separate flag tells "no row" from a row whose data is 0.
CComboRevert::CComboRevert(const CHUDListItem* row) : m_bSet(row != nullptr), m_nMember(row ? row->GetData() : 0) {}

CHUDListItem* CComboRevert::Find(CHUDComboBox* combo) const
{
    if (!m_bSet || !combo)
        return nullptr;
    // If several rows carry the same data, the first is returned; if the remembered one is gone,
    // the result is null.
    for (int32_t index = 0; index < combo->GetItemCount(); ++index)
        if (CHUDListItem* row = combo->GetItem(index); row && row->GetData() == m_nMember)
            return row;
    return nullptr;
}

} // namespace gangwindows
