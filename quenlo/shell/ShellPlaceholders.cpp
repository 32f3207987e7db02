// PLACEHOLDERS that reach back into the client shell.
#include "ShellPlaceholders.h"

#include "DataTemplate.h"
#include "MissionManage.h"
#include "UserProfile.h"

void MissionTrackGuiProxy::UpdateQuest(const QuestEntry& quest)
{
    if (quest.nClientFlag)
        m_Tracked.insert(quest.nQuestId);
    else
        m_Tracked.erase(quest.nQuestId);
}
