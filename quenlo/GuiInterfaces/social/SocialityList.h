// What the sociality window's player lists share: the rebuild keeps the
// vertical scroll position (clamped to the new range), cells are labels in
// the row's online or offline colour, game texts are UTF-8, and the
// hide-offline switches live in the per-user profile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CHUDCheckBox;
class CHUDLabel;
class CHUDListView;
class CHUDLVItem;
struct BuddyInfoEntry;
struct HUDColorStyle;
struct SocialRelation;

class SocialityList {
public:
    // Colour styles of online and offline rows.
    static constexpr int32_t kOnlineColour = 1204;
    static constexpr int32_t kOfflineColour = 1205;
    // Centred text.
    static constexpr uint32_t kCellFormat = 0x908;

    // The scroll bar's state before a rebuild.
    struct Scroll {
        bool shown = false;
        int32_t position = 0;
    };
    static Scroll Note(const CHUDListView* list);
    // Back to the old position (at most the new maximum) when the bar was
    // shown before and is shown now.
    static void Restore(CHUDListView* list, const Scroll& before);
    // A rebuilt list sorted again by the column the player chose, or by
    // the default column when none was chosen.
    static void Resort(CHUDListView* list, int32_t defaultColumn);

    // Each known buddy with a relation in 'mask', in the relation map's
    // order; offline buddies are left out when 'hideOffline'.
    using RelatedRow = std::function<void(const BuddyInfoEntry& buddy, const SocialRelation& relation)>;
    static void ForEachRelated(uint32_t mask, bool hideOffline, const RelatedRow& row);

    // A label cell of the column's width in the colour style, with the
    // integer as the label's own value.
    static CHUDLabel* MakeCell(CHUDListView* list, int32_t column, const std::u16string& text,
                               const HUDColorStyle* colour, uint32_t value = 0);
    // A cell that MakeCell made, showing the text, colour and value now, with
    // 'data' as the cell's word; false when its window is not a label.
    static bool RefillCell(CHUDListView* list, CHUDLVItem* cell, const std::u16string& text,
                           const HUDColorStyle* colour, uint32_t value, uint32_t data);

    // The rows of a list kept through a rebuild, found again by the data
    // word of their first cell (the character id): the rebuild takes every
    // row out, takes back the row of each character it lists again (filled
    // anew and put back in list order), and makes rows only for characters
    // new to the list; the rows left over go at the end. A rebuild over the
    // same characters makes nothing.
    class KeptRows {
    public:
        void Begin(CHUDListView* list);
        // The row that listed the key, once; null when none did.
        CHUDLVItem* Take(uint32_t key);
        // The rows not taken are deleted and the list laid out.
        void End();

    private:
        CHUDListView* m_pList = nullptr;
        std::vector<CHUDLVItem*> m_Taken;
        std::vector<std::pair<uint32_t, CHUDLVItem*>> m_ByKey;
    };

    // A string-table format with one or two integers.
    static std::u16string Format(const char* key, int32_t a);
    static std::u16string Format(const char* key, int32_t a, int32_t b);

    // An 8-bit game text of a fixed-size field (UTF-8), cut at its end.
    static std::u16string Text(const char* field, size_t size);
    static std::u16string Name(const BuddyInfoEntry& buddy);
    // The same into the caller's string, which keeps its room.
    static void NameInto(const BuddyInfoEntry& buddy, std::u16string& out);
    static std::string NameA(const BuddyInfoEntry& buddy);
    static std::string ToUtf8(const std::u16string& text);

    // The hide-offline switch of a tab: the setting into the box when it
    // exists / the box's state into the setting, profile saved; true when
    // both the write and the save succeeded.
    static void LoadSwitch(const char* setting, CHUDCheckBox* box);
    static bool StoreSwitch(const char* setting, const CHUDCheckBox* box);
};
