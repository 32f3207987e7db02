// The character list spec.
#include "CharListInfoSpec.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "AnimationKeys.h"
#include "ClientNotify.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "GameStatusManage.h"
#include "InlMsg.h"
#include "KyvNarrowText.h"
#include "LocalPlayer.h"
#include "ObjectMessage.h"
#include "SpecDispatcher.h"
#include "SpecClasses.h"
#include "SpecPointers.h"
#include "WorldInfoSpec.h"
#include "UpdateNotifier.h"
#include "iltcommon.h"
#include "iltmessage.h"
#include "iltphysics.h"
#include "CharRecords.h"
#include "SystemMessages.h"

namespace {

// Garment ids of the creation screen by (row b, column a).
constexpr uint32_t kPreviewGarments[3][7] = {
    {0, 0, 0, 0, 0, 0, 0},
    {0, 61202, 61201, 61200, 61206, 61207, 61208},
    {0, 61205, 61204, 61203, 61209, 61210, 61211},
};

// GetChar returns this for an index out of range, so its callers get a readable record and not
// null.
const CHAR_DATA kZeroChar{};

// The pick screen's character stands still at this speed, its walking flag
// (flag kind 0) cleared.
constexpr float kSelectSpeed = 50.0f;
constexpr uint32_t kFlagWalking = 0x20000;
// The object message that plays a list of animation keys.
constexpr uint32_t kObjectPlayAnimationKeys = 111;

} // namespace

// The row is the sex and the column the race: race 3 with sex 1 gives 61200, race 4 with sex 2
// gives 61209. Row 0 and column 0 hold 0, the same answer as for values out of range.
uint32_t CCharListInfoSpec::GetPreviewGarment(uint32_t race, uint32_t sex)
{
    return (race <= 6 && sex <= 2) ? kPreviewGarments[sex][race] : 0;
}

std::span<const SpecRoute> CCharListInfoSpec::Routes()
{
    using S = CCharListInfoSpec;
    // Server messages are all routed raw here, by message id, so they arrive through OnRawPacket
    // and each handler chooses which client notice to send.
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_AUTH_REQUEST_PICK_CHAR, &S::OnPickChar),
        SpecRoute::Request(INLMSG_CHARCREATE_REQUEST, &S::OnCreateRequest),
        SpecRoute::Request(INLMSG_CHARCREATE_DELETE, &S::OnDeleteRequest),
        SpecRoute::Request(INLMSG_CHARCREATE_PREVIEW, &S::OnPreview),
        SpecRoute::Request(INLMSG_CHARCREATE_PREVIEW_REFLASH, &S::OnPreviewReflash),
        SpecRoute::Request(INLMSG_CHARCREATE_PLAY_PERFORM, &S::OnPlayPerform),
        SpecRoute::Request(INLMSG_CHARCREATE_RETURN, &S::OnCreateReturn),
        SpecRoute::Request(INLMSG_CHARSELECT_OK, &S::OnSelectOk),
        SpecRoute::Request(INLMSG_REQUEST_OPENSLOT, &S::OnOpenSlot),
        SpecRoute::RawPacket(CharPickApprovedMessage::kId, &S::OnPickApproved),
        SpecRoute::RawPacket(CharPickRejectedMessage::kId, &S::OnPickRejected),
        SpecRoute::RawPacket(CharValidateCreationFail::kId, &S::OnCreationFailed),
        SpecRoute::RawPacket(CharCreateApprovedMessage::kId, &S::OnCreateApproved),
        SpecRoute::RawPacket(CharDeleteApprovedMessage::kId, &S::OnDeleteApproved),
        SpecRoute::RawPacket(CharDeleteRejectedMessage::kId, &S::OnDeleteRejected),
        SpecRoute::RawPacket(CharPickInfoList::kId, &S::OnPickInfoList),
        SpecRoute::RawPacket(CharArtisanFormulaList::kId, &S::OnArtisanFormulaList),
    };
    return kRoutes;
}

CCharListInfoSpec::CCharListInfoSpec()
{
    RegisterRoutes(Routes());
}

CCharListInfoSpec::~CCharListInfoSpec() = default;

uint32_t CCharListInfoSpec::GetCharCount()
{
    return uint32_t(m_Chars.size());
}

