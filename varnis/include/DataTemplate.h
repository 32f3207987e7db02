// The game's static data: the 95 data tables, loaded once by
// InitDataTemplate and read through g_pDataTemplate until FreeDataTemplate.
//
// Every operation is a read. Records are handed out in place and stay valid
// until FreeDataTemplate. A miss gives null, -1, 0 or an empty list, never a
// null list. A list scan returns the first match in file order; an index
// lookup the record that came last in the file for its key.
#pragma once

#include "LocalDataContainer.h"
#include "VarnisExport.h"

#include <DataRecords.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

// Expands two macro lists into one container type and one container member per static table, then
// puts a read interface over them. A table in the list set is walked record by record, while one
// in the indexed set is also reachable through a key field named in its macro entry. Callers pass
// ids, levels or pairs of values and get pointers into the loaded containers, so a returned record
// is shared, not owned. A few lookups build groupings of those same pointers when first asked and
// keep them in mutable members. InitDataTemplate has to run before a lookup through
// g_pDataTemplate, and FreeDataTemplate after the last use of a result.
class ILTClient;

// The containers of the 95 tables: record type, element id and, for the
// indexed tables, the key field. In load order.
#define KYV_LIST_TABLES(X)                                                                                     \
    X(MapData, 289) X(RenownTemplate, 280) X(RaceLevelTemplate, 271) X(FacePicture, 292) X(HairPicture, 400)   \
    X(ProvinceTemplate, 295) X(CityTemplate, 298) X(MapNpcTemplate, 322) X(ChatFaceTemplate, 328)               \
    X(CursorIcon, 343) X(ManufactureTemplate, 325) X(MusicIndex, 352) X(OperateRule, 355)                      \
    X(EfxQualitySprite, 391) X(TitleTemplate, 397) X(BuffPresent, 403) X(ClanPossieTemplate, 406)             \
    X(ClanLevelTemplate, 448) X(ActionTemplate, 412) X(OpenSlotsCost, 415) X(EquipAttrTemplate, 424)           \
    X(LeadAtlas, 436) X(ItemMixTemplate, 445) X(RouletteRewardTemplate, 451) X(ActivityTypeTemplate, 466)      \
    X(BusinessTemplate, 463) X(MakeItemPage, 502) X(MakeMaterialPage, 505) X(TransportTemplate, 526)           \
    X(FriendLargessTemplate, 520) X(GuildBuildingLevel, 535) X(CardTemplate, 547)                              \
    X(PartnerOpenSlotTemplate, 565) X(TalentLevelTemplate, 568) X(GuideTemplate, 433)                          \
    X(EquipFightTemplate, 589) X(GuildChallengeTypeTemplate, 595) X(TrumpFacade, 598) X(MallCatalog, 607)      \
    X(GuideLabel, 610) X(NimbusConsumeTemplate, 616) X(DirectMallTemplate, 619) X(HelpTemplate, 442)           \
    X(TussleLevelTemplate, 622) X(NobleTemplate, 625) X(InstanceHelpTemplate, 586) X(TeamIntention, 631)       \
    X(WorldLevel, 634) X(PackRezFile, 637) X(GrowAssist, 640) X(PlacardGoodDesc, 643)                         \
    X(RankRewardTemplate, 457) X(ChannelTemplate, 646) X(ConsumeTemplate, 649)

