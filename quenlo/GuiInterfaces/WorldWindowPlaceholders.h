// PLACEHOLDERS, under their real names, for world windows built later that
// other code already reaches: the mission map (by the script functions and
// the quest tracker, through Instance()). A plain dialog that its layout
// fills; the operations record their calls.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ActivityEntry.h"
#include "DataRecords.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "DlgProperty.h"
#include "GangSpec.h"
#include "GuildBattleSpec.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDPanel.h"
#include "HUDRes.h"
#include "HUDStyles.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "RichTextMarkup.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemMessage.h"

class CHUDSlot;
class CSlotObject;

// The mission map window, the big-map window of the client's window table.
class DlgMissionMap : public CHUDDialog {
public:
    DlgMissionMap() : CHUDDialog(nullptr, -1, HUD_RECT()) { Instance() = this; }
    ~DlgMissionMap() override
    {
        if (Instance() == this)
            Instance() = nullptr;
    }
    static DlgMissionMap*& Instance()
    {
        static DlgMissionMap* window = nullptr;
        return window;
    }
    // PLACEHOLDER: shows the map with the id.
    void ShowMap(uint32_t mapId) { m_ShownMaps.push_back(mapId); }
    std::vector<uint32_t> m_ShownMaps;
    // PLACEHOLDERS for the quest tracker's marks on the map: the quests
    // marked, by id, with their numbers; the selected quest.
    void AddQuestPoints(int32_t questId, int32_t number) { m_QuestNumbers[questId] = number; }
    void UpdateQuestPoints(int32_t questId) { (void)questId; }
    void RemoveQuestPoints(int32_t questId) { m_QuestNumbers.erase(questId); }
    void SetQuestNumber(int32_t questId, int32_t number) { m_QuestNumbers[questId] = number; }
    void SelectQuest(int32_t questId) { m_nSelectedQuest = questId; }
    std::map<int32_t, int32_t> m_QuestNumbers;
    int32_t m_nSelectedQuest = 0;
};