// The pointer leads into m_Chars and must not be kept once a list, create or delete message may
// have changed it.
const CHAR_DATA* CCharListInfoSpec::GetChar(uint32_t index)
{
    return index < m_Chars.size() ? &m_Chars[index] : &kZeroChar;
}

// Unlike GetChar this returns null when nothing matches, which the callers use to tell an unknown
// id.
const CHAR_DATA* CCharListInfoSpec::FindChar(uint32_t charId)
{
    for (const CHAR_DATA& record : m_Chars)
        if (record.GetCharId() == charId)
            return &record;
    return nullptr;
}

void CCharListInfoSpec::SortList()
{
    // The sort is stable, so characters with the same nListOrder keep the order they already had.
    std::stable_sort(m_Chars.begin(), m_Chars.end(), [](const CHAR_DATA& a, const CHAR_DATA& b) {
        return a.nListOrder < b.nListOrder;
    });
}

// A record whose id is not in the list is not added; only a matching entry is overwritten.
void CCharListInfoSpec::ReplaceChar(const CHAR_DATA& record)
{
    for (CHAR_DATA& entry : m_Chars) {
        if (entry.GetCharId() == record.GetCharId()) {
            entry = record;
            break;
        }
    }
    // The new record may bring a different nListOrder, so the place in the list is worked out
    // again.
    SortList();
}

// Makes the record the local player's data and, when the player object exists, sets it to a
// looping stand animation. The reset flag adds the pick screen's speed, walking flag and shadow
// settings; the refresh flag is only passed on with the data.
void CCharListInfoSpec::SelectCharacter(const CHAR_DATA& record, int reset, int refresh)
{
    // The record is kept even before the shell has made the player object:
    // world entry and the server's notices for the picked character read it.
    SetLocalPlayerData(uint64_t(record.GetCharId()), record, refresh != 0);
    CGameObjectBase* player = GetLocalPlayerObject();
    if (!player)
        return;
    if (reset) {
        if (g_pLTPhysics)
            g_pLTPhysics->SetObjectSpeed(player->GetHandle(), kSelectSpeed);
        if (g_pLTCommon)
            g_pLTCommon->SetObjectFlags(player->GetHandle(), 0, 0, kFlagWalking);
        player->SetShadow(false);
    }
    player->ForwardToSpellCaster(0);
    AnimationKeyRecord stand;
    // If a piece is missing, the character gets no stand animation, but the data and the reset
    // above have already taken effect.
    if (!MakeAnimationKey(stand, "stand", true, player->GetHandle()) || !g_pLTCommon || !g_pServerObjectMgr)
        return;
    IMessageWriter* writer = nullptr;
    if (g_pLTCommon->CreateMessage(&writer) != LT_OK || !writer)
        return;
    // The message is its id, the number of keys and then the keys themselves: here 111, one key,
    // and the stand record. OnPlayPerform sends the same message with two keys.
    writer->WriteBits(111, 32);
    writer->WriteBits(1, 32);
    stand.WriteTo(*writer);
    if (IMessageReader* reader = writer->CreateReader()) {
        g_pServerObjectMgr->SendMessageToObject(player->GetObjectId(), reader);
        // Both the reader and the writer are released here once the message has been sent; the
        // writer is released even when no reader could be made.
        reader->Release();
    }
    writer->Release();
}

// Overwrites only these fields of m_Preview; whatever else the record holds stays from before.
void CCharListInfoSpec::SetPreviewValues(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e)
{
    m_Preview.nRace = a;
    m_Preview.nSex = b;
    m_Preview.stLook.nFace = c;
    m_Preview.stLook.nHairStyle = d;
    m_Preview.stLook.nHairColour = e;
    // The garment follows from race and sex, so it has to be looked up again whenever either
    // changes.
    m_Preview.stLook.dwEquipItems[CharDataBlockC::kGarmentItem] = GetPreviewGarment(a, b);
    m_Preview.nMoveSpeed = kListMoveSpeed;
}