// The third argument is the name of a field in the record struct and must match it exactly,
// because it becomes a pointer to member. X(QuestData, 259, nQuestId) makes the key
// &QuestData::nQuestId. Moving a table between the two sets changes which record wins for a
// duplicate key: the first in the list set, the last here.
#define KYV_INDEXED_TABLES(X)                                                                                  \
    X(KeyWord, 394, nId) X(Attachment, 268, nID) X(NpcTemplate, 265, nTemplateId)                              \
    X(SpellTemplate, 277, nSpellId) X(ItemTemplate, 274, nTemplateId) X(BuffTemplate, 283, nBuffId)            \
    X(QuestData, 259, nQuestId) X(QuestRewardInfo, 319, nRewardId) X(ItemTypeProperty, 346, nType)             \
    X(EquipmentPosName, 349, nPos) X(ModelTemplate, 316, nTemplateId) X(Error, 373, iID)                       \
    X(SoundTemplate, 376, iID) X(TrumpTemplate, 370, nTrumpId) X(ItemAlterationTemplate, 364, nAlterationId)   \
    X(LoadingTips, 382, nTipId) X(MonsterTao, 427, iLevel) X(FlightDisplayTemplate, 430, nFlightId)            \
    X(CharCreatePerformAnim, 454, nPerformId) X(GangPossieTemplate, 460, nID)                                  \
    X(MathScriptFormula, 340, nScriptId) X(ModelSound, 469, nSndId) X(GuildLevelTemplate, 475, iLevel)         \
    X(MerchandiseClassTemplate, 478, nMerchandiseClass) X(GuildScienceTemplate, 493, nScienceId)               \
    X(EmotionTemplate, 499, nEmotionId) X(CircleQuestData, 514, nId) X(PersonalShopTemplate, 517, nShopId)     \
    X(ItemDecomposeTemplate, 523, nDecomposeId) X(SuiteTemplate, 538, nSuiteId) X(ComponentRecord, 541, nID)   \
    X(ComponentSet, 544, nID) X(GuildBuildingTemplate, 532, nBuildingId) X(TalentTemplate, 559, nTalentId)    \
    X(PartnerTemplate, 562, nPartnerId) X(RefineTemplate, 553, nRefineId)                                      \
    X(GuildChallengeTemplate, 583, nChallengeId) X(GuildBattleTemplate, 592, nBattleModeId)                    \
    X(PartnerMoodTemplate, 571, iMoodType) X(PartnerStateTemplate, 556, nStateType)                            \
    X(StoneComposeTemplate, 601, m_nStoneId)

// Pasting gives the type its name, so X(MapData, 289) declares MapDataTable. The id takes no part
// in the type and counts later, in the member name.
#define KYV_DECLARE_LIST_TYPE(T, id) using T##Table = LocalDataContainer<T>;
// The key field is a template argument, so it is fixed at compile time and a misspelt field stops
// the build instead of failing at lookup.
#define KYV_DECLARE_INDEXED_TYPE(T, id, key) using T##Table = LocalDataContainer<T, &T::key>;
// The aliases have to stand before the class, since method signatures below use names such as
// MathScriptFormulaTable::Index. The two table macros stay defined after this, because the class
// expands them again for its members.
KYV_LIST_TABLES(KYV_DECLARE_LIST_TYPE)
KYV_INDEXED_TABLES(KYV_DECLARE_INDEXED_TYPE)
#undef KYV_DECLARE_LIST_TYPE
#undef KYV_DECLARE_INDEXED_TYPE

// Lowest spell level per node, filled by CollectRaceSpellNodes.
using SpellNodeMap = std::map<int32_t, const SpellTemplate*>;

// The lookups are virtual, so their order here fixes their places in the virtual table. Every
// module that calls through g_pDataTemplate must be rebuilt when a method is added, removed or
// moved, or its calls land on the wrong one.
class CDataTemplate {
public:
    // The list holds bare pointers, so copying one copies no records, and destroying one frees
    // none. A copy still depends on the tables being loaded.
    template <class T>
    using RecordList = std::vector<const T*>;

    CDataTemplate();
    virtual ~CDataTemplate();
    // Copying is barred because the kept groupings hold pointers to records in this object's own
    // tables. A copied grouping would go on pointing into the source object.
    CDataTemplate(const CDataTemplate&) = delete;
    CDataTemplate& operator=(const CDataTemplate&) = delete;

