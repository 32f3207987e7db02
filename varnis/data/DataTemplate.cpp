// CDataTemplate: the table set, its plain lookups, loading and release.
#include "DataTemplate.h"

#include "DataTemplateDetail.h"
#include "LocalDataLoader.h"
#include "iltclient.h"
#include "kyvwin.h"
#include "xds.h"

#include <cstdio>
#include <new>

// Defined in a linkage block: the export macro's plain form would declare it
// extern.
extern "C" {
// Holds the template tables in one object, fills them from data files and answers lookups by id or
// by other fields. InitDataTemplate makes the set behind this pointer and has LoadTables read the
// files; FreeDataTemplate deletes it and clears the pointer. In between the getters only read:
// some ask a table's Find, some scan a record list from the front, and some return a whole list or
// index by reference. The set keeps ownership of what they return, so none of it may be used after
// the release.
__attribute__((visibility("default"))) CDataTemplate* g_pDataTemplate = nullptr;
}

using DataTemplateDetail::FirstWhere;
using DataTemplateDetail::Same;

namespace {

// The table set's stream errors go to standard error and back to the reader,
// so that a damaged file never ends the process.
int IgnoreStreamError(const char*)
{
    return 0;
}

} // namespace

CDataTemplate::CDataTemplate() = default;
CDataTemplate::~CDataTemplate() = default;

// ---------------------------------------------------------------------------
// Loading and release
// ---------------------------------------------------------------------------
void CDataTemplate::LoadTables(const char* extension, ILTClient* client)
{
    // Without an extension no file name can be built, and without a client no failure can be
    // reported. In either case nothing is read and the tables stay as they were constructed.
    if (!extension || !client)
        return;
    // Installed before the first table is read, so that it is in place for all the loads below.
    xdsSetErrorHook(&IgnoreStreamError);

    // One generic lambda serves the tables of both lists. The table comes in by reference, because
    // the load has to fill the member itself and not a copy.
    auto load = [&](const char* stem, auto& table, bool indexed) {
        // The finished path, stem plus extension, must fit in 255 characters. snprintf cuts a
        // longer one, and the open below would then look for the shortened name.
        char name[256];
        std::snprintf(name, sizeof name, "%s%s", stem, extension);
        // Opened only to learn whether the file can be read, so that a failure can be named on the
        // console; the table is then given the name, not this handle. The return leaves the
        // lambda, not LoadTables, so one absent file costs one table and the others still load.
        FILE* test = KyvOpenFile(name, "rb");
        if (!test) {
            client->PrintToConsole("Error, Open File Failed %s", name);
            return;
        }
        std::fclose(test);
        // This is a plain if in a generic lambda, so both calls are compiled for each table type.
        // A list table must therefore also have LoadIndexed, and an indexed one Load, even though
        // the flag picks just one of them at run time.
        if (indexed)
            table.LoadIndexed(name);
        else
            table.Load(name);
    };
// Turns a table name into its file stem and its member: MapData gives "..\data\MapData_table" and
// m_MapData. The file, the record type and the member must therefore share one name. The id
// argument comes with the shared table list and is not used here.
#define KYV_LOAD_LIST(T, id) load("..\\data\\" #T "_table", m_##T, false);
// Differs from the macro above in the extra key argument, also unused here, and in the true that
// selects LoadIndexed.
#define KYV_LOAD_INDEXED(T, id, key) load("..\\data\\" #T "_table", m_##T, true);
    // The two table lists drive the loading, so a table added to one of them is read here without
    // further code, as long as its m_ member and its data file exist.
    KYV_LIST_TABLES(KYV_LOAD_LIST)
    KYV_INDEXED_TABLES(KYV_LOAD_INDEXED)
#undef KYV_LOAD_LIST
#undef KYV_LOAD_INDEXED
}