// Shows m_Preview on the player object. A reflash, or a change of race or sex, selects the whole
// character again; other changes are passed to the player field by field.
void CCharListInfoSpec::Preview(uint32_t eventId)
{
    CPlayer* player = GetLocalPlayer();
    const CHAR_DATA* current = GetLocalPlayerData();
    if (!player || !current)
        return;
    if (eventId == INLMSG_CHARCREATE_PREVIEW_REFLASH) {
        SelectCharacter(m_Preview, 1, 1);
        return;
    }
    // Fields in table order; each runs to the next field's first word.
    std::vector<uint32_t> changed;
    const uint32_t* fields = GetCharDataFieldTable();
    for (size_t i = 0; i < kCharDataFieldCount; ++i) {
        // With fields starting at words 10, 14 and 20, the first covers words 10 to 13, and a
        // difference in word 12 is recorded as 10. The last field runs to the end of the record.
        const uint32_t end = i + 1 < kCharDataFieldCount ? fields[i + 1] : uint32_t(CHAR_DATA::kWordCount);
        for (uint32_t word = fields[i]; word < end; ++word)
            if (current->GetWordAt(int(word)) != m_Preview.GetWordAt(int(word))) {
                changed.push_back(fields[i]);
                // One differing word is enough; leaving here lists each field once.
                break;
            }
    }
    constexpr uint32_t kLevelWord = CHAR_DATA::WordOf(offsetof(CHAR_DATA, nLevel));
    constexpr uint32_t kRaceWord = CHAR_DATA::WordOf(offsetof(CHAR_DATA, nRace));
    constexpr uint32_t kSexWord = CHAR_DATA::WordOf(offsetof(CHAR_DATA, nSex));
    // A difference in level is dropped, so it causes no change call. One erase is enough because a
    // field is listed only once.
    if (auto level = std::find(changed.begin(), changed.end(), kLevelWord); level != changed.end())
        changed.erase(level);
    // Checked for all changes before any is applied, so a full selection does not follow a
    // half-done update.
    for (uint32_t word : changed)
        if (word == kRaceWord || word == kSexWord) {
            SelectCharacter(m_Preview, 1, 1);
            return;
        }
    // A copy, because current points at the player's live data, while every call below must
    // compare against the same old values.
    const CHAR_DATA before = *current;
    for (uint32_t word : changed)
        player->OnCharDataChanged(before, m_Preview, word);
    // Done last, so that the next preview is compared with what is now shown.
    g_pServerObjectMgr->CopyCharListFields(m_Preview);
}

int CCharListInfoSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CCharListInfoSpec::OnRawPacket(uint32_t messageId, CPacketBuffer* buffer)
{
    return RouteRawPacket(Routes(), messageId, buffer);
}

// ---- requests ------------------------------------------------------------------------

int CCharListInfoSpec::OnPickChar(IMessageReader* reader)
{
    // The request puts this value before the character id, while the message takes them the other
    // way round.
    const uint32_t value = ReadRequestU32(reader);
    const uint32_t charId = ReadRequestU32(reader);
    // The map check needs a held record; an id that is not in the list goes straight to the
    // server.
    if (const CHAR_DATA* record = FindChar(charId)) {
        const uint32_t templateId = CWorldInfoSpec::TemplateIdOf(record->GetMapId());
        if (g_pWorldInfoSpec && !g_pWorldInfoSpec->LacksId(templateId)) {
            CSpecDispatcher::NotifyClient(INLMSG_MAP_MISS);
            return 1;
        }
    }
    RequestServerLineCharPickMessage message(0, charId, value);
    return GetSpecDispatcher()->SendToGame(message);
}

int CCharListInfoSpec::OnCreateRequest(IMessageReader* reader)
{
    // The block is 60 bytes, read as 480 bits: five 32-bit values at 0 to 19, four single bytes at
    // 20 to 23, and the name from 24 on. Without a reader it stays zero.
    uint8_t image[60] = {};
    if (reader)
        reader->ReadData(image, 480);
    ServerLineCharCreateEntry entry;
    // Loaded byte by byte as little-endian, so value 2 comes from offsets 8 to 11.
    for (int i = 0; i < 5; ++i)
        entry.dwValues[i] = LoadLE32(image + 4 * i);
    for (int i = 0; i < 4; ++i)
        entry.byValues[i] = image[20 + i];
    const char* name = reinterpret_cast<const char*>(image + 24);
    // The name need not end within its field, so its length is bounded by the field size.
    CopyAnsiField(entry.szName, sizeof(entry.szName), name, strnlen(name, sizeof(entry.szName)));
    // One more value follows the block in the request, so it can be read only after it.
    RequestServerLineCharCreateMessage message(0, entry, ReadRequestU32(reader));
    return GetSpecDispatcher()->SendToGame(message);
}