    // Ids are unsigned here. A signed -1 passed in turns into 4294967295 and is looked up as that
    // number, so it ends as an ordinary miss unless a record has that key.
    virtual const Attachment* GetAttachment(uint32_t id) const;
    virtual const NpcTemplate* GetNpcTemplate(uint32_t id) const;
    // The result is a reference to a list that is kept, not a fresh one. Bind it to a const
    // reference to avoid copying the pointers, and don't hold it past FreeDataTemplate.
    virtual const RecordList<RenownTemplate>& GetRenownTemplateList() const;
    virtual const RenownTemplate* GetRenownTemplate(uint32_t renownId) const;
    // Race and level together pick the record. The table belongs to the list set and has no index,
    // so the pair is found by a scan.
    virtual const RaceLevelTemplate* GetRaceLevelTemplate(uint32_t race, int32_t level) const;
    virtual const RaceLevelTemplate* GetRaceLevelByExp(uint32_t race, int32_t exp) const;
    virtual int32_t GetFacePictureId(int32_t sex, int32_t race, uint32_t face) const;
    virtual int32_t GetHairPictureId(int32_t sex, int32_t race, uint32_t hair) const;
    virtual const BuffTemplate* GetBuffTemplate(uint32_t id) const;
    virtual const SpellTemplate* GetSpellTemplate(uint32_t id) const;
    // The spell index is keyed by nSpellId, so it can't answer a search by node and level. Use
    // GetSpellTemplate when the spell id is known.
    virtual const SpellTemplate* GetSpellTemplateByNode(int32_t node, int32_t level) const;
    // Reduces each node to a single entry: if a node has spells of levels 1, 2 and 3, the level 1
    // record is the one kept. The map is ordered, so walking it visits nodes in ascending order.
    // Higher levels of a node come from GetSpellTemplateByNode.
    virtual void CollectRaceSpellNodes(SpellNodeMap& nodes, uint32_t race) const;
    virtual const RecordList<ProvinceTemplate>& GetProvinceTemplateList() const;
    virtual const RecordList<CityTemplate>& GetCityTemplateList() const;
    // The caller supplies the string, which holds its own characters, so the name outlives the
    // tables, unlike a record pointer.
    virtual std::u16string& GetCityName(std::u16string& out, int32_t cityId) const;
    virtual std::u16string& GetProvinceName(std::u16string& out, int32_t provinceId) const;
    virtual const ItemTemplate* GetItemTemplate(uint32_t id) const;
    // ItemTemplate is indexed by nTemplateId, not by spell, so this has to search the records. If
    // several items share a spell, the first in the file is returned. Keep the pointer rather than
    // repeating the call in a loop.
    virtual const ItemTemplate* GetItemTemplateBySpell(int32_t spellId) const;
    virtual const QuestData* GetQuestData(uint32_t id) const;
    virtual const QuestRewardInfo* GetQuestRewardInfo(uint32_t id) const;
    virtual const ItemTypeProperty* GetItemTypeProperty(uint32_t type) const;
    virtual const char* GetEquipmentPosName(uint32_t pos) const;
    virtual const char* GetRandomLoadingTip() const;
    // A plain number comes back, so a record that stores the same value as the miss result can't
    // be told from a missing level.
    virtual int32_t GetMonsterTao(int32_t level) const;
    virtual const char* GetHelpContent(int32_t helpId) const;
    virtual const RecordList<HelpTemplate>& GetHelpTemplateList() const;
    // MapData is in the list set, so even this lookup by id is a scan and its cost grows with the
    // table.
    virtual const MapData* GetMapData(uint32_t mapId) const;
    virtual const RecordList<MapData>& GetMapDataList() const;
    // The position of the walk lives in the caller's cursor, not in this object. Give each walk
    // its own cursor, and pass the same one with the same mapId until null comes back.
    virtual const MapNpcTemplate* FindNextMapNpc(uint32_t mapId, int32_t* cursor) const;
    virtual const ChatFaceTemplate* GetChatFace(int32_t faceId) const;
    virtual const ChatFaceTemplate* GetNextChatFace(int32_t* cursor) const;
    virtual int32_t GetChatFaceCount() const;
    virtual const RecordList<ChatFaceTemplate>& GetChatFaceList() const;
    virtual const CursorIcon* GetCursorIcon(uint32_t camp, uint32_t state) const;
    virtual const ModelTemplate* GetModelTemplate(uint32_t id) const;
    virtual const Error* GetErrorTemplate(uint32_t id) const;
    virtual const SoundTemplate* GetSoundTemplate(uint32_t id) const;
    virtual const MusicIndex* GetMusicIndex(uint32_t listId) const;
    virtual const ManufactureTemplate* GetManufactureTemplate(uint32_t id) const;
    // The last four arguments are all int32_t, so the compiler accepts them in any order. Check
    // page, node type and the two levels by position at each call.
    virtual int32_t CollectManufactures(RecordList<ManufactureTemplate>& out, int32_t page, int32_t nodeType,
                                        int32_t minLevel, int32_t endLevel) const;
    virtual const RecordList<MakeItemPage>& GetMakeItemPageList() const;
    virtual const RecordList<MakeMaterialPage>& GetMakeMaterialPageList() const;
    virtual const RecordList<TransportTemplate>& GetTransportTemplateList() const;
    // The first call sorts the rules into groups by state and later calls use the kept groups.
    // With rules A, B and C for states 1, 2 and 1, state 1 gives A and C, and state 3 gives an
    // empty list. The method is const but writes to mutable members.
    virtual const RecordList<OperateRule>& GetOperateRulesByState(uint32_t stateId) const;
    virtual const RecordList<OperateRule>& GetOperateRulesByLimitType(uint32_t limitType) const;
    virtual const TrumpTemplate* GetTrumpTemplate(uint32_t id) const;
    virtual const FriendLargessTemplate* GetFriendLargess(int32_t springType, int32_t springParam) const;
    virtual const ItemAlterationTemplate* GetItemAlterationTemplate(uint32_t id) const;
    // Type and level are not the table's key, nAlterationId, so this can't use the index, and
    // several records may fit. The first in file order is the answer; FindItemAlterationByProp
    // narrows the choice by one more value.
    virtual const ItemAlterationTemplate* FindItemAlteration(int32_t type, int32_t level) const;
    virtual const ItemAlterationTemplate* FindItemAlterationByProp(int32_t type, int32_t level,
                                                                   int32_t prePropId) const;
    virtual const char* GetEfxQualitySprite(uint32_t group, uint32_t quality, uint32_t star) const;
    virtual const KeyWord* GetKeyWord(uint32_t id) const;
    virtual const TitleTemplate* GetTitleTemplate(uint32_t titleId) const;
    virtual const TitleTemplate* GetTitleByTypeLevel(uint32_t type, uint32_t level) const;
    virtual bool HasTitleOfLevel(uint32_t type, uint32_t level) const;
    virtual const RecordList<TitleTemplate>& GetTitleTemplateList() const;
    virtual const BuffPresent* GetBuffPresent(uint32_t id) const;
    virtual const ClanPossieTemplate* GetClanPossie(uint32_t id) const;
    virtual const GangPossieTemplate* GetGangPossie(uint32_t id) const;
    // Read from the index by iLevel, so the last record of a repeated level wins.
    // GetClanLevelTemplate scans an unindexed table, where the first one wins.
    virtual const GuildLevelTemplate* GetGuildLevelTemplate(int32_t level) const;
    // Hands out the whole index for callers that walk every entry. It is the container's own, so
    // the reference ends with the tables.
    virtual const MathScriptFormulaTable::Index& GetMathScriptFormulaIndex() const;
    virtual const MathScriptFormula* GetMathScriptFormula(uint32_t scriptId) const;
    virtual const ClanLevelTemplate* GetClanLevelTemplate(int32_t level) const;
    virtual const RecordList<ActionTemplate>& GetActionTemplateList() const;
    virtual const ActionTemplate* GetActionTemplate(uint32_t actId) const;
    virtual const OpenSlotsCost* GetOpenSlotsCost(int32_t container, int32_t slot) const;
    virtual const EquipAttrTemplate* GetEquipAttrTemplate(uint32_t attrId) const;
    virtual float GetEquipFightFactor(uint32_t value) const;
    virtual const RecordList<EquipFightTemplate>& GetEquipFightTemplateList() const;
    virtual const FlightDisplayTemplate* GetFlightDisplayTemplate(uint32_t flightId) const;
    virtual const RecordList<LeadAtlas>& GetLeadAtlasList() const;
    virtual const RecordList<RouletteRewardTemplate>& GetRouletteRewardList() const;
    virtual const RouletteRewardTemplate* GetRouletteReward(uint32_t rewardId) const;
    virtual const GuideTemplate* GetGuideTemplate(uint32_t guideId) const;
    virtual int32_t GetGuideTemplateCount() const;
    virtual const RecordList<GuideTemplate>& GetGuideTemplateList() const;
    virtual const GuideLabel* GetGuideLabel(int32_t labelGuideId) const;
    virtual const ItemMixTemplate* GetItemMixTemplate(uint32_t mixId) const;
    virtual const RecordList<ItemMixTemplate>& GetItemMixTemplateList() const;
    virtual const ActivityTypeTemplate* GetActivityType(uint32_t infoId, uint32_t typeId) const;
    virtual const RecordList<ActivityTypeTemplate>& GetActivityTypeList() const;
    virtual const InstanceHelpTemplate* GetInstanceHelp(uint32_t helpId) const;
    // Searches by a value other than the help id, so several records may match and the first in
    // the file is returned.
    virtual const InstanceHelpTemplate* GetInstanceHelpByTeamIntent(uint32_t teamIntentId) const;
    virtual const RecordList<InstanceHelpTemplate>& GetInstanceHelpList() const;
    virtual const RecordList<TeamIntention>& GetTeamIntentionList() const;
    virtual const TeamIntention* GetTeamIntentionByType(uint32_t type, uint32_t reuseId) const;
    virtual const TeamIntention* GetTeamIntention(uint32_t intentId) const;
    virtual const ModelSound* GetModelSound(uint32_t sndId) const;
    virtual const BusinessTemplate* GetBusinessSlot(uint32_t shop, uint32_t slot) const;
    // Takes the same argument types as GetBusinessSlot, so calling one in place of the other
    // compiles without a warning. Here the second argument does not stand for a slot.
    virtual const BusinessTemplate* GetBusinessShop(uint32_t shop, uint32_t ignored) const;
    virtual const RecordList<BusinessTemplate>& GetBusinessTemplateList() const;
    virtual const char* GetMerchandiseClassName(uint32_t merchandiseClass) const;
    virtual const GuildScienceTemplateTable::Index& GetGuildScienceIndex() const;
    virtual const GuildScienceTemplate* GetGuildScienceTemplate(uint32_t scienceId) const;
    virtual const CharCreatePerformAnim* GetCharCreatePerformAnim(uint32_t performId) const;
    virtual const EmotionTemplate* GetEmotionTemplate(uint32_t emotionId) const;
    virtual const CircleQuestData* GetCircleQuestData(uint32_t id) const;
    virtual const PersonalShopTemplate* GetPersonalShopTemplate(uint32_t shopId) const;
    virtual const ItemDecomposeTemplate* GetItemDecomposeTemplate(uint32_t decomposeId) const;
    virtual const SuiteTemplate* GetSuiteTemplate(uint32_t suiteId) const;
    virtual const GuildBuildingTemplate* GetGuildBuildingTemplate(uint32_t buildingId) const;
    virtual const RecordList<GuildBuildingLevel>& GetGuildBuildingLevelList() const;
    virtual const GuildBuildingLevel* GetGuildBuildingLevel(uint32_t building, int32_t level) const;
    // The character look parts and their sets, by nID.
    virtual const ComponentRecord* GetComponentRecord(uint32_t id) const;
    virtual const ComponentSet* GetComponentSet(uint32_t id) const;
    virtual const CardTemplate* GetCardTemplate(uint32_t cardId) const;
    virtual const TalentTemplateTable::Index& GetTalentTemplateIndex() const;
    virtual const TalentTemplate* GetTalentTemplate(uint32_t talentId) const;
    virtual const TalentLevelTemplate* GetTalentLevel(uint32_t talent, int32_t level) const;
    virtual const PartnerTemplate* GetPartnerTemplate(uint32_t partnerId) const;
    // The four criteria are all uint32_t, and a swapped pair compiles and quietly finds another
    // record or none. GetRefineTemplate is the direct way in when nRefineId is known.
    virtual const RefineTemplate* FindRefineTemplate(uint32_t itemType, uint32_t equipPlace, uint32_t quality,
                                                     uint32_t itemLevel) const;
    virtual const RefineTemplate* GetRefineTemplate(uint32_t refineId) const;
    virtual const PartnerOpenSlotTemplate* GetPartnerOpenSlot(int32_t type, uint32_t slot) const;
    virtual const RecordList<GuildChallengeTypeTemplate>& GetGuildChallengeTypeList() const;
    virtual const GuildChallengeTemplate* GetGuildChallengeTemplate(uint32_t challengeId) const;
    virtual const GuildBattleTemplate* GetGuildBattleTemplate(int32_t battleModeId) const;
    virtual const PartnerMoodTemplate* GetPartnerMoodTemplate(int32_t moodType) const;
    // The argument is a mood value, not the iMoodType key that GetPartnerMoodTemplate takes. Both
    // are int32_t, so mixing them up shows only in the result.
    virtual const PartnerMoodTemplate* GetPartnerMoodByValue(int32_t moodValue) const;
    virtual const PartnerStateTemplate* GetPartnerStateTemplate(uint32_t stateType) const;
    virtual const TrumpFacade* GetTrumpFacade(uint32_t quality) const;
    virtual const StoneComposeTemplate* GetStoneComposeTemplate(uint32_t stoneId) const;
    // The output list comes last here but first in CollectManufactures. Nothing is returned, so
    // look at the list itself to see whether anything matched.
    virtual void CollectMallCatalogs(uint32_t mainType, RecordList<MallCatalog>& out) const;
    virtual int32_t GetNimbusConsume(uint32_t quality) const;
    virtual const DirectMallTemplate* FindDirectMall(const char* panelName) const;
    virtual const RecordList<DirectMallTemplate>& GetDirectMallList() const;
    virtual const TussleLevelTemplate* GetTussleLevelTemplate(uint32_t level) const;
    virtual const NobleTemplate* GetNobleTemplate(uint32_t level) const;
    virtual const WorldLevel* GetWorldLevel(int32_t levelId) const;
    virtual const RecordList<PackRezFile>& GetPackRezFileList() const;
    virtual const RecordList<GrowAssist>& GetGrowAssistList() const;
    virtual const GrowAssist* GetGrowAssist(uint32_t uniqueId) const;
    virtual const GrowAssist* GetGrowAssistByTopic(uint32_t topic) const;
    // Topic and level narrow the search together, while GetGrowAssistByTopic gives the first
    // record of the topic whatever its level.
    virtual const GrowAssist* FindGrowAssist(uint32_t topic, uint32_t level) const;
    virtual const PlacardGoodDesc* GetPlacardGoodDesc(uint32_t goodsId) const;
    virtual const RankRewardTemplate* GetRankRewardTemplate(uint32_t rewardId) const;
    virtual bool HasRankReward(int32_t rankType, int32_t pageType) const;
    virtual const ChannelTemplate* GetChannelTemplate(uint32_t channelId) const;
    virtual const RecordList<ChannelTemplate>& GetChannelTemplateList() const;
    virtual const ConsumeTemplate* GetConsumeTemplate(uint32_t consumeId) const;