VARNIS_EXPORT void InitDataTemplate(const char* extension, ILTClient* client)
{
    // The pointer is replaced without looking at its old value, so FreeDataTemplate has to come
    // between two calls. It is also set before the tables are read, so code that looks at it
    // during the load sees a set that is still being filled. When memory runs out it stays null,
    // which users of the pointer must allow for.
    g_pDataTemplate = new (std::nothrow) CDataTemplate;
    if (!g_pDataTemplate)
        return;
    // The result is not reported: the set exists after this call even if no table could be loaded,
    // and lookups then have no records to find.
    g_pDataTemplate->LoadTables(extension, client);
}

VARNIS_EXPORT void FreeDataTemplate()
{
    // Makes a second call harmless to the pointer, but also means that FreeLocalDataLoader is not
    // reached when no set exists.
    if (!g_pDataTemplate)
        return;
    delete g_pDataTemplate;
    // Cleared after the delete, so that a later call stops at the test above and users can see
    // that the set is gone.
    g_pDataTemplate = nullptr;
    FreeLocalDataLoader();
}

// ---------------------------------------------------------------------------
// Index lookups
// ---------------------------------------------------------------------------
const Attachment* CDataTemplate::GetAttachment(uint32_t id) const { return m_Attachment.Find(id); }
// The plain getters of this section pass on what Find returns. Those that go on to read a field,
// such as GetEquipmentPosName, test the record for null first, and outside callers have to do the
// same.
const NpcTemplate* CDataTemplate::GetNpcTemplate(uint32_t id) const { return m_NpcTemplate.Find(id); }
const BuffTemplate* CDataTemplate::GetBuffTemplate(uint32_t id) const { return m_BuffTemplate.Find(id); }
const SpellTemplate* CDataTemplate::GetSpellTemplate(uint32_t id) const { return m_SpellTemplate.Find(id); }

const ItemTemplate* CDataTemplate::GetItemTemplate(uint32_t id) const
{
    // These two ids are answered with null before the table is asked, so a record stored under 0
    // or 0xFFFFFFFF could not be reached through this getter.
    if (id == 0 || id == 0xFFFFFFFFu)
        return nullptr;
    return m_ItemTemplate.Find(id);
}

const QuestData* CDataTemplate::GetQuestData(uint32_t id) const { return m_QuestData.Find(id); }
const QuestRewardInfo* CDataTemplate::GetQuestRewardInfo(uint32_t id) const { return m_QuestRewardInfo.Find(id); }
// The key is an item type and not an item id, so the id given to GetItemTemplate does not fit
// here.
const ItemTypeProperty* CDataTemplate::GetItemTypeProperty(uint32_t type) const { return m_ItemTypeProperty.Find(type); }

const char* CDataTemplate::GetEquipmentPosName(uint32_t pos) const
{
    const EquipmentPosName* record = m_EquipmentPosName.Find(pos);
    // The text belongs to the record and is not copied. Null means that the position has no
    // record, so test it before printing.
    return record ? record->szPosName : nullptr;
}

int32_t CDataTemplate::GetMonsterTao(int32_t level) const
{
    const MonsterTao* record = m_MonsterTao.Find(level);
    // A level without a record gives -1, which keeps it apart from a record whose value is 0.
    // Callers must check for it before using the result in a sum.
    return record ? record->iMonsterTao : -1;
}

const ModelTemplate* CDataTemplate::GetModelTemplate(uint32_t id) const { return m_ModelTemplate.Find(id); }
const Error* CDataTemplate::GetErrorTemplate(uint32_t id) const { return m_Error.Find(id); }
const SoundTemplate* CDataTemplate::GetSoundTemplate(uint32_t id) const { return m_SoundTemplate.Find(id); }
const TrumpTemplate* CDataTemplate::GetTrumpTemplate(uint32_t id) const { return m_TrumpTemplate.Find(id); }

const ItemAlterationTemplate* CDataTemplate::GetItemAlterationTemplate(uint32_t id) const
{
    return m_ItemAlterationTemplate.Find(id);
}

