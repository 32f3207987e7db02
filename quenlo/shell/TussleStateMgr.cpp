/*
 * Turns server events into a member list and sends one sign request per member. The constructor
 * registers OnEvent for five events; the enter event opens the arena, and exit or logout empties
 * everything. A member report goes through Upsert and then signs the whole list again, while an
 * appearing object is signed alone.
 */
#include "TussleStateMgr.h"

#include "Datalayer.h"
#include "InlMsg.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

// The constructor and the destructor both walk this table, so an event added here also needs its
// case in OnEvent.
constexpr uint32_t kEvents[] = {INLMSG_TUSSLE_EXIT_NOTIFY, INLMSG_S2C_PLAYER_LOGOUT, INLMSG_TUSSLE_ENTER_NOTIFY,
                                INLMSG_TUSSLE_MEM_STATE, INLMSG_WORLD_OBJECT_ADD};
// One entry is a 64-bit id, a 32-bit side and a 32-bit state.
constexpr uint32_t kMemberBits = 128;
constexpr uint32_t kNpcKind = 4;

} // namespace

CTussleStateMgr* g_pTussleStateMgr = nullptr;

CTussleStateMgr::CTussleStateMgr()
{
    g_pTussleStateMgr = this;
    for (uint32_t eventId : kEvents)
        Datalayer::GetInstance()->Register(eventId, NewDatalayerCallback(this, &CTussleStateMgr::OnEvent));
}

CTussleStateMgr::~CTussleStateMgr()
{
    // A newer instance may have taken the pointer already; it is then left alone.
    if (g_pTussleStateMgr == this)
        g_pTussleStateMgr = nullptr;
    for (uint32_t eventId : kEvents)
        Datalayer::GetInstance()->Unregister(eventId, this);
}

uint32_t CTussleStateMgr::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGOUT:
        Clear();
        return 1;
    case INLMSG_TUSSLE_ENTER_NOTIFY:
        m_bInArena = true;
        return 1;
    case INLMSG_TUSSLE_EXIT_NOTIFY:
        Clear();
        return 1;
    case INLMSG_TUSSLE_MEM_STATE: {
        // A payload too short for a whole entry is dropped.
        if (!reader || reader->Size() < reader->Tell() || reader->Size() - reader->Tell() < kMemberBits)
            return 1;
        TussleMember entry;
        entry.nObjectId = reader->ReadBits64(64);
        entry.nSide = reader->ReadBits(32);
        entry.nState = reader->ReadBits(32);
        Upsert(entry);
        // Nothing is sent until the local player's own entry is in the list. The report that
        // brings it in then signs the members that came earlier.
        const int32_t local = GetLocalSide();
        if (local != kNoSide)
            for (const TussleMember& member : m_Members)
                SendTussleSign(uint32_t(member.nObjectId), int32_t(member.nSide) != local);
        return 1;
    }
    case INLMSG_WORLD_OBJECT_ADD:
        OnObjectAppear(reader);
        return 1;
    default:
        return 0;
    }
}

void CTussleStateMgr::Clear()
{
    m_bInArena = false;
    // The swap with an empty vector also frees the storage, which clear() would keep.
    std::vector<TussleMember>().swap(m_Members);
}

const TussleMember* CTussleStateMgr::Find(uint32_t objectId) const
{
    for (const TussleMember& member : m_Members)
        if (member.nObjectId == uint64_t(objectId))
            return &member;
    return nullptr;
}

void CTussleStateMgr::Upsert(const TussleMember& entry)
{
    for (TussleMember& member : m_Members)
        if (member.nObjectId == uint64_t(uint32_t(entry.nObjectId))) {
            member = entry;
            return;
        }
    m_Members.push_back(entry);
}

int32_t CTussleStateMgr::GetLocalSide() const
{
    if (!g_pServerObjectMgr)
        return kNoSide;
    const TussleMember* own = Find(g_pServerObjectMgr->GetPlayerId());
    return own ? int32_t(own->nSide) : kNoSide;
}

bool CTussleStateMgr::IsEnemy(uint32_t objectId) const
{
    if (!m_bInArena)
        return false;
    const TussleMember* member = Find(objectId);
    if (!member || member->nState != kActiveState)
        return false;
    // With the local player unlisted this compares against kNoSide, so an active member of side 1
    // counts as an enemy.
    return int32_t(member->nSide) != GetLocalSide();
}

void CTussleStateMgr::OnObjectAppear(IMessageReader* reader)
{
    if (!m_bInArena || !reader)
        return;
    const uint64_t serverId = reader->ReadBits64(64);
    // The object is not used, but it has to be read to reach the kind behind it.
    reader->ReadObject();
    const uint32_t kind = reader->ReadBits(32);
    uint32_t id = uint32_t(serverId);
    // A companion is signed under its owner's id, since the list holds players; 0 stands for no
    // owner and ends the call below.
    if (kind == kNpcKind)
        id = g_pServerObjectMgr ? g_pServerObjectMgr->GetNpcOwnerId(serverId) : 0;
    if (id == 0 || !Find(id))
        return;
    SendTussleSign(id, IsEnemy(id));
}

bool CTussleStateMgr::SendTussleSign(uint32_t objectId, bool enemy)
{
    CShellRequest request(INLMSG_PLAY_TUSSLE_SIGN);
    request.U32(objectId).Bits(enemy ? 1 : 0, 1);
    return request.ToServer(0);
}