    // Loads the 95 tables from "..\data\<type>_table<extension>", reporting
    // each missing file on the engine console.
    void LoadTables(const char* extension, ILTClient* client);

private:
// The id is pasted into the name, so X(MapData, 289) becomes m_MapData289. The trailing dots take
// up the key field, which lets one macro serve both table sets.
#define KYV_DECLARE_MEMBER(T, id, ...) T##Table m_##T{id};
    // Members are built in this order and destroyed in reverse. The groupings are declared after
    // the tables, so they go first and never outlive the records they point to.
    KYV_LIST_TABLES(KYV_DECLARE_MEMBER)
    KYV_INDEXED_TABLES(KYV_DECLARE_MEMBER)
#undef KYV_DECLARE_MEMBER

    // Groupings built on first use and kept.
    mutable std::unordered_map<uint32_t, RecordList<OperateRule>> m_rulesByState;
    // Tells a grouping that was built and came out empty from one not built yet. Testing the map
    // for emptiness would repeat the scan on every call when the table has no rules.
    mutable bool m_bRulesByStateBuilt = false;
    mutable std::unordered_map<uint32_t, RecordList<OperateRule>> m_rulesByLimitType;
    RecordList<OperateRule> m_noRules;
    mutable RecordList<DirectMallTemplate> m_directMallList;
};

// Callers reach the tables through this pointer, so it must not be used before InitDataTemplate or
// after FreeDataTemplate.
VARNIS_EXPORT CDataTemplate* g_pDataTemplate;
// The extension is joined straight to the file name, so it has to bring its own dot: ".abc" gives
// names ending in "_table.abc". The path is relative, so the process's working directory decides
// which data folder is read. The client is needed for reporting missing files.
VARNIS_EXPORT void InitDataTemplate(const char* extension, ILTClient* client);
// Ends the life of every record pointer, list reference and index reference handed out. Code that
// stores any of them has to drop them first.
VARNIS_EXPORT void FreeDataTemplate();