const KeyWord* CDataTemplate::GetKeyWord(uint32_t id) const { return m_KeyWord.Find(id); }
const GangPossieTemplate* CDataTemplate::GetGangPossie(uint32_t id) const { return m_GangPossieTemplate.Find(id); }
const GuildLevelTemplate* CDataTemplate::GetGuildLevelTemplate(int32_t level) const { return m_GuildLevelTemplate.Find(level); }

const MathScriptFormulaTable::Index& CDataTemplate::GetMathScriptFormulaIndex() const
{
    // Gives the whole index by reference, for callers that walk through the formulas;
    // GetMathScriptFormula below fetches a single one from the same table.
    return m_MathScriptFormula.GetIndex();
}

const MathScriptFormula* CDataTemplate::GetMathScriptFormula(uint32_t scriptId) const
{
    return m_MathScriptFormula.Find(scriptId);
}

const FlightDisplayTemplate* CDataTemplate::GetFlightDisplayTemplate(uint32_t flightId) const
{
    return m_FlightDisplayTemplate.Find(flightId);
}

const ModelSound* CDataTemplate::GetModelSound(uint32_t sndId) const { return m_ModelSound.Find(sndId); }

const char* CDataTemplate::GetMerchandiseClassName(uint32_t merchandiseClass) const
{
    const MerchandiseClassTemplate* record = m_MerchandiseClassTemplate.Find(merchandiseClass);
    // As with the position names, the caller gets the record's own text or null, and must not free
    // it.
    return record ? record->szName : nullptr;
}

const GuildScienceTemplateTable::Index& CDataTemplate::GetGuildScienceIndex() const
{
    // The reference leads to the table's own index, so it holds only as long as the template set
    // does.
    return m_GuildScienceTemplate.GetIndex();
}

const GuildScienceTemplate* CDataTemplate::GetGuildScienceTemplate(uint32_t scienceId) const
{
    return m_GuildScienceTemplate.Find(scienceId);
}

const CharCreatePerformAnim* CDataTemplate::GetCharCreatePerformAnim(uint32_t performId) const
{
    return m_CharCreatePerformAnim.Find(performId);
}

const EmotionTemplate* CDataTemplate::GetEmotionTemplate(uint32_t emotionId) const { return m_EmotionTemplate.Find(emotionId); }
const CircleQuestData* CDataTemplate::GetCircleQuestData(uint32_t id) const { return m_CircleQuestData.Find(id); }

const PersonalShopTemplate* CDataTemplate::GetPersonalShopTemplate(uint32_t shopId) const
{
    return m_PersonalShopTemplate.Find(shopId);
}

const ItemDecomposeTemplate* CDataTemplate::GetItemDecomposeTemplate(uint32_t decomposeId) const
{
    return m_ItemDecomposeTemplate.Find(decomposeId);
}

const SuiteTemplate* CDataTemplate::GetSuiteTemplate(uint32_t suiteId) const { return m_SuiteTemplate.Find(suiteId); }

const GuildBuildingTemplate* CDataTemplate::GetGuildBuildingTemplate(uint32_t buildingId) const
{
    return m_GuildBuildingTemplate.Find(buildingId);
}

// The index serves a walk over the talents and GetTalentTemplate a single id. The values that
// belong to a talent's levels are in another table, read by GetTalentLevel.
const TalentTemplateTable::Index& CDataTemplate::GetTalentTemplateIndex() const { return m_TalentTemplate.GetIndex(); }
const TalentTemplate* CDataTemplate::GetTalentTemplate(uint32_t talentId) const { return m_TalentTemplate.Find(talentId); }
const PartnerTemplate* CDataTemplate::GetPartnerTemplate(uint32_t partnerId) const { return m_PartnerTemplate.Find(partnerId); }
const RefineTemplate* CDataTemplate::GetRefineTemplate(uint32_t refineId) const { return m_RefineTemplate.Find(refineId); }

const GuildChallengeTemplate* CDataTemplate::GetGuildChallengeTemplate(uint32_t challengeId) const
{
    return m_GuildChallengeTemplate.Find(challengeId);
}