int CCharListInfoSpec::OnDeleteRequest(IMessageReader* reader)
{
    // Read into a local first: as arguments of one call, the id and the text could be read in
    // either order.
    const uint32_t charId = ReadRequestU32(reader);
    RequestDeleteCharMessage message(0, charId, ReadRequestText(reader));
    return GetSpecDispatcher()->SendToGame(message);
}

int CCharListInfoSpec::OnPreview(IMessageReader* reader)
{
    return PreviewRequest(reader, INLMSG_CHARCREATE_PREVIEW);
}

int CCharListInfoSpec::OnPreviewReflash(IMessageReader* reader)
{
    return PreviewRequest(reader, INLMSG_CHARCREATE_PREVIEW_REFLASH);
}

// Serves both preview events, which carry the same five values: race, sex, face, hair style and
// hair colour. The event id only decides in Preview whether the character is selected anew.
int CCharListInfoSpec::PreviewRequest(IMessageReader* reader, uint32_t eventId)
{
    uint32_t values[5];
    for (uint32_t& value : values)
        value = ReadRequestU32(reader);
    SetPreviewValues(values[0], values[1], values[2], values[3], values[4]);
    Preview(eventId);
    return 1;
}

// The creation screen's character plays a perform: its own animation, then
// the perform's second animation looping.
int CCharListInfoSpec::OnPlayPerform(IMessageReader* reader)
{
    const uint32_t performId = ReadRequestU32(reader);
    CGameObjectBase* player = GetLocalPlayerObject();
    if (!player)
        return 1;
    // Ends the effects of the perform before, and does so even when the new id has no table entry.
    player->StopLoopedEffects(1);
    const CharCreatePerformAnim* perform =
        g_pDataTemplate ? g_pDataTemplate->GetCharCreatePerformAnim(performId) : nullptr;
    if (!perform)
        return 1;
    // The table's texts need not end within their fields.
    const std::string first(perform->szAnimate1, strnlen(perform->szAnimate1, sizeof(perform->szAnimate1)));
    const std::string second(perform->szAnimate2, strnlen(perform->szAnimate2, sizeof(perform->szAnimate2)));
    const HOBJECT handle = player->GetHandle();
    AnimationKeyRecord keys[2];
    // The third argument is the loop flag: the first animation runs once, the second repeats.
    BuildAnimationKey(keys[0], first.c_str(), false, handle);
    BuildAnimationKey(keys[1], second.c_str(), true, handle);
    CObjectMessage play(kObjectPlayAnimationKeys);
    // The key count goes ahead of the keys and must match the size of the array.
    play.U32(2);
    if (IMessageWriter* writer = play.Writer())
        for (const AnimationKeyRecord& key : keys)
            key.WriteTo(*writer);
    play.SendToHandle(handle);
    return 1;
}

// Ends a perform when the player leaves the creation screen: the object goes through OnRevive and
// its looped effects stop.
int CCharListInfoSpec::OnCreateReturn(IMessageReader*)
{
    if (CGameObjectBase* player = GetLocalPlayerObject()) {
        player->OnRevive();
        player->StopLoopedEffects(1);
    }
    return 1;
}

int CCharListInfoSpec::OnSelectOk(IMessageReader* reader)
{
    const uint32_t charId = ReadRequestU32(reader);
    const uint32_t flag = ReadRequestU32(reader, 1);
    // One flag serves as both reset and refresh. An id that is not in the list selects nothing.
    if (const CHAR_DATA* record = FindChar(charId))
        SelectCharacter(*record, int(flag), int(flag));
    return 1;
}

