// No world window stands in here any more: what is left are the headers that
// the files including this one take from it.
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

