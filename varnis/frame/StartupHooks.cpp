/*
 * Checks at run time whether the function pointers and source objects that lower layers call
 * through have been set. A constant table pairs a printable name with a small test function for
 * each of them, and the test asks the owning getter afresh whenever it is called. One function
 * hands the table out as a read-only view; the other walks it, prints the name of each row whose
 * test fails and returns the number of failures. No result is stored, so the answer reflects the
 * moment of the call, and a check made before the hooks are installed reports them as missing.
 */
#include "StartupHooks.h"

#include "ActiveModel.h"
#include "BuffHandlers.h"
#include "ConsoleLog.h"
#include "CurrentWorld.h"
#include "GuiNpc.h"
#include "LiteObjectMgr.h"
#include "MoveBase.h"
#include "Movement.h"
#include "Npc.h"
#include "NpcComponents.h"
#include "Player.h"
#include "ServerObjectMgr.h"
#include "ServerUtilities.h"
#include "SystemMessageSink.h"
#include "Trump.h"
#include "WorldPoints.h"

namespace {

// One row per field of a hook table.
#define KYV_STARTUP_HOOK(getter, table, field) \
    {#table "::" #field, [] { return getter().field != nullptr; }}

// The macro builds both the name and the test from the same field. The row for pFindBuff, for
// example, is named "BuffSpecHooks::pFindBuff" and tests GetBuffSpecHooks().pFindBuff, so renaming
// the field without changing its row fails to compile. A new field without a row compiles silently
// and is not checked. The table name in front keeps rows apart when a field name recurs, as
// pSendFlightArrive does in PlayerSpecHooks and MovementShellHooks. The last rows are written out
// because there the getter itself returns the pointer to test.
const StartupHookRow kServerStartupHooks[] = {
    KYV_STARTUP_HOOK(GetPlayerSpecHooks, PlayerSpecHooks, pHasBuffEffect),
    KYV_STARTUP_HOOK(GetPlayerSpecHooks, PlayerSpecHooks, pHasBuffState),
    KYV_STARTUP_HOOK(GetPlayerSpecHooks, PlayerSpecHooks, pHasBuff),
    KYV_STARTUP_HOOK(GetPlayerSpecHooks, PlayerSpecHooks, pGetSecondTargetId),
    KYV_STARTUP_HOOK(GetPlayerSpecHooks, PlayerSpecHooks, pGetThirdTargetId),
    KYV_STARTUP_HOOK(GetPlayerSpecHooks, PlayerSpecHooks, pGetMoveMode),
    KYV_STARTUP_HOOK(GetPlayerSpecHooks, PlayerSpecHooks, pGetMoveDirection),
    KYV_STARTUP_HOOK(GetPlayerSpecHooks, PlayerSpecHooks, pRefreshVisibility),
    KYV_STARTUP_HOOK(GetPlayerSpecHooks, PlayerSpecHooks, pViewOtherStall),
    KYV_STARTUP_HOOK(GetPlayerSpecHooks, PlayerSpecHooks, pSendMoveForward),
    KYV_STARTUP_HOOK(GetPlayerSpecHooks, PlayerSpecHooks, pSendStopMove),
    KYV_STARTUP_HOOK(GetPlayerSpecHooks, PlayerSpecHooks, pSendJump),
    KYV_STARTUP_HOOK(GetPlayerSpecHooks, PlayerSpecHooks, pSendFlightArrive),
    KYV_STARTUP_HOOK(GetPlayerSpecHooks, PlayerSpecHooks, pIsEmoting),
    KYV_STARTUP_HOOK(GetPlayerSpecHooks, PlayerSpecHooks, pSendEmotionReset),
    KYV_STARTUP_HOOK(GetPlayerSpecHooks, PlayerSpecHooks, pGetDoubleExpRunning),
    KYV_STARTUP_HOOK(GetPlayerSpecHooks, PlayerSpecHooks, pSendDoubleExpOperation),
    KYV_STARTUP_HOOK(GetPlayerSpecHooks, PlayerSpecHooks, pSendQuestOperate),
    KYV_STARTUP_HOOK(GetPlayerSpecHooks, PlayerSpecHooks, pRequestItemAction),
    KYV_STARTUP_HOOK(GetPlayerSpecHooks, PlayerSpecHooks, pGetCooldownRemaining),
    KYV_STARTUP_HOOK(GetPlayerSpecHooks, PlayerSpecHooks, pRequestCastSpell),
    KYV_STARTUP_HOOK(GetNpcSpecHooks, NpcSpecHooks, pRequestTalk),
    KYV_STARTUP_HOOK(GetNpcSpecHooks, NpcSpecHooks, pNpcListContains),
    KYV_STARTUP_HOOK(GetNpcSpecHooks, NpcSpecHooks, pRemoveListEntry),
    KYV_STARTUP_HOOK(GetNpcSpecHooks, NpcSpecHooks, pGetPartnerState),
    KYV_STARTUP_HOOK(GetGuiNpcSpecHooks, GuiNpcSpecHooks, pGetPartnerMood),
    KYV_STARTUP_HOOK(GetBuffSpecHooks, BuffSpecHooks, pFindBuff),
    KYV_STARTUP_HOOK(GetBuffSpecHooks, BuffSpecHooks, pCountBuffEffect),
    KYV_STARTUP_HOOK(GetActiveModelSpecHooks, ActiveModelSpecHooks, pGetQuestObjectives),
    KYV_STARTUP_HOOK(GetActiveModelSpecHooks, ActiveModelSpecHooks, pGetContestEntry),
    KYV_STARTUP_HOOK(GetActiveModelSpecHooks, ActiveModelSpecHooks, pHasSpellNodeLevel),
    KYV_STARTUP_HOOK(GetActiveModelSpecHooks, ActiveModelSpecHooks, pRequestOperate),
    KYV_STARTUP_HOOK(GetObjectMgrSpecHooks, ObjectMgrSpecHooks, pGetSelectedTarget),
    KYV_STARTUP_HOOK(GetObjectMgrSpecHooks, ObjectMgrSpecHooks, pSelectTarget),
    KYV_STARTUP_HOOK(GetObjectMgrSpecHooks, ObjectMgrSpecHooks, pTestShowMask),
    KYV_STARTUP_HOOK(GetObjectMgrSpecHooks, ObjectMgrSpecHooks, pTestDisplayMode),
    KYV_STARTUP_HOOK(GetObjectMgrSpecHooks, ObjectMgrSpecHooks, pIsOwnerShown),
    KYV_STARTUP_HOOK(GetObjectMgrSpecHooks, ObjectMgrSpecHooks, pIsPlayerShown),
    KYV_STARTUP_HOOK(GetObjectMgrSpecHooks, ObjectMgrSpecHooks, pGetShowPartners),
    KYV_STARTUP_HOOK(GetObjectMgrSpecHooks, ObjectMgrSpecHooks, pGetOwnGfId),
    KYV_STARTUP_HOOK(GetObjectMgrSpecHooks, ObjectMgrSpecHooks, pSetOwnGfId),
    KYV_STARTUP_HOOK(GetObjectMgrSpecHooks, ObjectMgrSpecHooks, pSetOwnKind12NpcId),
    KYV_STARTUP_HOOK(GetObjectMgrSpecHooks, ObjectMgrSpecHooks, pFireGuideTrigger),
    KYV_STARTUP_HOOK(GetMovementShellHooks, MovementShellHooks, pApplyFlightViewRange),
    KYV_STARTUP_HOOK(GetMovementShellHooks, MovementShellHooks, pRevertFlightViewRange),
    KYV_STARTUP_HOOK(GetMovementShellHooks, MovementShellHooks, pSendFlightArrive),
    KYV_STARTUP_HOOK(GetMovementMakers, MovementMakers, pMakeFactory),
    KYV_STARTUP_HOOK(GetMovementMakers, MovementMakers, pMakeNpcMovement),
    KYV_STARTUP_HOOK(GetMovementMakers, MovementMakers, pFindVolumeNear),
    {"GuildBuildingSource", [] { return GetGuildBuildingSource() != nullptr; }},
    {"MapTemplateIdSource", [] { return GetMapTemplateIdSource() != nullptr; }},
    {"WorldListLookup", [] { return GetWorldListLookup() != nullptr; }},
    {"TrumpInfoSource", [] { return GetTrumpInfoSource() != nullptr; }},
    {"SystemMessageSink", [] { return GetSystemMessageSink() != nullptr; }},
    {"CurrentWorldKeeper", [] { return GetCurrentWorldKeeper() != nullptr; }},
    {"LiteObjectMgr", [] { return GetLiteObjectMgr() != nullptr; }},
};

#undef KYV_STARTUP_HOOK

} // namespace

// The span takes its length from the array, so an added row reaches callers without a count to
// update. The array has static storage, so the view stays valid after the return.
std::span<const StartupHookRow> GetServerStartupHooks()
{
    return kServerStartupHooks;
}

// Goes through the whole table rather than stopping at the first gap, so one call names every
// missing hook, in table order. A return of 0 means that each row passed its test.
size_t ReportMissingServerHooks()
{
    size_t missing = 0;
    for (const StartupHookRow& row : kServerStartupHooks) {
        // Calls the getter now, not when the table was built, so a hook set since the last call is
        // seen.
        if (row.pIsInstalled())
            continue;
        // The name is passed as an argument, not as the format string, so its characters are
        // printed as they are.
        ConsolePrintf("Hook not installed: %s", row.szName);
        ++missing;
    }
    return missing;
}
