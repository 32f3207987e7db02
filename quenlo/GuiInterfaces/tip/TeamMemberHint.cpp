/*
 * Builds three team tooltips as rich text markup and hands each to AssembleHintTip with icon id 0.
 * The member tip first makes sure the member's map record exists, then lets a CTeamMemberHint on
 * the stack turn the borrowed TEAM_MEMBER into lines. The hit point and team size tips use no hint
 * object and fill a CRichTextBuilder paragraph by paragraph. A member's server line, map and
 * instance state are all worked out of the one number nLocation.
 */
#include "TeamMemberHint.h"

#include <DataRecords.h>

#include "CharData.h"
#include "ClientInterfaces.h"
#include "DataTemplate.h"
#include "GuiTextFormats.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "KyvText.h"
#include "RichTextMarkup.h"
#include "ServerObjectMgr.h"
#include "TeamGuiProxy.h"
#include "TeamManage.h"
#include "iltclient.h"

namespace {

// Map keys: server line x 1000000 + map id; an instance's remainder is
// above 1000 and holds its map template id times 1000.
constexpr uint32_t kLineFactor = 1000000;
constexpr uint32_t kOpenMapLimit = 1000;

// Key 3000012 leaves 12, an open map; key 3045007 leaves 45007, an instance. A remainder of
// exactly 1000 still counts as an open map.
bool IsInstanceKey(uint32_t key) { return key % kLineFactor > kOpenMapLimit; }

// For key 3045007 the remainder 45007 divided by 1000 gives template 45; for 3000012 the remainder
// 12 is the template id as it stands.
uint32_t MapTemplateId(uint32_t key)
{
    const uint32_t rest = key % kLineFactor;
    return rest > kOpenMapLimit ? rest / 1000 : rest;
}

const MapData* FindMemberMap(const TEAM_MEMBER& member)
{
    const uint32_t templateId = MapTemplateId(member.nLocation);
    const MapData* map = g_pDataTemplate ? g_pDataTemplate->GetMapData(templateId) : nullptr;
    if (!map && g_pLTClient)
        g_pLTClient->PrintToConsole("Find Map TemplateId %d For Map Instance %d Failed", int(templateId),
                                    int(member.nLocation));
    return map;
}

// The player's server line: its own word of the character record (the map
// id word holds a line map's bare id, without the line).
uint32_t PlayerLine()
{
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    return data ? data->GetServerLine() : 0;
}

} // namespace

// Clears the text first, so a second call rebuilds it instead of adding to it; without a member
// the result is empty.
std::string CTeamMemberHint::Build()
{
    m_text.clear();
    if (!m_pMember)
        return m_text;
    const TEAM_MEMBER& member = *m_pMember;
    const uint32_t normal = GetHUDRes()->GetColor(kHintFontDefault);
    std::u16string name;
    StringToWide(member.strName, name, false);
    EscapeRichText(name);
    m_text += MakeWideLine(name, GetHUDRes()->GetColor(1215), kHintFontTitle);
    m_text += MakeIntLine("IDS_HINT_TEAMMEMBER_LEVEL", member.wLevel, normal);
    m_text += MakeWideLine(FormatKey("IDS_HINT_TEAMMEMBER_RACE", GetProfessionName(member.wProfession)), normal);
    m_text += MakeIntLine("IDS_DLGPLAYERHINT_ATTACK", int32_t(member.nAttack), normal);
    // An instance member gets no server line row and skips both the line and the distance test
    // below. Offline is tested before those two, so an offline member is marked as such even in an
    // instance.
    const bool instance = IsInstanceKey(member.nLocation);
    if (!instance)
        m_text += MakeIntLine("IDS_HINT_TEAMMEMBER_LINE", int32_t(member.nLocation / kLineFactor), normal);
    if (const MapData* map = FindMemberMap(member)) {
        std::u16string mapName;
        StringToWide(RecordText(map->szName), mapName, true);
        m_text += MakeWideLine(FormatKey("IDS_HINT_TEAMMEMBER_MAP", mapName), GetHUDRes()->GetColor(1216));
    }
    // Whereabouts: none for a member in an instance, or one that is near.
    if (member.byOffline)
        m_text += MakeLine("IDS_HINT_TEAMMEMBER_OFFLINE", kHintGrey);
    else if (!instance && member.nLocation / kLineFactor != PlayerLine())
        m_text += MakeLine("IDS_HINT_TEAMMEMBER_DIFFLINE", kHintGrey);
    else if (!instance && !IsTeamMemberNear(member))
        m_text += MakeLine("IDS_HINT_TEAMMEMBER_OUTRANG", kHintGrey);
    return m_text;
}

CHUDRichTips* tips::CreateTeamMemberTip(const TEAM_MEMBER* member)
{
    // Build would merely leave out the map row when the record is missing; this check turns that
    // case into no tip at all.
    if (!member || !FindMemberMap(*member))
        return nullptr;
    CTeamMemberHint hint;
    hint.SetMember(member);
    return AssembleHintTip(WrapHintDocument(hint.Build()), 0);
}

CHUDRichTips* tips::CreateTeamMemberHpMpTip(const TEAM_MEMBER* member)
{
    if (!member)
        return nullptr;
    std::u16string hp;
    std::u16string mp;
    FormatW(hp, u"HP:%d/%d", member->nHP, member->nMaxHP);
    FormatW(mp, u"MP:%d/%d", member->nMP, member->nMaxMP);
    CRichTextBuilder builder;
    builder.AppendWideString(hp, GetHUDRes()->GetColor(1214), kHintFontDefault);
    // Taken before the mana text is appended, so that each value becomes a paragraph of its own.
    std::string markup = builder.TakeParagraph();
    builder.AppendWideString(mp, GetHUDRes()->GetColor(1215), kHintFontDefault);
    markup += builder.TakeParagraph();
    return AssembleHintTip(WrapHintDocument(markup), 0);
}

CHUDRichTips* tips::CreateTeamSizeTip(int32_t memberCount)
{
    // A count of 1 passes although the rows start at 2: no row then takes colour 1208. With 4, the
    // row for 4 takes 1208 and the other four 1209.
    if (memberCount < 1 || memberCount > 6)
        return nullptr;
    std::string markup;
    CRichTextBuilder builder;
    for (int32_t size = 2; size <= 6; ++size) {
        std::string key;
        FormatA(key, "IDS_TEAMNUMTIP_%d", size);
        std::u16string text;
        // The table text is itself the format, and the size is its only argument, so it can hold
        // no more than one integer placeholder.
        FormatW(text, GetHUDStringByKey(key).c_str(), size);
        builder.AppendWideString(text, GetHUDRes()->GetColor(size == memberCount ? 1208 : 1209), kHintFontTitle);
        markup += builder.TakeParagraph();
    }
    return AssembleHintTip(WrapHintDocument(markup), 0);
}
