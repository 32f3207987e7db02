// The server console commands.
#include "ServerCommands.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "CharData.h"
#include "CharListInfoSpec.h"
#include "ClientNotify.h"
#include "DataTemplate.h"
#include "ConsoleLog.h"
#include "EngineInterfaces.h"
#include "EngineTypes.h"
#include "InlMsg.h"
#include "KyvServerShell.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltserver.h"
#include "SpecClasses.h"
#include "SpecPointers.h"
#include "Attachment.h"
#include "Player.h"
#include "Npc.h"
#include "WorldRecords.h"
#include "ServerObjectMgr.h"
#include "ServerUtilities.h"
#include "MoveCommand.h"
#include "NewSpellCast.h"
#include "ServerUtilities.h"

namespace {

// The console commands here are free functions listed in one table, which the engine calls by name
// once they are registered. None of them reads this pointer, so a registered command still works
// after DeleteInstance has cleared it. They reach the game through the module's global managers,
// which come and go separately, so each handler that uses one tests it first, directly or through
// a helper.
CServerCommands* g_pServerCommands = nullptr;

// Reads argv[index] without a count, so callers check argc first. A null entry is replaced because
// atoi must not receive null. Text that does not start with a number gives 0, so handlers cannot
// tell it from a typed "0".
int32_t ArgInt(char** argv, int index)
{
    return int32_t(std::atoi(argv[index] ? argv[index] : ""));
}

// Null when there is no object manager, no player, or a player object that is not a CPlayer. A
// non-null result therefore also proves that g_pServerObjectMgr is set, and several handlers below
// rely on that instead of testing it again.
CPlayer* MainPlayer()
{
    return g_pServerObjectMgr ? dynamic_cast<CPlayer*>(g_pServerObjectMgr->GetPlayer()) : nullptr;
}

// Shared handler for the table names that are registered but have no effect.
void DoNothing(int, char**) {}

// --- test NPCs ---------------------------------------------------------------------

constexpr int32_t kTestNpcTemplate = 232030;
// Upper half of every test NPC id; the number printed on the console forms the lower half.
constexpr uint32_t kTestNpcIdHigh = 0x6F000000u;
constexpr uint8_t kTestNpcKind = 4;
// Kept by id, not by object: the NPC may leave the world in between.
int32_t g_NextTestNpc = 1;
// 0 means there is no last test NPC, and LastTestNpc then skips the lookup.
uint64_t g_LastTestNpcId = 0;

// {number, 0x6F000000 + the sign of the number}.
uint64_t TestNpcId(int32_t number)
{
    // The number is sign-extended before the addition: 5 gives 0x6F00000000000005, while -1
    // borrows from the upper half and gives 0x6EFFFFFFFFFFFFFF.
    return (uint64_t(kTestNpcIdHigh) << 32) + uint64_t(int64_t(number));
}

// Looks the id up afresh on each call, so the result is null once the NPC has left the world. A
// non-null result also means g_pServerObjectMgr is set.
CGameObjectBase* LastTestNpc()
{
    return g_LastTestNpcId && g_pServerObjectMgr ? g_pServerObjectMgr->FindGameObject(g_LastTestNpcId) : nullptr;
}

void PutFloat(uint32_t& word, float value)
{
    // Copies the bit pattern rather than converting the value, because WriteBits takes integers:
    // 250.0f becomes 0x437A0000.
    std::memcpy(&word, &value, sizeof(word));
}

void CmdCreateNpc(int argc, char** argv)
{
    const int32_t templateId = argc >= 1 ? ArgInt(argv, 0) : kTestNpcTemplate;
    CGameObjectBase* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayer() : nullptr;
    // The template is checked before a number is taken, so an unknown template id does not use one
    // up.
    if (!player || !g_pDataTemplate || !g_pDataTemplate->GetNpcTemplate(uint32_t(templateId)))
        return;
    const int32_t number = g_NextTestNpc++;
    const uint64_t id = TestNpcId(number);
    // Zeroed first, so the fields not set below are 0 and the name below stays terminated.
    NpcInfoEntry record{};
    record.nObjectId = id;
    record.nTemplateId = uint32_t(templateId);
    record.nHp = 100;
    record.nMaxHp = 100;
    LTVector position;
    player->GetPosition(position);
    record.fPosX = position.x;
    record.fPosY = position.y;
    record.fPosZ = position.z;
    // The source text is already UTF-8.
    static const char kName[] = "国战发布人";
    // At most the field's size less one is copied, so its last byte keeps the zero from the
    // initialisation even if the name fills the field.
    std::memcpy(record.szName, kName, std::min(sizeof(kName), sizeof(record.szName) - 1));
    record.byKind = kTestNpcKind;
    CGameObjectBase* npc = g_pServerObjectMgr->AddNpc(id, record);
    // Prints the short number, not the 64-bit id, since RemoveNpc and ShowNpc take that number and
    // rebuild the id from it.
    if (npc && g_pLTServer)
        g_pLTServer->PrintToConsole("Npc ID: %d", number);
    // A failed creation clears the id, so the move commands then do nothing instead of moving an
    // earlier NPC.
    g_LastTestNpcId = npc ? id : 0;
}

void CmdRemoveNpc(int argc, char** argv)
{
    if (argc >= 1 && g_pServerObjectMgr)
        g_pServerObjectMgr->RemoveNpc(TestNpcId(ArgInt(argv, 0)));
}

void CmdShowNpc(int argc, char** argv)
{
    if (argc < 2 || !g_pServerObjectMgr)
        return;
    // The second argument hides the NPC when it is 0 and shows it for any other number.
    if (CGameObjectBase* npc = g_pServerObjectMgr->FindGameObject(TestNpcId(ArgInt(argv, 0))))
        npc->SetVisible(ArgInt(argv, 1) != 0);
}

// Starts a point move from where the NPC stands now to the target. The NPC must not be null;
// callers test it first.
void MoveTestNpc(CGameObjectBase* npc, const LTVector& target)
{
    CMoveCommand command;
    command.Clear();
    command.SetStartFromPosition();
    command.SetMoveType(kMovePoint);
    npc->GetPosition(command.m_StartPosition);
    command.m_TargetPosition = target;
    npc->StartMove(command);
}

// The move speed message {u32 110, float 250.0}.
void SendTestNpcSpeed(CGameObjectBase* npc)
{
    // Uses g_pServerObjectMgr untested: callers got the NPC from LastTestNpc, which returns one
    // only while the manager exists.
    CMessageRef message;
    message.Create();
    IMessageWriter* writer = message.Writer();
    if (!writer)
        return;
    uint32_t speed = 0;
    PutFloat(speed, 250.0f);
    writer->WriteBits(110, 32);
    writer->WriteBits(speed, 32);
    // The written message has to be turned into a readable one before it can be sent; without a
    // reader nothing goes out.
    CMessageRef read;
    message.GetRead(read);
    if (read.Reader())
        g_pServerObjectMgr->SendMessageToHandle(read.Reader(), npc->GetHandle());
}

void CmdMoveLeft(int, char**)
{
    // No speed message is sent here, unlike in MoveRight and MoveToPlayer. This target and
    // MoveRight's differ almost only in z, by about 1395 units, so the two commands walk the NPC
    // back and forth along one line.
    if (CGameObjectBase* npc = LastTestNpc())
        MoveTestNpc(npc, LTVector(22724.318f, 4571.245f, 11667.833f));
}

void CmdMoveRight(int, char**)
{
    CGameObjectBase* npc = LastTestNpc();
    if (!npc)
        return;
    SendTestNpcSpeed(npc);
    MoveTestNpc(npc, LTVector(22726.445f, 4571.330f, 10272.562f));
}

void CmdMoveToPlayer(int, char**)
{
    CGameObjectBase* npc = LastTestNpc();
    CGameObjectBase* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayer() : nullptr;
    if (!npc || !player)
        return;
    SendTestNpcSpeed(npc);
    LTVector position;
    // The position is taken once, so the NPC walks to where the player stood when the command ran
    // and does not follow.
    player->GetPosition(position);
    MoveTestNpc(npc, position);
}

// An object handle typed on the console names an engine object only when the
// engine knows it; anything else is refused before it is used.
HOBJECT KnownObjectFromText(const char* text)
{
    if (!text || !g_pLTServer)
        return nullptr;
    // strtoull reports overflow only through errno and does not clear it on success, so an old
    // error would otherwise reject a valid handle.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 16);
    // Refuses overflow, text without digits, trailing characters and zero. "1A2B" is read as
    // 0x1A2B, while "12G4" stops at the G and is refused.
    if (errno != 0 || end == text || *end != '\0' || value == 0)
        return nullptr;
    HOBJECT object = reinterpret_cast<HOBJECT>(static_cast<uintptr_t>(value));
    return g_pLTServer->GetObjectClass(object) ? object : nullptr;
}

// The object effect notice: bit 512 of the object's engine flags of kind 2,
// then {u8 103, object, two texts} to the clients near it.
void SendObjectEffect(HOBJECT object, const char* first, const char* second)
{
    if (!g_pLTServer || !g_pLTCommon)
        return;
    uint32_t flags = 0;
    g_pLTCommon->GetObjectFlags(object, 2, &flags);
    // The old flags are read first and the last argument limits the change to bit 512, so the
    // object's other flags keep their values.
    g_pLTCommon->SetObjectFlags(object, 2, flags | 512u, 512u);
    CMessageRef message;
    message.Create();
    IMessageWriter* writer = message.Writer();
    if (!writer)
        return;
    writer->WriteBits(103, 8);
    writer->WriteObject(object);
    writer->WriteString(first);
    writer->WriteString(second);
    LTVector position;
    // The object's own position decides which clients count as near.
    g_pLTServer->GetObjectPos(object, &position);
    CMessageRef read;
    message.GetRead(read);
    if (read.Reader())
        g_pLTServer->SendPositionalMessage(read.Reader(), &position, 0);
}

void CmdAddFx(int argc, char** argv)
{
    if (argc != 1)
        return;
    if (HOBJECT object = KnownObjectFromText(argv[0]))
        SendObjectEffect(object, "fm_mw_010", "fx_add_");
}

void CmdInviteResponse(int argc, char** argv)
{
    if (argc < 3) {
        ClientConsolePrint("[usage]:InviteResponse <int:InviteType>, <string:inviter>, <int:Response>");
        return;
    }
    // The fields are written in a different order from the typed one: "2 abc 1" sends type 2, then
    // response 1, then the text "abc".
    CClientNotify(INLMSG_GS2C_INVITE_RESPONSE)
        .U32(uint32_t(ArgInt(argv, 0)))
        .U32(uint32_t(ArgInt(argv, 2)))
        .TextHandle(argv[1])
        .Send();
}

void CmdGm(int argc, char** argv)
{
    if (argc < 1) {
        ClientConsolePrint("[usage]:Gm <Cmd>");
        return;
    }
    if (g_pMiscSpec)
        g_pMiscSpec->SendGmCommand(argv[0] ? argv[0] : "");
}

void CmdDoRebirth(int argc, char** argv)
{
    if (argc < 1) {
        ClientConsolePrint("[usage]:DoRebirth <nType>");
        return;
    }
    if (g_pMiscSpec)
        g_pMiscSpec->SendRebirthRequest(uint32_t(ArgInt(argv, 0)));
}

// "Fire", "FireRequest", "FireNpc" and "NpcFire": the spell paths of the
// player's and the target's spell casters.
// The main player's caster starts the spell locally, as if the server had
// reported its start.
void StartMainPlayerSpell(char** argv, uint64_t targetId)
{
    // Reads argv[0], so callers must have checked argc. A target id of 0 stands for no target.
    SpellActionRecord record;
    record.nTargetId = targetId;
    record.nSpellId = uint32_t(ArgInt(argv, 0));
    if (CPlayer* player = MainPlayer())
        player->OnSpellStart(record);
}

uint64_t SelectedTargetId()
{
    return g_pMiscSpec ? g_pMiscSpec->GetSelectedTargetId() : 0;
}

void CmdFire(int argc, char** argv)
{
    if (argc < 1) {
        ClientConsolePrint("[usage]:Fire <SpellTemplateID>");
        return;
    }
    StartMainPlayerSpell(argv, 0);
}

void CmdFireRequest(int argc, char** argv)
{
    if (argc < 1) {
        ClientConsolePrint("[usage]:Fire <SpellTemplateID>");
        return;
    }
    // Goes through the player's RequestSpell, whereas Fire calls OnSpellStart directly as if the
    // start had already been reported.
    if (CPlayer* player = MainPlayer())
        player->RequestSpell(uint32_t(ArgInt(argv, 0)), 0);
}

void CmdFireNpc(int argc, char** argv)
{
    if (argc < 1) {
        ClientConsolePrint("[usage]:Fire <SpellTemplateID>");
        return;
    }
    // With nothing selected the target id is 0, and the command then does the same as Fire.
    StartMainPlayerSpell(argv, SelectedTargetId());
}

// The selected target starts the spell locally at the main player.
void CmdNpcFire(int argc, char** argv)
{
    if (argc < 1) {
        ClientConsolePrint("[usage]:NpcFire <spell id>");
        return;
    }
    // The selection is the caster here, not the target, so unlike FireNpc the command stops when
    // nothing is selected.
    const uint64_t selected = SelectedTargetId();
    if (!g_pServerObjectMgr || selected == 0)
        return;
    CGameObjectBase* caster = g_pServerObjectMgr->FindGameObject(selected);
    if (!caster)
        return;
    SpellActionRecord record;
    record.nTargetId = g_pServerObjectMgr->GetPlayerId();
    record.nSpellId = uint32_t(ArgInt(argv, 0));
    caster->OnSpellStart(record);
}

void CmdFly(int argc, char** argv)
{
    if (argc < 1) {
        ClientConsolePrint("[usage]:Fly <FlightId>");
        return;
    }
    CGameObjectBase* player = MainPlayer();
    if (!player)
        return;
    CMoveCommand command;
    command.Clear();
    command.SetMoveType(kMoveFly);
    command.m_FlightId = uint32_t(ArgInt(argv, 0));
    player->StartMove(command);
}

void CmdAddBuff(int argc, char** argv)
{
    if (argc < 1) {
        ClientConsolePrint("[usage]:addbuff BuffId");
        return;
    }
    // The MainPlayer test also covers the use of g_pServerObjectMgr below.
    if (!MainPlayer() || !g_pBuffSpec)
        return;
    BUFF_ENTRY entry;
    entry.byOperation = 2; // add, or refresh a buff the player has
    entry.nBuffId = uint32_t(ArgInt(argv, 0));
    g_pBuffSpec->ApplyBuffEntry(g_pServerObjectMgr->GetPlayerId(), &entry);
}

void CmdRemoveBuff(int argc, char** argv)
{
    if (argc < 1) {
        ClientConsolePrint("[usage]:removebuff BuffId");
        return;
    }
    if (MainPlayer() && g_pBuffSpec)
        g_pBuffSpec->RemoveBuffById(g_pServerObjectMgr->GetPlayerId(), uint32_t(ArgInt(argv, 0)));
}

void CmdAutoAttack(int argc, char** argv)
{
    if (argc < 1) {
        ClientConsolePrint("[usage]:AutoAttack bAuto");
        return;
    }
    // The setter takes the opposite sense, so the argument is inverted: "1" passes false and turns
    // auto attack on, "0" passes true and turns it off.
    if (CPlayer* player = MainPlayer())
        player->SetAutoAttackOff(ArgInt(argv, 0) == 0);
}

void CmdTestNet(int argc, char** argv)
{
    if (argc < 2) {
        ClientConsolePrint("[usage]:TestNet <requestId> <destSvr>");
        ClientConsolePrint("destSvr:");
        ClientConsolePrint("0- LD_GATESVR");
        ClientConsolePrint("1- LD_GAMESVR");
        ClientConsolePrint("2- LD_NPCSVR");
        ClientConsolePrint("3- LD_TRACKSVR");
        ClientConsolePrint("4- LD_CHATSVR");
        return;
    }
    if (g_pMiscSpec)
        g_pMiscSpec->SendLatencyProbe(uint32_t(ArgInt(argv, 0)), uint32_t(ArgInt(argv, 1)));
}

void CmdEnableBlock(int, char**)
{
    ClientConsolePrint("[usage]:EnableBlock <isEnable> ");
}

void CmdFriendLargess(int, char**)
{
    if (g_pFriendLargess)
        g_pFriendLargess->RunTest();
}

// Steps the added effect of the object filed under the active-model id 0
// through the equipment attributes, one per call, from 425 on.
void CmdChangeMagicFx(int, char**)
{
    // Advances only when an object was found, so no effect number is skipped: the first successful
    // call sets 425, the next 426. The counter is not reset when the command object is made again,
    // unlike the test NPC numbers.
    static int32_t s_nEffect = 425;
    if (CGameObjectBase* object = g_pServerObjectMgr ? g_pServerObjectMgr->GetActiveModelObject(0) : nullptr) {
        object->SetAddedEffect(uint32_t(s_nEffect));
        ++s_nEffect;
    }
}

// An attachment model of the data tables, made where the main player stands.
void CmdCreateModel(int argc, char** argv)
{
    const int32_t id = argc >= 1 ? ArgInt(argv, 0) : 1;
    const Attachment* record = g_pDataTemplate ? g_pDataTemplate->GetAttachment(uint32_t(id)) : nullptr;
    HCLASS attachmentClass = g_pLTServer ? g_pLTServer->GetClass("CAttachment") : nullptr;
    if (!record || !attachmentClass)
        return;
    ObjectCreateStruct create{};
    // The structure was zeroed, which would leave a scale of 0; full size is set before the record
    // fills in its own values.
    create.m_Scale = LTVector(1.0f, 1.0f, 1.0f);
    FillCreateInfoFromAttachment(&create, *record);
    // Set after the record's values so that the player's place wins; without a player the position
    // stays as it was filled.
    if (CGameObjectBase* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayer() : nullptr)
        player->GetPosition(create.m_Pos);
    g_pLTServer->CreateObject(attachmentClass, &create);
}

void CmdRunWorld(int argc, char** argv)
{
    if (argc != 1 || !argv[0]) {
        ConsolePrint("do run world error!");
        return;
    }
    if (!g_pLTServer)
        return;
    ConsolePrint(g_pLTServer->RunWorld(argv[0], 7) == LT_OK ? "do run world done" : "do run world failed!");
}

void CmdStatTime(int argc, char** argv)
{
    if (argc >= 1 && g_pMiscSpec)
        g_pMiscSpec->SetStatPeriod(uint32_t(ArgInt(argv, 0)));
}

// "Race", "Sex", "Weapon" and "speed" change fields of a copy of the main
// player's character data and store it back.
template <class Change>
void StoreMainPlayerData(Change change, bool refresh)
{
    // Works on a full copy so that fields the change does not touch are stored back unaltered. The
    // manager is used untested, so callers check MainPlayer first. Speed asks for the refresh; the
    // look commands pass false and call ApplyCharData themselves.
    CHAR_DATA data = *g_pServerObjectMgr->GetPlayerCharData();
    change(data);
    g_pServerObjectMgr->SetMainPlayerData(g_pServerObjectMgr->GetPlayerId(), data, refresh);
}

void CmdSpeed(int argc, char** argv)
{
    if (argc < 1 || !MainPlayer())
        return;
    // A negative number wraps when converted: "-1" becomes 4294967295.
    const uint32_t speed = uint32_t(ArgInt(argv, 0));
    StoreMainPlayerData([speed](CHAR_DATA& data) { data.nMoveSpeed = speed; }, true);
}

// Race and sex with the garment of the resulting pair; the half of the pair
// that does not change must already be a table index.
void ChangeLook(uint32_t race, uint32_t sex)
{
    CPlayer* player = MainPlayer();
    // Both halves index the garment table, and one of them comes from stored data, so both are
    // checked here again. Race 3 with a stored sex of 2 looks up the pair (3, 2); with a stored
    // sex of 5 nothing changes.
    if (!player || race > 6 || sex > 2)
        return;
    StoreMainPlayerData(
        [race, sex](CHAR_DATA& data) {
            // Race, sex and garment change in one store, so the data does not hold a garment
            // belonging to the previous pair.
            data.nRace = race;
            data.nSex = sex;
            data.stLook.dwEquipItems[CharDataBlockC::kGarmentItem] = CCharListInfoSpec::GetPreviewGarment(race, sex);
        },
        false);
    // Comes after the store, which was made without a refresh, so that the player takes up the new
    // data.
    player->ApplyCharData();
}

void CmdRace(int argc, char** argv)
{
    if (argc < 1) {
        ClientConsolePrint("[usage]:race <RaceID>");
        return;
    }
    const int32_t race = ArgInt(argv, 0);
    // Tested while still signed, so a negative number is refused before the conversion. MainPlayer
    // must come before the next line, which uses the manager.
    if (race < 1 || race > 6 || !MainPlayer())
        return;
    ChangeLook(uint32_t(race), g_pServerObjectMgr->GetPlayerCharData()->nSex);
}

void CmdSex(int argc, char** argv)
{
    if (argc < 1) {
        ClientConsolePrint("[usage]:sex <1 or 2>");
        return;
    }
    const int32_t sex = ArgInt(argv, 0);
    if (sex < 1 || sex > 2 || !MainPlayer())
        return;
    // The mirror of Race: the sex is typed and the race is taken from the stored data.
    ChangeLook(g_pServerObjectMgr->GetPlayerCharData()->nRace, uint32_t(sex));
}

void CmdWeapon(int argc, char** argv)
{
    if (argc < 1) {
        ClientConsolePrint("[usage]:weapon <ItemTemplate>");
        return;
    }
    CPlayer* player = MainPlayer();
    if (!player)
        return;
    const uint32_t weapon = uint32_t(ArgInt(argv, 0));
    // Changes only the weapon in the look data; the item id is stored as typed, without a range
    // check.
    StoreMainPlayerData([weapon](CHAR_DATA& data) { data.stLook.nWeaponItemId = weapon; }, false);
    player->ApplyCharData();
}

void CmdPlayFx(int argc, char** argv)
{
    if (argc < 1 || !argv[0])
        return;
    if (CPlayer* player = MainPlayer())
        PlayClientFXSimple(argv[0], player->GetHandle(), nullptr, 0);
}

void CmdMovePlayer(int, char**)
{
    CPlayer* player = MainPlayer();
    if (!player || !g_pLTServer)
        return;
    // The same x and y as MoveRight's target and 200 units further in z. The position is set
    // directly, with no move command, so the player jumps there.
    const LTVector position(22726.445f, 4571.330f, 10472.562f);
    g_pLTServer->SetObjectPos(player->GetHandle(), &position);
}

void CmdRunUp(int, char**)
{
    CPlayer* player = MainPlayer();
    if (!player || !g_pLTServer)
        return;
    LTVector position;
    g_pLTServer->GetObjectPos(player->GetHandle(), &position);
    // Added to the current height, so each call lifts the player by another 5000 units.
    position.y += 5000.0f;
    g_pLTServer->SetObjectPos(player->GetHandle(), &position);
}

void CmdReloadSkill(int, char**)
{
    if (g_pServerShell)
        g_pServerShell->GetSkillButeMgr().Reload();
}

// One row serves registration, removal at unload and the name lookup, so a new command needs only
// a handler and a row, plus the count below.
struct Command {
    const char* name;
    LTCommandFn handler;
};

// In registration order.
const Command kCommands[] = {
    {"speed", CmdSpeed},         {"jumpspeed", DoNothing},       {"attach", DoNothing},
    {"detach", DoNothing},        {"addfx", CmdAddFx},            {"delfx", DoNothing},
    {"PlayFx", CmdPlayFx},        {"RemoveFx", DoNothing},        {"LoadItem", DoNothing},
    {"CreateNpc", CmdCreateNpc},          {"RemoveNpc", CmdRemoveNpc},            {"MoveLeft", CmdMoveLeft},
    {"MoveRight", CmdMoveRight},          {"MoveToPlayer", CmdMoveToPlayer},      {"MovePlayer", CmdMovePlayer},
    {"runup", CmdRunUp},         {"NpcAttach", DoNothing},       {"Body", DoNothing},
    {"DoAction", DoNothing},      {"InviteRequest", DoNothing},   {"InviteResponse", CmdInviteResponse},
    {"Play", DoNothing},          {"PlayNpc", DoNothing},         {"Gm", CmdGm},
    {"DoRebirth", CmdDoRebirth},  {"Fire", CmdFire},              {"FireRequest", CmdFireRequest},
    {"Fly", CmdFly},              {"FireNpc", CmdFireNpc},        {"NpcFire", CmdNpcFire},
    {"rideon", DoNothing},        {"rideoff", DoNothing},         {"addbuff", CmdAddBuff},
    {"rmbuff", CmdRemoveBuff},    {"AutoAttack", CmdAutoAttack},  {"TestAttackAni", DoNothing},
    {"TestNet", CmdTestNet},      {"EnableBlock", CmdEnableBlock}, {"ServerTest", DoNothing},
    {"CreateModel", CmdCreateModel},   {"FriendLargess", CmdFriendLargess}, {"ShowNpc", CmdShowNpc},
    {"ChangeMagicFx", CmdChangeMagicFx}, {"RunWorld", CmdRunWorld}, {"StatTime", CmdStatTime},
    {"Race", CmdRace},            {"Sex", CmdSex},                {"Weapon", CmdWeapon},
    {"ReloadSkill", CmdReloadSkill},
};
// Stops the build when a row is added or removed without updating the number.
static_assert(std::size(kCommands) == 49);

} // namespace

