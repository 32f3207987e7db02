// The client shell's engine messages, engine notices, commands, world entry
// and exit, and object and effect events.
#include "CameraMgr.h"
#include "KeyInput.h"
#include "KyvClientShell.h"

#include "DebugLineList.h"
#include "KyvNumbers.h"
#include "MapWindowService.h"
#include "SpecialFXService.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AttachmentModelCache.h"
#include "ClientAlertMgr.h"
#include "ClientFXService.h"
#include "ClientInterfaces.h"
#include "ClientObjectRegistry.h"
#include "ClientUtilities.h"
#include "CursorMgr.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "GameStatusManage.h"
#include "HUDInput.h"
#include "HUDRes.h"
#include "InlMsg.h"
#include "LoginScreenFunctions.h"
#include "LoginScreenService.h"
#include "PlayerController.h"
#include "PlayerStatus.h"
#include "ShellMessages.h"
#include "MiscSpec.h"
#include "MouseInput.h"
#include "SpecPointers.h"
#include "TeamWindowService.h"
#include "WorldHUDService.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltmessage.h"
#include "iltmodel.h"
#include "ilttexinterface.h"
#include "SystemOptionService.h"
#include "WorldWindowService.h"

namespace {

// Receives what the engine reports and passes it on to the managers and services that act on it.
// OnMessage decodes messages by id, and its cases must read fields in exactly the order they were
// written; camera and world data are stored first and then applied by helper methods. OnEnterWorld
// and OnExitWorld set the world flags that the frame update reads, and the exit also drops handles
// and caches tied to the world left. RefreshNearbyObjectFx keeps its last result and searches
// again only when its stamp differs.
constexpr uint32_t kStatusInWorld = 12;
constexpr uint32_t kStatusEnteringWorld = 10;
constexpr uint32_t kStatusLastLoginScreen = 4;
constexpr uint32_t kNearbyCapacity = 20;
// Every object kind but 0, 2, 3 and 12.
constexpr uint32_t kNearbyKindMask = ~((1u << 0) | (1u << 2) | (1u << 3) | (1u << 12));
constexpr uint32_t kKindWithSwitch = 18;
constexpr uint32_t kComposedTextureSize = 512;
// A world name of message 17 holds at most 31 characters.
constexpr uint32_t kWorldNameSize = 32;

// Up to 'capacity' objects near the centre whose kind the mask allows.
// The objects near the centre (nearest first, at most 'capacity') whose kind
// is in the mask, into 'kept'; a fixed buffer takes the engine's answer, so
// a query every frame allocates nothing.
void FindNearbyObjectsOfKinds(const LTVector& centre, uint32_t mask, std::vector<HOBJECT>& kept)
{
    // Emptied before the checks, so a missing interface or a failed query leaves an empty list and
    // not the last answer. The vector's capacity is kept for the next call.
    kept.clear();
    if (!g_pLTClient || !g_pLTCommon)
        return;
    HOBJECT nearby[kNearbyCapacity] = {};
    uint32_t count = 0;
    if (g_pLTClient->FindNearbyObjects(centre, nearby, kNearbyCapacity, &count) != LT_OK)
        return;
    // Both limits are tested so the loop stays inside the buffer even if the reported count is
    // larger than its 20 entries.
    for (uint32_t i = 0; i < count && i < kNearbyCapacity; ++i) {
        uint32_t flags = 0, kind = 0;
        // An object is kept only if its user flags can be read and include bit 0x80.
        if (g_pLTCommon->GetObjectFlags(nearby[i], OFT_User, &flags) != LT_OK || !(flags & 0x80u))
            continue;
        // The remainder keeps the shift below 32, as a wider shift would be undefined. With
        // kNearbyKindMask, kind 18 tests a set bit and passes, while kind 12 tests a cleared bit
        // and is skipped. Kinds 32 apart share a bit.
        if (g_pLTClient->GetObjectKind(nearby[i], &kind) != LT_OK || !(mask & (1u << (kind % 32))))
            continue;
        kept.push_back(nearby[i]);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Engine messages
// ---------------------------------------------------------------------------

void CKyvClientShell::OnMessage(IMessageReader* message)
{
    if (!message)
        return;
    // The reader may arrive at another position, so it is rewound before the id is read. Each case
    // then carries on right behind the id.
    message->SeekTo(0);
    const uint32_t id = message->ReadBits(32);
    switch (id) {
    case kMsgNotify: {
        const uint32_t eventId = message->ReadBits(32);
        // The event id has already been consumed, so the receivers start at the event's own data.
        Datalayer::GetInstance()->Dispatch(eventId, message);
        break;
    }
    case kMsgCameraPlacements: {
        // Four separate statements fix the reading order; as arguments of one call they could be
        // evaluated in another order. All four are read even without a camera, because the
        // placements are stored in any case.
        const LTVector position0 = ReadVector(message);
        const LTRotation rotation0 = ReadRotation(message);
        const LTVector position1 = ReadVector(message);
        const LTRotation rotation1 = ReadRotation(message);
        if (HOBJECT camera = CCameraMgr::GetInstance()->GetCameraObject(); camera && g_pLTClient) {
            // The camera gets the first placement at once. ApplyCameraPlacement afterwards chooses
            // between the two stored ones by game status, so it can replace this with the second.
            g_pLTClient->SetObjectRotation(camera, &rotation0);
            g_pLTClient->SetObjectPos(camera, &position0);
        }
        CameraPlacements::Set(0, position0, rotation0);
        CameraPlacements::Set(1, position1, rotation1);
        ApplyCameraPlacement();
        break;
    }
    case kMsgSpecialObject:
        m_hSpecialObject = message->ReadObject();
        break;
    case kMsgWorldProperties:
        // The length is given in bits, hence the factor 8. The bytes go straight into the record,
        // so its layout must match what the sender writes.
        message->ReadData(&m_WorldProperties, sizeof(m_WorldProperties) * 8);
        ApplyWorldProperties();
        break;
    case kMsgComposeTexture:
        ComposeObjectTexture(message);
        break;
    case kMsgWorldName: {
        char name[kWorldNameSize] = {};
        message->ReadString(name, sizeof(name));
        m_strWorldName = name;
        break;
    }
    case kMsgRemoveStatus:
        RemovePlayerStatus(message->ReadBits(32));
        break;
    case kMsgAddStatus:
        AddPlayerStatus(message->ReadBits(32));
        break;
    case kMsgObjectEffect: {
        HOBJECT object = message->ReadObject();
        // The reader is handed over just behind the object, and the effect service reads the rest
        // itself.
        if (IClientFXService* effects = GetClientFXService())
            effects->OnEffectMessageId(100, object, message);
        break;
    }
    case kMsgAddDebugLine: {
        DebugLineRecord line;
        line.m_Start = ReadVector(message);
        line.m_End = ReadVector(message);
        // The message carries three colour bytes and no fourth, which is set to 255 here. The id
        // follows the colour and must be read after it.
        for (int i = 0; i < 3; ++i)
            line.m_Colour[i] = uint8_t(message->ReadBits(8));
        line.m_Colour[3] = 255;
        line.m_nId = message->ReadBits(32);
        CDebugLineList::GetInstance()->AddOrReplace(line);
        break;
    }
    // The id is the one a line was added with, which is also the key AddOrReplace works by.
    case kMsgRemoveDebugLine:
        CDebugLineList::GetInstance()->RemoveById(message->ReadBits(32));
        break;
    case kMsgViewRange: {
        // Mode 0 applies the range, mode 1 takes it back and other modes change nothing. The float
        // is read in each mode, although only mode 0 uses it.
        const uint32_t mode = message->ReadBits(8);
        const float value = ReadFloat(message);
        if (mode == 0) {
            if (ISystemOptionService* options = GetSystemOptionService())
                options->ApplyFlyViewRange(SaturateCast<int32_t>(value));
            if (g_pLTClient) {
                // Even the largest float fits: a sign, 39 digits, a point and six decimals after
                // "FarZ " make 52 characters. A value of 5000 gives "FarZ 5000.000000".
                char line[64];
                std::snprintf(line, sizeof(line), "FarZ %f", value);
                g_pLTClient->RunConsoleCommand(line);
            }
        } else if (mode == 1) {
            if (ISystemOptionService* options = GetSystemOptionService())
                options->RevertFlyViewRange();
        }
        break;
    }
    case kMsgStatusChange: {
        const uint32_t oldStatus = message->ReadBits(32);
        // The second status is read and dropped; the decision rests on the old one.
        // ApplyCameraPlacement checks the current status itself and does nothing from status 10
        // on.
        message->ReadBits(32);
        if (oldStatus < kStatusInWorld)
            ApplyCameraPlacement();
        break;
    }
    default:
        break;
    }
}

void CKyvClientShell::ApplyWorldProperties()
{
    // This check also covers the run helper below, which uses g_pLTClient without testing it.
    if (!g_pLTClient)
        return;
    const WorldPropertiesRecord& world = m_WorldProperties;
    auto run = [](const char* line) { g_pLTClient->RunConsoleCommand(line); };
    // Only the low eight bits are kept: 128.0 gives 128, while 256.0 wraps round to 0.
    auto colour = [](float value) { return SaturateCast<int32_t>(value) & 0xFF; };
    char line[128];
    std::snprintf(line, sizeof(line), "WorldType %d", world.nWorldType);
    run(line);
    std::snprintf(line, sizeof(line), "BackgroundColor %d %d %d", colour(world.fBackgroundRed),
                  colour(world.fBackgroundGreen), colour(world.fBackgroundBlue));
    run(line);
    // The fog colours are sent only when fog is enabled; otherwise the values set earlier stay as
    // they are. The sky fog range below follows the same rule, but its on or off state is always
    // sent.
    if (world.bFogEnabled) {
        std::snprintf(line, sizeof(line), "FogR %d", colour(world.fFogRed));
        run(line);
        std::snprintf(line, sizeof(line), "FogG %d", colour(world.fFogGreen));
        run(line);
        std::snprintf(line, sizeof(line), "FogB %d", colour(world.fFogBlue));
        run(line);
    }
    std::snprintf(line, sizeof(line), "SkyFogEnable %d", world.bSkyFogEnabled ? 1 : 0);
    run(line);
    if (world.bSkyFogEnabled) {
        // Two console commands go in one line, separated by the semicolon.
        std::snprintf(line, sizeof(line), "SkyFogNearZ %d; SkyFogFarZ %d", world.nSkyFogNearZ, world.nSkyFogFarZ);
        run(line);
    }
    std::snprintf(line, sizeof(line), "SkyScale %f", double(world.fSkyScale));
    run(line);
    // Called after the world's own commands, so the video options are applied on top of the values
    // this world has just set.
    if (ISystemOptionService* options = GetSystemOptionService())
        options->ReapplyVideoEffects();
    if (IWorldHUDService* hud = GetWorldHUDService())
        hud->SetFarDistance(float(world.nHeadGuiValue));
}

void CKyvClientShell::ComposeObjectTexture(IMessageReader* message)
{
    // An 8-bit count allows up to 255 layers. Zero ends the work at once, before the object and
    // its id are read.
    const uint32_t count = message->ReadBits(8);
    if (count == 0)
        return;
    std::vector<TextureLayerRecord> layers(count);
    // The layers come ahead of the object in the message, so they must be read before it is known
    // whether the object can be used at all.
    for (TextureLayerRecord& layer : layers)
        message->ReadData(layer.m_Data, sizeof(layer.m_Data) * 8);
    HOBJECT object = message->ReadObject();
    const uint64_t objectId = message->ReadBits64(64);
    // Nothing is composed unless the object exists, IsNonNpcObject accepts its id and both engine
    // interfaces are there. These tests come before a texture is fetched, so leaving here needs no
    // release.
    if (!object || !g_pMiscSpec || !g_pMiscSpec->IsNonNpcObject(objectId) || !g_pLTModelClient ||
        !g_pILTTexInterface)
        return;
    HTEXTURE texture = nullptr;
    if (g_pLTModelClient->GetModelTexture(object, 0, &texture) != LT_OK || !texture)
        return;
    // The model's own texture is passed in with the layers, at 512 x 512. GetModelResource is
    // called only if that succeeds.
    if (g_pILTTexInterface->CreateTexture(texture, layers.data(), count, kComposedTextureSize,
                                          kComposedTextureSize) == LT_OK)
        g_pLTModelClient->GetModelResource(object, 0, texture);
    // Releases the handle from GetModelTexture whether or not composing worked.
    g_pILTTexInterface->ReleaseTexture(texture);
}

void CKyvClientShell::ApplyCameraPlacement()
{
    if (!g_pGameStatusSpec)
        return;
    const uint32_t status = g_pGameStatusSpec->GetStatus();
    // From status 10 on, neither the stored placement nor the camera distance is touched.
    if (status >= kStatusEnteringWorld)
        return;
    CCameraMgr* cameras = CCameraMgr::GetInstance();
    LTVector position;
    LTRotation rotation;
    // Statuses up to 4 use placement 0 and statuses 5 to 9 use placement 1. If there is no camera
    // object, or Get finds nothing, the camera stays where it is, but its distance is still
    // adjusted below.
    if (cameras->GetCameraObject() &&
        CameraPlacements::Get(status <= kStatusLastLoginScreen ? 0 : 1, position, rotation))
        cameras->ApplyPlacement(position, rotation);
    AdjustCameraDist();
}

// ---------------------------------------------------------------------------
// Engine notices and commands
// ---------------------------------------------------------------------------

void CKyvClientShell::OnEngineNotify(uint32_t code, uint32_t* answer)
{
    switch (code) {
    case 3:
        if (g_pLTClient)
            g_pLTClient->DebugPrint("OnRenderInit\n");
        break;
    // Besides marking the shell inactive, both key tables are emptied, so a key held at this
    // moment does not stay marked as down when its release never arrives.
    case 4:
        m_bActive = 0;
        ClearKeyStateTable();
        ClearHUDKeyTable();
        break;
    case 5:
        m_bActive = 1;
        break;
    // Unlike notice 4, this one also tells the audio manager and leaves the key tables alone.
    // Notice 7 is its counterpart.
    case 6:
        if (g_pAudioManager)
            g_pAudioManager->OnAppDeactivated();
        m_bActive = 0;
        break;
    case 7:
        OnAppActivated();
        break;
    case 8:
        // The world window is asked to quit only in status 12 and when its service exists; its
        // reply becomes the answer. In other states the answer is 0. Without a place for the
        // answer, no request is made.
        if (answer)
            *answer = g_pGameStatusSpec && g_pGameStatusSpec->GetStatus() == kStatusInWorld && GetWorldWindowService()
                          ? uint32_t(GetWorldWindowService()->RequestQuit(true))
                          : 0;
        break;
    default:
        break;
    }
}

void CKyvClientShell::OnAppActivated()
{
    if (g_pLTClient)
        g_pLTClient->AttachClientShell();
    if (g_pAudioManager)
        g_pAudioManager->OnAppActivated();
    // Undoes the m_bActive = 0 of notices 4 and 6, which ends the pause Render adds to each
    // inactive frame.
    m_bActive = 1;
    if (g_pClientAlertMgr)
        g_pClientAlertMgr->StopAlertSound();
}

void CKyvClientShell::OnCommand(uint32_t command)
{
    if (!g_pGameStatusSpec)
        return;
    // Command 47 is turned into message 260 to the server and never reaches the key dispatch.
    // Commands 99 and 106 are swallowed just below.
    if (command == 47) {
        CShellMessage(260, g_pLTClient).ToServer(0);
        return;
    }
    if (command == 99 || command == 106)
        return;
    // Either of commands 45 and 46 being held counts as the modifier, and it is sampled at the
    // moment the command arrives. Without an engine client it is false.
    const bool modifier = g_pLTClient && (g_pLTClient->IsCommandOn(45) || g_pLTClient->IsCommandOn(46));
    DispatchCommandKey(command, modifier);
}

uint32_t CKyvClientShell::OnKeyDown(uint32_t key, uint32_t flags)
{
    return HandleShellKeyDown(key, flags);
}

uint32_t CKyvClientShell::OnKeyUp(uint32_t key, uint32_t flags)
{
    return HandleShellKeyUp(key, flags);
}

// ---------------------------------------------------------------------------
// World entry and exit
// ---------------------------------------------------------------------------

void CKyvClientShell::OnEnterWorld()
{
    // State is prepared before the world is announced: loading ends, settings and music are
    // applied, old statuses are cleared and m_bInWorld is set. Handlers of the notices can
    // therefore rely on all of it.
    Log("OnEnterWorld()");
    if (g_pLTClient)
        g_pLTClient->AttachClientShell();
    if (ILoginScreenService* screens = GetLoginScreenService())
        screens->StopLoading();
    // The settings are not applied while the game is still in its login stage, nor when the status
    // can't be asked.
    if (g_pGameStatusSpec && !g_pGameStatusSpec->IsInLoginStage())
        if (ISystemOptionService* options = GetSystemOptionService())
            options->ApplyAllSettings();
    if (g_pAudioManager) {
        IMapWindowService* maps = GetMapWindowService();
        const MapData* map = maps ? maps->GetCurrentMap() : nullptr;
        // Without a map service or a current map, music id 0 is passed.
        g_pAudioManager->PlayMusic(map ? int32_t(map->nMusicID) : 0);
    }
    ClearPlayerStatus();
    // Together with m_bFirstWorldFrame this makes the next Update adjust the camera distance once.
    m_bInWorld = 1;
    NotifyWorldEntered();
    ApplyCameraPlacement();
}

void CKyvClientShell::NotifyWorldEntered()
{
    // The order is part of the contract: the entry notice goes out before the loaded notice, both
    // with guaranteed delivery.
    CShellNotify(INLMSG_C2C_ENTER_WORLD).ToSelf(MESSAGE_GUARANTEED);
    CShellNotify(INLMSG_C2C_WORLD_LOADED).ToSelf(MESSAGE_GUARANTEED);
}

void CKyvClientShell::OnExitWorld()
{
    Log("OnExitWorld()");
    // An empty stamp makes the next RefreshNearbyObjectFx search again, so handles found in the
    // world left are not handed out in the next one.
    m_NearbyStamp = NearbyStamp();
    GetHUDRes()->PurgeFonts();
    if (g_pAudioManager)
        g_pAudioManager->MuteChannel();
    // Videos, special effects and world effects are dropped while the player controller still
    // holds its object; that object is unbound further down.
    CVideoPlayer::GetInstance()->ClearList();
    GetSpecialFXService()->Clear();
    if (IClientFXService* effects = GetClientFXService())
        effects->ClearWorldFX();
    CCursorMgr::GetInstance()->SetDefaultCursor();
    // The highlighted object and the guide arrows belong to the world left:
    // an arrow the next world places with an old id must be made again.
    SetHighlightObject(nullptr, false);
    if (g_pClientObjectRegistry)
        g_pClientObjectRegistry->Clear();
    // A null object is what makes Update look for the client object again and bind it.
    CPlayerController::GetInstance()->BindObject(nullptr);
    CPlayerController::GetInstance()->ClearArrows();
    if (IClientFXService* effects = GetClientFXService())
        effects->TermInterfaceFX();
    m_hSpecialObject = nullptr;
    m_bInWorld = 0;
    // Arms the one-time camera adjustment in Update for the next world.
    m_bFirstWorldFrame = 1;
}

void CKyvClientShell::OnWorldLoadProgress(float progress)
{
    ILoginScreenService* screens = GetLoginScreenService();
    if (!screens)
        return;
    // The loading thread is started, if one is wanted, before the first progress value is passed
    // on.
    if (screens->ShouldStartLoadingThread())
        screens->StartLoadingThread();
    // The cast cuts off the fraction, so 42.9 is shown as 42.
    screens->SetLoadingProgress(int32_t(progress));
}

// ---------------------------------------------------------------------------
// Objects and effects
// ---------------------------------------------------------------------------

void CKyvClientShell::RefreshNearbyObjectFx()
{
    HOBJECT camera = CCameraMgr::GetInstance()->GetCameraObject();
    LTVector centre;
    if (g_pLTClient)
        g_pLTClient->GetObjectPos(camera, &centre);
    // This member list still holds the result of the last search, which is what lets an unchanged
    // frame skip the engine query.
    std::vector<HOBJECT>& nearSet = m_NearSwitchScratch;
    NearbyStamp stamp;
    stamp.pClient = g_pLTClient;
    stamp.hCamera = camera;
    stamp.vCentre = centre;
    // The stamp counts as usable only if both engine counters could be read. If either fails,
    // bKept is false and the search runs each time, since a change could go unnoticed.
    stamp.bKept = g_pLTClient && g_pLTCommon && g_pLTCommon->GetObjectPlacements(&stamp.nPlacements) == LT_OK &&
                  g_pLTCommon->GetObjectFlagChanges(&stamp.nFlagChanges) == LT_OK;
    // Nothing the stamp records has changed: same client, camera, position and counters. The kept
    // list is still passed on, so the service gets it on each call.
    if (stamp.bKept && stamp == m_NearbyStamp) {
        GetSpecialFXService()->SetNearSwitches(nearSet.data(), nearSet.size());
        return;
    }
    m_NearbyStamp = stamp;
    FindNearbyObjectsOfKinds(centre, kNearbyKindMask, m_NearbyScratch);
    nearSet.clear();
    // FindNearbyObjectsOfKinds returns an empty list without an engine client, so the loop body
    // can use g_pLTClient unchecked. Of the kinds the mask lets through, only kind 18 goes into
    // the result.
    for (HOBJECT object : m_NearbyScratch) {
        uint32_t kind = 0;
        if (g_pLTClient->GetObjectKind(object, &kind) == LT_OK && kind == kKindWithSwitch)
            nearSet.push_back(object);
    }
    GetSpecialFXService()->SetNearSwitches(nearSet.data(), nearSet.size());
}

void CKyvClientShell::OnSpecialEffectMessage(HOBJECT object, IMessageReader* message)
{
    if (!object || !message)
        return;
    GetSpecialFXService()->ReadUpdate(object, message);
}

void CKyvClientShell::OnSfxObjectCreated(HOBJECT object, IMessageReader* message)
{
    // The flag is set before the message is looked at, so an object created without effect data
    // gets it too.
    if (object && g_pLTCommon)
        g_pLTCommon->SetObjectFlags(object, OFT_Client, 1, 1);
    // A reader already at its end has nothing to create an effect from.
    if (!message || message->Tell() >= message->Size())
        return;
    GetSpecialFXService()->CreateFromMessage(object, message);
    // CreateFromMessage has moved the reader, so it is rewound for the second service to read the
    // same data from the start.
    message->SeekTo(0);
    if (IClientFXService* effects = GetClientFXService())
        effects->OnEffectMessage(object, message);
}

void CKyvClientShell::OnObjectRemoved(HOBJECT object)
{
    if (!object)
        return;
    // Each holder below is told to let go of the handle, since using it after the removal would
    // reach an object that no longer exists. The controller is unbound only if this is the object
    // it holds; Update then looks for the client object again.
    CPlayerController* controller = CPlayerController::GetInstance();
    if (controller->GetObject() == object)
        controller->BindObject(nullptr);
    ForgetHighlightObject(object);
    GetSpecialFXService()->OnObjectRemoved(object);
    if (IClientFXService* effects = GetClientFXService())
        effects->RemoveFxOfObject(object);
    if (IWorldHUDService* hud = GetWorldHUDService())
        hud->DropModelObject(object);
    CAttachmentModelCache::GetInstance()->OnObjectRemoved(object);
}

uint32_t CKyvClientShell::OnObjectUpdateNotify(HOBJECT object, uint32_t first, uint32_t second)
{
    (void)first;
    (void)second;
    // The null test matters because the controller's object can be null as well, and two nulls
    // would compare equal. Only an update of the player's own object refreshes the team's near
    // states.
    if (object && object == CPlayerController::GetInstance()->GetObject())
        if (ITeamWindowService* team = GetTeamWindowService())
            team->UpdateAllNearStates();
    return 0;
}

void CKyvClientShell::OnEffectShaderSetParams(void* effect, uint32_t shaderId, HOBJECT object, void* transforms)
{
    CEffectShaderMgr::GetInstance()->SetShaderParams(effect, shaderId, object, transforms);
}

void CKyvClientShell::OnModelKey(HOBJECT object, const ModelStringKey* key, ANIMTRACKERID)
{
    // The key's word count and word list are passed on as they are; the tracker id is not used.
    if (object && key)
        GetSpecialFXService()->OnModelKey(object, key->m_nWords, key->m_ppWords);
}

void CKyvClientShell::ResetRandomSeed()
{
    // The seed is a constant, so each reset starts from the same point.
    win_srand(123);
}