const GuildBattleTemplate* CDataTemplate::GetGuildBattleTemplate(int32_t battleModeId) const
{
    return m_GuildBattleTemplate.Find(battleModeId);
}

const PartnerMoodTemplate* CDataTemplate::GetPartnerMoodTemplate(int32_t moodType) const
{
    return m_PartnerMoodTemplate.Find(moodType);
}

const PartnerStateTemplate* CDataTemplate::GetPartnerStateTemplate(uint32_t stateType) const
{
    return m_PartnerStateTemplate.Find(stateType);
}

const StoneComposeTemplate* CDataTemplate::GetStoneComposeTemplate(uint32_t stoneId) const
{
    return m_StoneComposeTemplate.Find(stoneId);
}

// ---------------------------------------------------------------------------
// Record lists and counts
// ---------------------------------------------------------------------------
#define KYV_LIST_GETTER(Op, T)                                                                                 \
    const CDataTemplate::RecordList<T>& CDataTemplate::Op() const { return m_##T.GetList(); }
// Each line expands to one member function: the entry for MapData defines GetMapDataList, which
// returns m_MapData.GetList(). The list comes back by reference without a copy. A getter added
// here also needs its declaration in the class, and the second name must match the table's member.
KYV_LIST_GETTER(GetRenownTemplateList, RenownTemplate)
KYV_LIST_GETTER(GetProvinceTemplateList, ProvinceTemplate)
KYV_LIST_GETTER(GetCityTemplateList, CityTemplate)
KYV_LIST_GETTER(GetHelpTemplateList, HelpTemplate)
KYV_LIST_GETTER(GetMapDataList, MapData)
KYV_LIST_GETTER(GetChatFaceList, ChatFaceTemplate)
KYV_LIST_GETTER(GetMakeItemPageList, MakeItemPage)
KYV_LIST_GETTER(GetMakeMaterialPageList, MakeMaterialPage)
KYV_LIST_GETTER(GetTransportTemplateList, TransportTemplate)
KYV_LIST_GETTER(GetTitleTemplateList, TitleTemplate)
KYV_LIST_GETTER(GetActionTemplateList, ActionTemplate)
KYV_LIST_GETTER(GetEquipFightTemplateList, EquipFightTemplate)
KYV_LIST_GETTER(GetLeadAtlasList, LeadAtlas)
KYV_LIST_GETTER(GetRouletteRewardList, RouletteRewardTemplate)
KYV_LIST_GETTER(GetGuideTemplateList, GuideTemplate)
KYV_LIST_GETTER(GetItemMixTemplateList, ItemMixTemplate)
KYV_LIST_GETTER(GetActivityTypeList, ActivityTypeTemplate)
KYV_LIST_GETTER(GetInstanceHelpList, InstanceHelpTemplate)
KYV_LIST_GETTER(GetTeamIntentionList, TeamIntention)
KYV_LIST_GETTER(GetBusinessTemplateList, BusinessTemplate)
KYV_LIST_GETTER(GetGuildBuildingLevelList, GuildBuildingLevel)
KYV_LIST_GETTER(GetGuildChallengeTypeList, GuildChallengeTypeTemplate)
KYV_LIST_GETTER(GetPackRezFileList, PackRezFile)
KYV_LIST_GETTER(GetGrowAssistList, GrowAssist)
KYV_LIST_GETTER(GetChannelTemplateList, ChannelTemplate)
#undef KYV_LIST_GETTER

int32_t CDataTemplate::GetChatFaceCount() const { return m_ChatFaceTemplate.GetCount(); }
// Asks the table for its count, so a caller need not fetch the list for it.
int32_t CDataTemplate::GetGuideTemplateCount() const { return m_GuideTemplate.GetCount(); }

// ---------------------------------------------------------------------------
// List scans: the first record of the list, in file order
// ---------------------------------------------------------------------------
const RenownTemplate* CDataTemplate::GetRenownTemplate(uint32_t renownId) const
{
    // The scan tests one record after another, so its cost grows with the table and is highest
    // when nothing matches. A caller that needs the same record often can keep the pointer for as
    // long as the template set lives.
    return FirstWhere(m_RenownTemplate, [&](const RenownTemplate& r) { return Same(r.nRenownId, renownId); });
}

const RaceLevelTemplate* CDataTemplate::GetRaceLevelTemplate(uint32_t race, int32_t level) const
{
    // Both fields have to match in the same record. With records (1, 10), (2, 9) and (2, 10), race
    // 2 and level 10 pass over the first two and return the third.
    return FirstWhere(m_RaceLevelTemplate,
                      [&](const RaceLevelTemplate& r) { return Same(r.nRaceId, race) && Same(r.iLevel, level); });
}

const char* CDataTemplate::GetHelpContent(int32_t helpId) const
{
    const HelpTemplate* record =
        FirstWhere(m_HelpTemplate, [&](const HelpTemplate& r) { return Same(r.iHelpId, helpId); });
    // An unknown help id gives null and not an empty text, so the caller must test before showing
    // it.
    return record ? record->szHelpContent : nullptr;
}

const MapData* CDataTemplate::GetMapData(uint32_t mapId) const
{
    return FirstWhere(m_MapData, [&](const MapData& r) { return Same(r.nMapId, mapId); });
}

const ChatFaceTemplate* CDataTemplate::GetChatFace(int32_t faceId) const
{
    return FirstWhere(m_ChatFaceTemplate, [&](const ChatFaceTemplate& r) { return Same(r.nFaceID, faceId); });
}

const CursorIcon* CDataTemplate::GetCursorIcon(uint32_t camp, uint32_t state) const
{
    // The camp and the state form the key together: a record with the right camp and another state
    // is passed over, and no default icon is looked for.
    return FirstWhere(m_CursorIcon,
                      [&](const CursorIcon& r) { return Same(r.nCampId, camp) && Same(r.nCursorState, state); });
}

const MusicIndex* CDataTemplate::GetMusicIndex(uint32_t listId) const
{
    // Matches on the list id alone. If several records share it, the later ones cannot be reached
    // through this getter.
    return FirstWhere(m_MusicIndex, [&](const MusicIndex& r) { return Same(r.nListId, listId); });
}

const ManufactureTemplate* CDataTemplate::GetManufactureTemplate(uint32_t id) const
{
    return FirstWhere(m_ManufactureTemplate, [&](const ManufactureTemplate& r) { return Same(r.nManufactureId, id); });
}

const FriendLargessTemplate* CDataTemplate::GetFriendLargess(int32_t springType, int32_t springParam) const
{
    return FirstWhere(m_FriendLargessTemplate, [&](const FriendLargessTemplate& r) {
        // The parameter counts only together with its type: a record (1, 50) does not answer a
        // request for type 2 with parameter 50.
        return Same(r.iSpringType, springType) && Same(r.iSpringParam, springParam);
    });
}

const char* CDataTemplate::GetEfxQualitySprite(uint32_t group, uint32_t quality, uint32_t star) const
{
    const EfxQualitySprite* record = FirstWhere(m_EfxQualitySprite, [&](const EfxQualitySprite& r) {
        // All three values must match exactly. If the table has stars 1 and 3 for a group and
        // quality, star 2 gives null and not the sprite of the nearest star.
        return Same(r.nIconGroupId, group) && Same(r.nQualityId, quality) && Same(r.nStarLevel, star);
    });
    return record ? record->szSpritePath : nullptr;
}

const TitleTemplate* CDataTemplate::GetTitleTemplate(uint32_t titleId) const
{
    // Looks up a title by its own id; GetTitleByTypeLevel reads the same table by another key.
    return FirstWhere(m_TitleTemplate, [&](const TitleTemplate& r) { return Same(r.nTitleId, titleId); });
}

const TitleTemplate* CDataTemplate::GetTitleByTypeLevel(uint32_t type, uint32_t level) const
{
    // Type and level are not the title's id, so nothing here ensures that the pair is unique in
    // the table; if it occurs twice, the earlier record wins.
    return FirstWhere(m_TitleTemplate,
                      [&](const TitleTemplate& r) { return Same(r.nType, type) && Same(r.nLevel, level); });
}

const BuffPresent* CDataTemplate::GetBuffPresent(uint32_t id) const
{
    // A separate table from the one behind GetBuffTemplate, with its own records, so a hit in one
    // says nothing about the other.
    return FirstWhere(m_BuffPresent, [&](const BuffPresent& r) { return Same(r.nId, id); });
}

const ClanPossieTemplate* CDataTemplate::GetClanPossie(uint32_t id) const
{
    return FirstWhere(m_ClanPossieTemplate, [&](const ClanPossieTemplate& r) { return Same(r.nID, id); });
}

const ClanLevelTemplate* CDataTemplate::GetClanLevelTemplate(int32_t level) const
{
    // The level must match exactly. A level above the last one in the table gives null and is not
    // held at the highest record.
    return FirstWhere(m_ClanLevelTemplate, [&](const ClanLevelTemplate& r) { return Same(r.iLevel, level); });
}

const ActionTemplate* CDataTemplate::GetActionTemplate(uint32_t actId) const
{
    return FirstWhere(m_ActionTemplate, [&](const ActionTemplate& r) { return Same(r.nActId, actId); });
}

const OpenSlotsCost* CDataTemplate::GetOpenSlotsCost(int32_t container, int32_t slot) const
{
    return FirstWhere(m_OpenSlotsCost, [&](const OpenSlotsCost& r) {
        // A slot number is looked up within its container: for container 1 and slot 3, a record
        // (2, 3) is passed over and (1, 3) is returned.
        return Same(r.iContainerId, container) && Same(r.iSlotNo, slot);
    });
}

const EquipAttrTemplate* CDataTemplate::GetEquipAttrTemplate(uint32_t attrId) const
{
    return FirstWhere(m_EquipAttrTemplate, [&](const EquipAttrTemplate& r) { return Same(r.nAttrId, attrId); });
}

const RouletteRewardTemplate* CDataTemplate::GetRouletteReward(uint32_t rewardId) const
{
    return FirstWhere(m_RouletteRewardTemplate,
                      [&](const RouletteRewardTemplate& r) { return Same(r.nRewardId, rewardId); });
}

const GuideTemplate* CDataTemplate::GetGuideTemplate(uint32_t guideId) const
{
    // Finds one guide by id, from the same records that GetGuideTemplateList gives as a whole and
    // GetGuideTemplateCount counts.
    return FirstWhere(m_GuideTemplate, [&](const GuideTemplate& r) { return Same(r.nGuideId, guideId); });
}

const GuideLabel* CDataTemplate::GetGuideLabel(int32_t labelGuideId) const
{
    return FirstWhere(m_GuideLabel, [&](const GuideLabel& r) { return Same(r.iLabelGuideID, labelGuideId); });
}

const ItemMixTemplate* CDataTemplate::GetItemMixTemplate(uint32_t mixId) const
{
    return FirstWhere(m_ItemMixTemplate, [&](const ItemMixTemplate& r) { return Same(r.nMixId, mixId); });
}

const ActivityTypeTemplate* CDataTemplate::GetActivityType(uint32_t infoId, uint32_t typeId) const
{
    return FirstWhere(m_ActivityTypeTemplate, [&](const ActivityTypeTemplate& r) {
        // The type is matched within its info id, so both must come from the same activity.
        return Same(r.nInfoID, infoId) && Same(r.nTypeID, typeId);
    });
}

const InstanceHelpTemplate* CDataTemplate::GetInstanceHelp(uint32_t helpId) const
{
    return FirstWhere(m_InstanceHelpTemplate, [&](const InstanceHelpTemplate& r) { return Same(r.nHelpId, helpId); });
}

const InstanceHelpTemplate* CDataTemplate::GetInstanceHelpByTeamIntent(uint32_t teamIntentId) const
{
    // Searches the same table as GetInstanceHelp, but by the team intent. Several help records may
    // name one intent; this gives the first, and GetInstanceHelpList is the way to see the others.
    return FirstWhere(m_InstanceHelpTemplate,
                      [&](const InstanceHelpTemplate& r) { return Same(r.nTeamIntentId, teamIntentId); });
}

const TeamIntention* CDataTemplate::GetTeamIntentionByType(uint32_t type, uint32_t reuseId) const
{
    // Goes by type and reuse id where GetTeamIntention goes by the intent's own id; both return
    // records of the same table, so the intent id can be read from the result.
    return FirstWhere(m_TeamIntention,
                      [&](const TeamIntention& r) { return Same(r.nType, type) && Same(r.nReuseId, reuseId); });
}

const TeamIntention* CDataTemplate::GetTeamIntention(uint32_t intentId) const
{
    return FirstWhere(m_TeamIntention, [&](const TeamIntention& r) { return Same(r.nIntentId, intentId); });
}

const BusinessTemplate* CDataTemplate::GetBusinessSlot(uint32_t shop, uint32_t slot) const
{
    return FirstWhere(m_BusinessTemplate, [&](const BusinessTemplate& r) {
        // The table mixes records by nShopFunc, and this getter looks only at those with 2. For
        // shop 5 and slot 3, a record with shop 5, function 1 and slot 3 is passed over, and the
        // one with function 2 is returned.
        return Same(r.nShopId, shop) && Same(r.nShopFunc, 2) && Same(r.nShopSlot, slot);
    });
}

const BusinessTemplate* CDataTemplate::GetBusinessShop(uint32_t shop, uint32_t /*ignored*/) const
{
    // Takes the shop's record with nShopFunc 1, the counterpart to the slot records above. The
    // second argument plays no part in the match, so any value gives the same result.
    return FirstWhere(m_BusinessTemplate,
                      [&](const BusinessTemplate& r) { return Same(r.nShopId, shop) && Same(r.nShopFunc, 1); });
}

const GuildBuildingLevel* CDataTemplate::GetGuildBuildingLevel(uint32_t building, int32_t level) const
{
    return FirstWhere(m_GuildBuildingLevel, [&](const GuildBuildingLevel& r) {
        // One building has a record for each level listed in the file. The level is compared
        // exactly, so asking for the level after the last one gives null, which a caller can use
        // to detect the end.
        return Same(r.nBuildingId, building) && Same(r.iLevel, level);
    });
}

// This getter and the next go through the table's Find and do not scan a list, although they stand
// among the scans.
const ComponentRecord* CDataTemplate::GetComponentRecord(uint32_t id) const { return m_ComponentRecord.Find(id); }
const ComponentSet* CDataTemplate::GetComponentSet(uint32_t id) const { return m_ComponentSet.Find(id); }

const CardTemplate* CDataTemplate::GetCardTemplate(uint32_t cardId) const
{
    return FirstWhere(m_CardTemplate, [&](const CardTemplate& r) { return Same(r.nCardId, cardId); });
}

const TalentLevelTemplate* CDataTemplate::GetTalentLevel(uint32_t talent, int32_t level) const
{
    return FirstWhere(m_TalentLevelTemplate, [&](const TalentLevelTemplate& r) {
        // Joins a talent to one of its levels. The talent's own record is not consulted, so a null
        // here can mean an unknown talent as well as a level without a record.
        return Same(r.nTalentId, talent) && Same(r.iTalentLevel, level);
    });
}

const PartnerOpenSlotTemplate* CDataTemplate::GetPartnerOpenSlot(int32_t type, uint32_t slot) const
{
    // The slot is matched together with the type, so slot 2 of type 1 and slot 2 of type 3 are
    // different records.
    return FirstWhere(m_PartnerOpenSlotTemplate,
                      [&](const PartnerOpenSlotTemplate& r) { return Same(r.iType, type) && Same(r.nSlot, slot); });
}

const TrumpFacade* CDataTemplate::GetTrumpFacade(uint32_t quality) const
{
    return FirstWhere(m_TrumpFacade, [&](const TrumpFacade& r) { return Same(r.nQuality, quality); });
}

int32_t CDataTemplate::GetNimbusConsume(uint32_t quality) const
{
    // Unlike GetMonsterTao, which gives -1, a quality without a record gives 0 here. The caller
    // cannot tell that from a record whose iNimbusConsume is 0.
    const NimbusConsumeTemplate* record =
        FirstWhere(m_NimbusConsumeTemplate, [&](const NimbusConsumeTemplate& r) { return Same(r.nQuality, quality); });
    return record ? record->iNimbusConsume : 0;
}

const TussleLevelTemplate* CDataTemplate::GetTussleLevelTemplate(uint32_t level) const
{
    // The level is the only key and must be equal; levels between two records are not rounded to
    // either.
    return FirstWhere(m_TussleLevelTemplate, [&](const TussleLevelTemplate& r) { return Same(r.nLevel, level); });
}

const NobleTemplate* CDataTemplate::GetNobleTemplate(uint32_t level) const
{
    return FirstWhere(m_NobleTemplate, [&](const NobleTemplate& r) { return Same(r.nLevel, level); });
}

const WorldLevel* CDataTemplate::GetWorldLevel(int32_t levelId) const
{
    return FirstWhere(m_WorldLevel, [&](const WorldLevel& r) { return Same(r.iLevelId, levelId); });
}

const GrowAssist* CDataTemplate::GetGrowAssist(uint32_t uniqueId) const
{
    // The unique id picks one record; GetGrowAssistByTopic below searches the same table by topic.
    return FirstWhere(m_GrowAssist, [&](const GrowAssist& r) { return Same(r.nUniqueId, uniqueId); });
}

const GrowAssist* CDataTemplate::GetGrowAssistByTopic(uint32_t topic) const
{
    // Many records may share a topic, and only the first in the file is returned. To show all the
    // entries of a topic, go through GetGrowAssistList and compare nTopicId.
    return FirstWhere(m_GrowAssist, [&](const GrowAssist& r) { return Same(r.nTopicId, topic); });
}

const PlacardGoodDesc* CDataTemplate::GetPlacardGoodDesc(uint32_t goodsId) const
{
    return FirstWhere(m_PlacardGoodDesc, [&](const PlacardGoodDesc& r) { return Same(r.nGoodId, goodsId); });
}

const RankRewardTemplate* CDataTemplate::GetRankRewardTemplate(uint32_t rewardId) const
{
    // Finds a reward by its own id, while HasRankReward below asks the same table by rank and page
    // type.
    return FirstWhere(m_RankRewardTemplate, [&](const RankRewardTemplate& r) { return Same(r.nRewardId, rewardId); });
}

bool CDataTemplate::HasRankReward(int32_t rankType, int32_t pageType) const
{
    // Only tells whether a record exists for the pair. The scan stops at the first match, so
    // further rewards for the same pair make no difference to the answer.
    return FirstWhere(m_RankRewardTemplate, [&](const RankRewardTemplate& r) {
               return Same(r.iRankType, rankType) && Same(r.iRankPageType, pageType);
           }) != nullptr;
}

const ChannelTemplate* CDataTemplate::GetChannelTemplate(uint32_t channelId) const
{
    return FirstWhere(m_ChannelTemplate, [&](const ChannelTemplate& r) { return Same(r.nChannelId, channelId); });
}

const ConsumeTemplate* CDataTemplate::GetConsumeTemplate(uint32_t consumeId) const
{
    // An id without a record gives null and not a cost of nothing, so the caller has to decide
    // what a missing entry means.
    return FirstWhere(m_ConsumeTemplate, [&](const ConsumeTemplate& r) { return Same(r.nConsumeId, consumeId); });
}