// The first call also registers the commands, through the constructor. Later calls return the same
// object and do not register again, so the client interface should be bound before the first one.
CServerCommands* CServerCommands::GetInstance()
{
    if (!g_pServerCommands)
        g_pServerCommands = new CServerCommands();
    return g_pServerCommands;
}

// Deleting null is harmless, so this may run twice, as when the shell's end and the unload both
// call it. The next GetInstance builds a new object and registers the commands again.
void CServerCommands::DeleteInstance()
{
    delete g_pServerCommands;
    g_pServerCommands = nullptr;
}

CServerCommands::CServerCommands()
{
    // The test NPC state is module-wide, so it is reset here to make a new instance count from 1
    // and forget the NPC of the previous one.
    g_NextTestNpc = 1;
    g_LastTestNpcId = 0;
    RegisterServerCommands();
}

size_t CServerCommands::GetCommandCount()
{
    return std::size(kCommands);
}

// Null from the table's size on, so index 48 gives the last name and 49 gives null.
const char* CServerCommands::GetCommandName(size_t index)
{
    return index < std::size(kCommands) ? kCommands[index].name : nullptr;
}

void RegisterServerCommands()
{
    // Without a client interface nothing is registered and nothing is kept for later; the caller
    // has to try again once it is bound.
    if (!g_pLTClient)
        return;
    for (const Command& command : kCommands)
        g_pLTClient->RegisterConsoleCommand(command.name, command.handler);
}

// Must run while g_pLTClient is still bound, otherwise it returns early and the engine keeps
// pointers to handlers in a module about to go. The load sequence ensures this by making the owner
// that calls it after the client holder, since unload destroys in reverse order.
void UnregisterServerCommands()
{
    if (!g_pLTClient)
        return;
    for (const Command& command : kCommands)
        g_pLTClient->UnregisterConsoleCommand(command.name);
}