int CCharListInfoSpec::OnOpenSlot(IMessageReader* reader)
{
    const uint32_t a = ReadRequestU32(reader);
    OpenSlotRequest message(0, a, ReadRequestU32(reader));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

// ---- received messages -------------------------------------------------------------------

int CCharListInfoSpec::OnPickApproved(CPacketBuffer* buffer)
{
    CharPickApprovedMessage message(buffer);
    CSpecDispatcher::NotifyClient(INLMSG_S2C_PLAYER_LOGIN);
    // The approval leads straight on to entering the world: the request is handed to the
    // dispatcher as if the client had made it, with no reader because it carries no values. The
    // login notice goes out before it.
    GetSpecDispatcher()->HandleRequest(INLMSG_AUTH_REQUEST_WORLD_ENTER, nullptr);
    GetSpecDispatcher()->HandleRequest(INLMSG_START_UICLICK_STAT, nullptr);
    return 1;
}

int CCharListInfoSpec::OnPickRejected(CPacketBuffer* buffer)
{
    CharPickRejectedMessage message(buffer);
    CClientNotify(INLMSG_CHAR_CHOOSE_FAILED).U32(message.byReason).Send();
    return 1;
}

int CCharListInfoSpec::OnCreationFailed(CPacketBuffer* buffer)
{
    CharValidateCreationFail message(buffer);
    CClientNotify(INLMSG_CHARCREATE_FAILED).U32(message.nReason).Send();
    return 1;
}

int CCharListInfoSpec::OnCreateApproved(CPacketBuffer* buffer)
{
    CharCreateApprovedMessage message(buffer);
    if (!message.IsValid())
        return 1;
    // The new character becomes the local player's data at once, with neither reset nor refresh.
    SelectCharacter(message.stChar, 0, 0);
    // Added and sorted before the notice, so a listener can already look up the id it is given.
    m_Chars.push_back(message.stChar);
    SortList();
    CClientNotify(INLMSG_CHARCREATE_SUCCESS).U32(message.stChar.GetCharId()).Send(0);
    return 1;
}

int CCharListInfoSpec::OnDeleteApproved(CPacketBuffer* buffer)
{
    CharDeleteApprovedMessage message(buffer);
    auto it = std::find_if(m_Chars.begin(), m_Chars.end(),
                           [&](const CHAR_DATA& record) { return record.GetCharId() == message.nCharId; });
    // Nothing is removed for an invalid message or an unknown id, but both notices below are still
    // sent.
    if (message.IsValid() && it != m_Chars.end())
        m_Chars.erase(it);
    CSpecDispatcher::NotifyClient(INLMSG_CHAR_PICKINFOLIST);
    CSpecDispatcher::NotifyClient(INLMSG_CHARDELETE_APPROVED);
    return 1;
}

int CCharListInfoSpec::OnDeleteRejected(CPacketBuffer* buffer)
{
    CharDeleteRejectedMessage message(buffer);
    CClientNotify(INLMSG_CHARDELETE_REJECTED).U32(message.nReason).Send(0);
    return 1;
}

int CCharListInfoSpec::OnPickInfoList(CPacketBuffer* buffer)
{
    const uint32_t status = g_pGameStatusSpec ? g_pGameStatusSpec->GetStatus() : 0;
    // A list that arrives in any other status is turned away with 0, before a message is built
    // from the buffer.
    if (status != CGameStatusManage::kStatusServerLines && status != CGameStatusManage::kStatusCharSelect)
        return 0;
    CharPickInfoList message(buffer);
    if (!message.IsValid())
        return 1;
    m_Chars.clear();
    // The stated count and the records that really arrived may differ, and the smaller one wins: a
    // count of 8 with 3 records takes 3.
    const size_t take = std::min<size_t>(message.byCharCount, message.vChars.size());
    for (size_t i = 0; i < take; ++i) {
        m_Chars.push_back(message.vChars[i]);
        // The speed sent by the server is replaced by the one SetPreviewValues also uses, so
        // listed and previewed characters agree.
        m_Chars.back().nMoveSpeed = kListMoveSpeed;
    }
    SortList();
    // The list is complete and sorted before the status changes and the notice goes out, since
    // both may cause it to be read.
    g_pGameStatusSpec->SetStatus(CGameStatusManage::kStatusCharSelect);
    CSpecDispatcher::NotifyClient(INLMSG_CHAR_PICKINFOLIST);
    return 1;
}

// The formula list belongs to the make-item and make-material specs.
int CCharListInfoSpec::OnArtisanFormulaList(CPacketBuffer* buffer)
{
    CharArtisanFormulaList message(buffer);
    if (!message.IsValid())
        return 1;
    // Each spec is checked by itself, so one that is absent does not keep the list from the other.
    if (g_pMakeItemSpec)
        g_pMakeItemSpec->SetFormulaList(message.vFormulas);
    if (g_pMakeMaterialSpec)
        g_pMakeMaterialSpec->SetFormulaList(message.vFormulas);
    return 1;
}
