// What the gang windows share: the post texts of the string table, the
// gang's members in name order, and the binding and help steps of their
// dialogs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BuddyInfoEntry;
struct GuildDataEntry;
class CHUDComboBox;
class CHUDContainer;
class CHUDDialog;
class CHUDListItem;
class CHUDWindow;

// The text of "IDS_GANG_TITLE_%d" for posts 0 to 17; empty for the others.
std::u16string GetGangPostText(int32_t post);

// The buddy records of the gang's member characters that have one, by name
// in the user locale's order.
std::vector<const BuddyInfoEntry*> GetSortedGangMembers();

namespace gangwindows {

// The player's guild record; its fields are read by name (GuildDataEntry,
// and the guild:: readers of GangSpec.h).
const GuildDataEntry* Guild();
uint32_t BuddyPost(const BuddyInfoEntry& buddy);

// The named child of the window (searched in the whole tree) as a T; a
// missing one is logged with the member name, the source and the line
// unless 'logged' is false.
CHUDWindow* FindControl(CHUDContainer* window, const char* name);
void LogMissing(const char* member, const char* source, int line);
template <typename T>
bool Bind(CHUDContainer* window, T*& out, const char* name, const char* member, const char* source, int line,
          bool logged = true)
{
    out = dynamic_cast<T*>(FindControl(window, name));
    if (!out && logged)
        LogMissing(member, source, line);
    return out != nullptr;
}

// Opens the guide on the dialog's "HelpID" topic when it has one.
void ShowHelp(CHUDDialog* dialog);

// UTF-8 game text (at most 'size' bytes) to the toolkit's text and back.
std::u16string Wide(const char* text, size_t size);
std::u16string Wide(const std::string& text);
std::string Utf8(const std::u16string& text);
// The string-table text formatted with the arguments.
std::u16string Format(const char* key, const std::u16string& a);
std::u16string Format(const char* key, const std::u16string& a, const std::u16string& b);
std::u16string Format(const char* key, const std::u16string& a, const std::u16string& b, const std::u16string& c);
std::u16string Number(int64_t value);

// The row a post's combo box returns to when a change is not carried out,
// kept by the member it names (its data word; 0 the empty row): a refill
// of the combo box deletes its rows.
class CComboRevert {
public:
    CComboRevert() = default;
    explicit CComboRevert(const CHUDListItem* row);
    bool IsSet() const { return m_bSet; }
    // A row naming a member (not the empty one).
    bool HasMember() const { return m_bSet && m_nMember != 0; }
    uint32_t Member() const { return m_nMember; }
    // The combo box's row of that member now, or null.
    CHUDListItem* Find(CHUDComboBox* combo) const;

private:
    bool m_bSet = false;
    uint32_t m_nMember = 0;
};

} // namespace gangwindows
