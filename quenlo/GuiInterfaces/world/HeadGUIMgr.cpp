/*
 * Draws what floats above objects in the world: names, titles, HP bars, stall signs, gathering
 * tips and speech bubbles. Draw reads the camera, refreshes the values shared by the frame in
 * m_Frame, then walks the registry's players, NPCs, models and items, projects an anchor point for
 * each shown object and stacks its lines upwards from there. Results are kept per object in a
 * plate and reused while change counters of the engine, the records, the styles or the strings
 * stand still. Bubbles run beside this: chat adds them, UpdateBubbles ends them by a clock, and a
 * plate with a bubble draws that instead of its lines.
 */
#include "HeadGUIMgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include <tinyxml.h>

#include <CharRecords.h>
#include <DataRecords.h>
#include <ItemRecords.h>
#include <WorldRecords.h>

#include "CameraMgr.h"
#include "CharData.h"
#include "ClientGuiHooks.h"
#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "ClientUtilities.h"
#include "DAOPartner.h"
#include "DataTemplate.h"
#include "DlgCharHead.h"
#include "DlgStallHost.h"
#include "GuiServices.h"
#include "GuiTextFormats.h"
#include "HUDDrawBatcher.h"
#include "HUDProgressBar.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "NpcSpec.h"
#include "PVPContestDAO.h"
#include "ServerObjectMgr.h"
#include "SocialitySpec.h"
#include "SpecPointers.h"
#include "SpellSpec.h"
#include "SystemInfoSpec.h"
#include "TeamManage.h"
#include "TussleStateMgr.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltmodel.h"
#include "kyvwin.h"
#include "RichTextMarkup.h"
#include "XmlText.h"

namespace {

// Used only to scale depth in ProjectVisible, where a view depth of 50 gives 0 and the far
// distance gives 1.
constexpr float kNearPlane = 50.0f;
// Kept squared, 5000 * 5000, so that the distance test needs no square root.
constexpr float kMaxDistanceSquared = 25000000.0f; // 5000 units
constexpr float kMinDepth = 0.1f;
constexpr int32_t kLineHeight = 18;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kMarkerPicture = 2100;
constexpr int32_t kRelationPicture = 1000441;
constexpr size_t kStallNameShown = 20;

constexpr int32_t kNpcPet = 6, kNpcPartner = 14;

template <size_t N>
std::string_view FieldText(const char (&field)[N])
{
    // The length stops at the field's size, so a field filled to its last byte without a
    // terminator is still read within bounds. The view points into the field and is good only as
    // long as the record is.
    return std::string_view(field, strnlen(field, N));
}

uint32_t StyleColour(int32_t style)
{
    return GetHUDRes()->GetColor(style);
}

const HUDBGTextureSet* BGSet(int32_t style)
{
    const HUDBGStyle* bg = GetHUDRes()->GetBGStyle(style);
    // Null when the sheets have no such style; callers test for it or skip the picture.
    return bg ? &bg->sets[0] : nullptr;
}

HUD_SIZE BGSize(int32_t style)
{
    const HUDBGStyle* bg = GetHUDRes()->GetBGStyle(style);
    if (!bg)
        return HUD_SIZE(0, 0);
    return HUD_SIZE(bg->sets[0].states[0].width, bg->sets[0].states[0].height);
}

// Returns a string of its own, unlike Widen, whose result is overwritten when its slot is used
// again. DrawGatherTip needs this because it holds several converted texts at once.
std::u16string Wide(std::string_view text, bool utf8)
{
    std::u16string wide;
    if (utf8)
        KyvUtf8ToWide(text.data(), text.size(), wide);
    else
        KyvAnsiToWide(text.data(), text.size(), wide);
    return wide;
}

HUD_RECT ScreenRect()
{
    return GetHUDSystem()->GetScreenRect();
}

} // namespace

HeadGUIMgr* HeadGUIMgr::GetInstance()
{
    static HeadGUIMgr manager;
    return &manager;
}

HeadGUIMgr::HeadGUIMgr()
{
    // If the HUD is not ready yet, the styles are left to Init, which reads them in any case.
    if (IsGuiHUDReady())
        ReadStyles();
}

HeadGUIMgr::~HeadGUIMgr()
{
    Term();
}

void HeadGUIMgr::ReadStyles()
{
    // The flag makes repeated calls cheap; Init and Term clear it to force a new reading.
    if (m_bStylesRead)
        return;
    m_bStylesRead = true;
    m_nPlayerDefault = StyleColour(1250);
    m_nPlayerFlagged = StyleColour(1252);
    m_nPlayerHostile = StyleColour(1251);
    m_nNpcDefault = StyleColour(1217);
    m_nNpcVariant = StyleColour(1218);
    m_nNpcKind4 = StyleColour(1219);
    m_nNpcKind5 = StyleColour(1220);
    for (HpStamp& stamp : m_HpStamps)
        if (!stamp.pBar) {
            // The bars have no parent: they are stamps that DrawHpBar fills, places and renders
            // for one plate after another. A new bar has neither layout nor a blank answer yet, so
            // both flags are cleared to have ReadFrameLooks work them out.
            stamp.pBar = std::make_unique<CHUDProgressBar>(nullptr, -1, HUD_RECT(0, 0, 100, 20), 0, 0);
            stamp.bApplied = false;
            stamp.bBlankKnown = false;
        }
}

bool HeadGUIMgr::Init()
{
    // The style sheets may have been loaded again since the colours were
    // last read, and the HP bar stamps took their frames from the old ones:
    // both are made again from the sheets loaded now.
    m_bStylesRead = false;
    for (HpStamp& stamp : m_HpStamps)
        stamp.pBar.reset();
    ReadStyles();
    // Looks hold colours, picture sizes and texture set pointers taken from the sheets. A new
    // generation makes RenewPlayerLook and RenewNpcLook build them again even though the records
    // have not changed.
    ++m_nLookGeneration;
    CHUDSystem* system = GetHUDSystem();
    if (!m_pText)
        m_pText = system->AllocText("HeadGUIMgr", 161);
    if (m_pText) {
        m_pText->SetFont(GetHUDRes()->GetFontStyle(1012));
        m_pText->SetFormat(0x100);
        m_pText->SetExtent(0, 0);
    }
    // The frames and pictures start as new ones: a style of the sheets
    // loaded now may lie where one of the old sheets lay, which a kept
    // frame or picture would take for the style it already shows.
    m_BubbleFrame = CHUDSplitFrame();
    m_SignFrame = CHUDSplitFrame();
    m_BubbleTail = CHUDBGImage();
    m_Icon = CHUDBGImage();
    for (PlateTexts& plate : m_Plates)
        plate.pBubbleFrame.reset();
    m_BubbleFrame.SetStyle(GetHUDRes()->GetSplitStyle(1011));
    m_SignFrame.SetStyle(GetHUDRes()->GetSplitStyle(kHUDDefaultStyleId));
    m_BubbleTail.SetStyle(BGSet(1008));
    m_BubbleTail.SetSize(BGSize(1008));
    m_Icon.SetSize(HUD_SIZE(20, 20));
    if (g_pLTClient) {
        uint32_t width = 0, height = 0;
        // If this or the camera query below fails, the former values stay. ProjectVisible refuses
        // all points while a tangent is 0.
        if (g_pLTClient->GetSurfaceDims(g_pLTClient->GetScreenSurface(), &width, &height) == LT_OK) {
            m_nScreenWidth = width;
            m_nScreenHeight = height;
        }
        float fovX = 0.0f, fovY = 0.0f;
        HOBJECT camera = CCameraMgr::GetInstance()->GetCameraObject();
        if (camera && g_pLTClient->GetCameraFOV(camera, &fovX, &fovY) == LT_OK) {
            // The projection divides by the tangent of the half angle, so it is worked out once
            // here: an angle of 90 degrees gives tan(45) = 1.
            m_fTanHalfFovX = std::tan(fovX * 0.5f);
            m_fTanHalfFovY = std::tan(fovY * 0.5f);
        }
    }
    return true;
}

void HeadGUIMgr::Term()
{
    // The plates go first, while the HUD system still has to take back their text lines.
    FreePlates();
    if (m_pText) {
        GetHUDSystem()->FreeText(m_pText);
        m_pText = nullptr;
    }
    m_Bubbles.clear();
    m_BubbleEnds.clear();
    for (uint32_t& changes : m_BubbleSlotChanges)
        ++changes;
    m_SpareBubbleEntries.clear();
    m_FreeBubbles.clear();
    // m_AllBubbles owns the windows; m_Bubbles and m_FreeBubbles only borrow them. Both were
    // emptied above, so no pointer to a deleted window stays behind and each window is deleted
    // once.
    for (CHUDRichLabel* window : m_AllBubbles)
        delete window;
    m_AllBubbles.clear();
    for (HpStamp& stamp : m_HpStamps)
        stamp.pBar.reset();
    m_bStylesRead = false;
}

// Values are kept as given and read as switches, nonzero meaning on. Unknown kinds are ignored
// here and answer false in GetOption.
void HeadGUIMgr::SetOption(int32_t kind, int32_t value)
{
    switch (kind) {
    case HEAD_SHOW_SELF: m_nShowSelf = value; break;
    case HEAD_SHOW_OTHERPLAYERS: m_nShowOthers = value; break;
    case HEAD_SHOW_NPC: m_nShowNpc = value; break;
    case HEAD_SHOW_DROPITEM: m_nShowDropItem = value; break;
    default: break;
    }
}

bool HeadGUIMgr::GetOption(int32_t kind) const
{
    switch (kind) {
    case HEAD_SHOW_SELF: return m_nShowSelf != 0;
    case HEAD_SHOW_OTHERPLAYERS: return m_nShowOthers != 0;
    case HEAD_SHOW_NPC: return m_nShowNpc != 0;
    case HEAD_SHOW_DROPITEM: return m_nShowDropItem != 0;
    default: return false;
    }
}

// --- camera and projection ------------------------------------------------

bool HeadGUIMgr::ReadCamera()
{
    HOBJECT camera = CCameraMgr::GetInstance()->GetCameraObject();
    // On false the caller draws nothing this frame, so a half-read camera never reaches the
    // projection.
    if (!camera || !g_pLTClient)
        return false;
    LTVector position;
    LTRotation rotation;
    if (g_pLTClient->GetObjectPos(camera, &position) != LT_OK ||
        g_pLTClient->GetObjectRotation(camera, &rotation) != LT_OK)
        return false;
    const float x = rotation.m_Quat[0], y = rotation.m_Quat[1], z = rotation.m_Quat[2], w = rotation.m_Quat[3];
    // The rotation's columns are the camera's axes; the view matrix is the
    // inverse of [R | position]: the transposed rotation and -R^T·position.
    const float axes[3][3] = {
        {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
        {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
        {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)},
    };
    for (int row = 0; row < 3; ++row) {
        m_View[row][0] = axes[row][0];
        m_View[row][1] = axes[row][1];
        m_View[row][2] = axes[row][2];
        // Moves the camera to the origin. With no rotation and the camera at x = 10, row 0 becomes
        // {1, 0, 0, -10}, so a point at x = 10 lands on 0.
        m_View[row][3] = -(axes[row][0] * position.x + axes[row][1] * position.y + axes[row][2] * position.z);
    }
    m_CameraPos = position;
    // The third row is the camera's viewing axis in world space; ProjectVisible uses it to drop
    // points behind the camera.
    m_Forward = LTVector(axes[2][0], axes[2][1], axes[2][2]);
    // Must follow the writes to the matrix and position above, since it compares them with the
    // last view.
    NoteView();
    return true;
}

bool HeadGUIMgr::ViewKey::Matches(const ViewKey& other) const
{
    // Compared as numbers: a NaN never matches, so such a view is new each
    // frame.
    return std::equal(&fView[0][0], &fView[0][0] + 12, &other.fView[0][0]) &&
           std::equal(std::begin(fCameraPos), std::end(fCameraPos), std::begin(other.fCameraPos)) &&
           fTanHalfFovX == other.fTanHalfFovX && fTanHalfFovY == other.fTanHalfFovY &&
           fFarDistance == other.fFarDistance && nScreenWidth == other.nScreenWidth &&
           nScreenHeight == other.nScreenHeight;
}

// Turns the whole camera state into one serial number. Plates compare that number instead of
// matrices, and it changes only when the view, field of view, far distance or screen size does.
void HeadGUIMgr::NoteView()
{
    ViewKey view;
    std::copy(&m_View[0][0], &m_View[0][0] + 12, &view.fView[0][0]);
    view.fCameraPos[0] = m_CameraPos.x;
    view.fCameraPos[1] = m_CameraPos.y;
    view.fCameraPos[2] = m_CameraPos.z;
    view.fTanHalfFovX = m_fTanHalfFovX;
    view.fTanHalfFovY = m_fTanHalfFovY;
    view.fFarDistance = m_fFarDistance;
    view.nScreenWidth = m_nScreenWidth;
    view.nScreenHeight = m_nScreenHeight;
    if (m_nViewSerial != 0 && view.Matches(m_LastView))
        return;
    m_LastView = view;
    // Serial 0 means that no view has been noted yet, so a counter that wraps round skips it.
    if (++m_nViewSerial == 0)
        ++m_nViewSerial;
}

// Gives the screen position and depth of a world point; false means that nothing should be drawn
// there. The cheap tests for distance and direction come first. Points beyond the screen's edges
// still count as visible, because a wide plate may reach back into the picture.
bool HeadGUIMgr::ProjectVisible(const LTVector& p, PlatePoint& out) const
{
    const float dx = p.x - m_CameraPos.x, dy = p.y - m_CameraPos.y, dz = p.z - m_CameraPos.z;
    const float lengthSquared = dx * dx + dy * dy + dz * dz;
    if (lengthSquared > kMaxDistanceSquared)
        return false;
    if (m_Forward.x * dx + m_Forward.y * dy + m_Forward.z * dz < 0.0f)
        return false;
    const float vx = m_View[0][0] * p.x + m_View[0][1] * p.y + m_View[0][2] * p.z + m_View[0][3];
    const float vy = m_View[1][0] * p.x + m_View[1][1] * p.y + m_View[1][2] * p.z + m_View[1][3];
    const float vz = m_View[2][0] * p.x + m_View[2][1] * p.y + m_View[2][2] * p.z + m_View[2][3];
    // A point on or behind the camera plane has no screen position.
    if (!(vz > 0.0f) || m_fTanHalfFovX == 0.0f || m_fTanHalfFovY == 0.0f)
        return false;
    const float nearInverse = 1.0f / kNearPlane;
    // Maps -1..1 to the screen's width: on a screen 1920 wide, vx = 0 gives 960 and vx = vz * tan
    // gives 1920. The row below flips the sign, since screen y grows downwards.
    out.x = (vx / (vz * m_fTanHalfFovX) + 1.0f) * float(m_nScreenWidth) * 0.5f;
    out.y = (1.0f - vy / (vz * m_fTanHalfFovY)) * float(m_nScreenHeight) * 0.5f;
    // Linear in 1 / vz. With a far distance of 10000, vz = 100 gives (0.01 - 0.02) / (0.0001 -
    // 0.02), about 0.50. The test after it drops points so close that the result falls below 0.1.
    out.depth = (1.0f / vz - nearInverse) / (1.0f / m_fFarDistance - nearInverse);
    return out.depth >= kMinDepth;
}

LTVector HeadGUIMgr::GetAnchor(HOBJECT object, AnchorSocket& socket) const
{
    LTVector position;
    if (g_pILTModel) {
        // Finding the socket by name is repeated only when the engine's model change count moved
        // or is not available. That the model lacks the socket is kept as well, so such models are
        // not searched again each frame.
        if (!m_Frame.bModelChangesKnown || !socket.bKnown || socket.nModelChanges != m_Frame.nModelChanges) {
            HMODELSOCKET found = 0;
            socket.bFound = g_pILTModel->GetSocket(object, "gui", &found) == LT_OK;
            socket.hSocket = found;
            socket.bKnown = m_Frame.bModelChangesKnown;
            socket.nModelChanges = m_Frame.nModelChanges;
        }
        // The transform is read on each call, since the kept handle says which socket it is, not
        // where it is. A model without the socket falls back to the object's own position.
        LTransform transform;
        if (socket.bFound && g_pILTModel->GetSocketTransform(object, socket.hSocket, &transform, true) == LT_OK)
            return transform.m_Pos;
    }
    if (g_pLTClient)
        g_pLTClient->GetObjectPos(object, &position);
    return position;
}

// --- drawing primitives ---------------------------------------------------

namespace {

uint32_t PlateSlot(uint64_t key, size_t mask)
{
    // Handles are addresses whose low bits are often alike, so the bits are mixed before the mask
    // picks some. The mask works only for a power-of-two table, which AddPlate provides by
    // starting at 64 and doubling.
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDull;
    key ^= key >> 33;
    return uint32_t(key & mask);
}

// A plate is the object's: its engine handle names it.
uint64_t PlateKey(HOBJECT object)
{
    return uint64_t(reinterpret_cast<uintptr_t>(object));
}

} // namespace

// Probes from the key's slot onwards until it meets the key or an empty slot. The table is at most
// half full, so an empty slot exists and the loop ends. The pointer is good until a plate is added
// or a sweep moves them.
HeadGUIMgr::PlateTexts* HeadGUIMgr::FindPlate(uint64_t key)
{
    if (m_PlateIndex.empty())
        return nullptr;
    const size_t mask = m_PlateIndex.size() - 1;
    for (uint32_t slot = PlateSlot(key, mask);; slot = uint32_t((slot + 1) & mask)) {
        // Entries are the plate's place plus 1, which leaves 0 to mark an empty slot.
        const uint32_t entry = m_PlateIndex[slot];
        if (entry == 0)
            return nullptr;
        if (m_Plates[entry - 1].nKey == key)
            return &m_Plates[entry - 1];
    }
}

// The caller must have looked for the key before, as a duplicate is not noticed here. Adding may
// move the whole vector, so plate pointers taken earlier no longer hold.
HeadGUIMgr::PlateTexts* HeadGUIMgr::AddPlate(uint64_t key)
{
    m_Plates.emplace_back();
    m_Plates.back().nKey = key;
    // At most half full: the index doubles with the crowd.
    if (m_Plates.size() * 2 > m_PlateIndex.size())
        m_PlateIndex.assign(std::max<size_t>(64, m_PlateIndex.size() * 2), 0);
    IndexPlates();
    return &m_Plates.back();
}

void HeadGUIMgr::IndexPlates()
{
    // The table is filled from scratch, so removed plates leave no gaps that would cut a probe
    // short.
    std::fill(m_PlateIndex.begin(), m_PlateIndex.end(), 0u);
    const size_t mask = m_PlateIndex.size() - 1;
    for (size_t i = 0; i < m_Plates.size(); ++i) {
        uint32_t slot = PlateSlot(m_Plates[i].nKey, mask);
        while (m_PlateIndex[slot] != 0)
            slot = uint32_t((slot + 1) & mask);
        m_PlateIndex[slot] = uint32_t(i + 1);
    }
}

bool HeadGUIMgr::IsProjectionCurrent(const KeptProjection& kept) const
{
    // A kept point depends on the camera, on where objects stand and on the models with their
    // sockets, so all three counts must match. When the engine does not supply a count, nothing
    // kept is used and the point is worked out afresh.
    return kept.bKnown && kept.nView == m_nViewSerial && m_Frame.bPlacementsKnown &&
           kept.nPlacements == m_Frame.nPlacements && m_Frame.bModelChangesKnown &&
           kept.nModelChanges == m_Frame.nModelChanges;
}

bool HeadGUIMgr::ReadObjectFlags(HOBJECT object, uint32_t kind, uint32_t& flags)
{
    const uint64_t key = PlateKey(object);
    return ReadObjectFlags(key ? FindPlate(key) : nullptr, object, kind, flags);
}

bool HeadGUIMgr::ReadObjectFlags(PlateTexts* plate, HOBJECT object, uint32_t kind, uint32_t& flags)
{
    const size_t word = kind == 0 ? 0 : 1;
    // Only flag kinds 0 and 2 are kept; any other kind goes straight to the engine.
    if (!g_pILTCommon || (kind != 0 && kind != 2))
        return g_pILTCommon && g_pILTCommon->GetObjectFlags(object, kind, &flags) == LT_OK;
    if (!plate)
        return g_pILTCommon->GetObjectFlags(object, kind, &flags) == LT_OK;
    KeptFlags& kept = plate->Flags;
    if (!m_Frame.bFlagChangesKnown || !kept.bKnown || kept.nFlagChanges != m_Frame.nFlagChanges) {
        // Both words are read together because they share one change count. Reading just the one
        // asked for would mark the other as fresh too. Whether each read succeeded is kept beside
        // it.
        kept.bRead[0] = g_pILTCommon->GetObjectFlags(object, 0, &kept.nWords[0]) == LT_OK;
        kept.bRead[1] = g_pILTCommon->GetObjectFlags(object, 2, &kept.nWords[1]) == LT_OK;
        kept.bKnown = m_Frame.bFlagChangesKnown;
        kept.nFlagChanges = m_Frame.nFlagChanges;
    }
    flags = kept.nWords[word];
    return kept.bRead[word];
}

bool HeadGUIMgr::BeginObjectPlate(HOBJECT object, PlatePoint& anchor)
{
    const uint64_t key = PlateKey(object);
    return BeginObjectPlate(key ? FindPlate(key) : nullptr, object, anchor);
}

bool HeadGUIMgr::IsRecordCurrent(const KeptRecord& kept, uint64_t id, bool npc) const
{
    // The id is compared because the plate belongs to the engine handle, not to the server's
    // object. The npc flag guards the type: pRecord is an untyped pointer that the callers cast
    // back to a player or an NPC record.
    return kept.bKnown && m_Frame.bRecordChangesKnown && kept.pObjects == m_Frame.pObjects &&
           kept.nRecordChanges == m_Frame.nRecordChanges && kept.nId == id && kept.bNpc == npc;
}

void HeadGUIMgr::KeepRecord(KeptRecord& kept, uint64_t id, bool npc, const void* record) const
{
    kept.bKnown = m_Frame.bRecordChangesKnown;
    kept.pObjects = m_Frame.pObjects;
    kept.nRecordChanges = m_Frame.nRecordChanges;
    kept.nId = id;
    kept.bNpc = npc;
    // A null record is kept too, so an object without data is not looked up again until the
    // records change.
    kept.pRecord = record;
}

const CHAR_DATA* HeadGUIMgr::OtherPlayerRecord(PlateTexts* plate, uint64_t id)
{
    if (plate && IsRecordCurrent(plate->Record, id, false))
        return static_cast<const CHAR_DATA*>(plate->Record.pRecord);
    const CHAR_DATA* data = m_Frame.pObjects->GetOtherPlayerCharData(id);
    if (plate)
        KeepRecord(plate->Record, id, false, data);
    return data;
}

// Finds the anchor's screen point, from the plate if it is still current, and makes the plate the
// target of the drawing calls that follow. On false m_pPlate is left alone and the caller must
// draw nothing.
bool HeadGUIMgr::BeginObjectPlate(PlateTexts* plate, HOBJECT object, PlatePoint& anchor)
{
    const uint64_t key = PlateKey(object);
    if (plate && IsProjectionCurrent(plate->Projection)) {
        if (!plate->Projection.bVisible)
            return false;
        anchor = plate->Projection.Point;
    } else {
        // Without a plate the socket found goes into a local, which is handed to the new plate
        // below, so its first frame does not search twice.
        AnchorSocket unkept;
        const bool visible = ProjectVisible(GetAnchor(object, plate ? plate->Anchor : unkept), anchor);
        // An object not met by FindWalkPlates gets a plate only once it is in view, which spares
        // plates for items and models out of sight.
        if (key && !plate && visible) {
            plate = AddPlate(key);
            plate->Anchor = unkept;
        }
        if (plate) {
            KeptProjection& kept = plate->Projection;
            // An invisible result is kept as well. Its point may be unset, so bVisible is tested
            // before Point is used.
            kept.bKnown = true;
            kept.bVisible = visible;
            kept.nView = m_nViewSerial;
            kept.nPlacements = m_Frame.nPlacements;
            kept.nModelChanges = m_Frame.nModelChanges;
            kept.Point = anchor;
        }
        if (!visible)
            return false;
    }
    // Lines are matched to the plate's kept texts by the order they are drawn in, so counting
    // starts again with each plate.
    m_nPlateLine = 0;
    m_pPlate = plate;
    if (plate)
        plate->nFrame = plate->nSeen = m_nPlateFrame;
    return true;
}

const HeadGUIMgr::WalkList& HeadGUIMgr::Collect(const CClientObjectRegistry& registry, WalkKind kind)
{
    // Indexed by WalkKind, so the order of the masks must follow that enumeration.
    static constexpr uint32_t kMasks[kWalkKinds] = {CClientObjectRegistry::kOtherPlayer, CClientObjectRegistry::kNpc,
                                                    CClientObjectRegistry::kInteractiveModel,
                                                    CClientObjectRegistry::kDroppedItem};
    WalkList& list = m_Walks[kind];
    if (!list.bKnown || list.pRegistry != &registry || list.nChanges != registry.GetChanges()) {
        registry.CollectByFlags(list.Entries, kMasks[kind]);
        list.bKnown = true;
        list.pRegistry = &registry;
        list.nChanges = registry.GetChanges();
        // Plates are matched to entries by position, so a new entry list makes the old matches
        // useless.
        list.bPlatesKnown = false;
    }
    return list;
}

// Gives each entry with a handle its plate before the walk starts drawing. BeginObjectPlate then
// finds a plate for these objects and adds none, so the pointers held during the walk are not
// moved away.
void HeadGUIMgr::FindWalkPlates(WalkList& list)
{
    if (list.bPlatesKnown && list.nPlateMoves == m_nPlateMoves)
        return;
    list.Plates.resize(list.Entries.size());
    for (size_t i = 0; i < list.Entries.size(); ++i) {
        const uint64_t key = PlateKey(list.Entries[i].hObject);
        PlateTexts* plate = key ? FindPlate(key) : nullptr;
        if (!plate && key)
            plate = AddPlate(key);
        // An index, not a pointer: a plate added later moves the others.
        list.Plates[i] = plate ? uint32_t(plate - m_Plates.data()) + 1 : 0;
    }
    // Plates added since stay where they are; only a sweep moves them.
    list.bPlatesKnown = true;
    list.nPlateMoves = m_nPlateMoves;
}

void HeadGUIMgr::SweepPlates()
{
    // Every second or so, the plates of objects gone a while go, and the
    // lines of those out of view a while.
    if (m_nPlateFrame % 64 != 0)
        return;
    size_t kept = 0;
    CHUDSystem* system = GetHUDSystem();
    for (PlateTexts& plate : m_Plates) {
        // nFrame is the last frame the plate was drawn in, nSeen the last one in which its object
        // was met. A plate last drawn in frame 100 keeps its lines at the sweep of frame 128 (28
        // frames) and loses them at that of frame 192 (92 frames).
        const bool drawn = m_nPlateFrame - plate.nFrame <= 64;
        if (!drawn) {
            for (uint32_t line = 0; line < kPlateLines; ++line) {
                if (plate.pLines[line]) {
                    system->FreeText(plate.pLines[line]);
                    plate.pLines[line] = nullptr;
                }
                // The source goes with the text; otherwise DrawLine could take a newly allocated,
                // empty line for one that already shows the string.
                plate.pLineSources[line] = nullptr;
            }
        }
        // A plate dropped here has just given back its lines, as it was not drawn either, so no
        // text is lost with it.
        if (!drawn && m_nPlateFrame - plate.nSeen > 64)
            continue;
        // The plates that stay close the gaps in their old order. The test avoids moving a plate
        // onto itself.
        if (&m_Plates[kept] != &plate)
            m_Plates[kept] = std::move(plate);
        ++kept;
    }
    if (kept != m_Plates.size()) {
        m_Plates.resize(kept);
        IndexPlates();
        // Tells FindWalkPlates that its kept places are out of date.
        ++m_nPlateMoves;
    }
}

void HeadGUIMgr::FreePlates()
{
    CHUDSystem* system = GetHUDSystem();
    for (PlateTexts& plate : m_Plates)
        for (CHUDText* text : plate.pLines)
            if (text)
                system->FreeText(text);
    m_Plates.clear();
    std::fill(m_PlateIndex.begin(), m_PlateIndex.end(), 0u);
    // The current plate was one of those cleared. The walks are told through the move count as
    // well.
    m_pPlate = nullptr;
    ++m_nPlateMoves;
}

// Draws one line above the last and moves the anchor up by 18, so the line drawn first ends up
// lowest. From y = 300, a title, a name and a gang line go to 282, 264 and 246. An empty line
// returns at once and takes neither room nor a kept text.
void HeadGUIMgr::DrawLine(PlatePoint& anchor, const char16_t* text, size_t length, uint32_t colour,
                          const std::u16string* source, uint32_t serial)
{
    if (length == 0 || !m_pText)
        return;
    CHUDText* line = m_pText;
    bool unchanged = false;
    // Lines beyond kPlateLines, or those for which no text could be allocated, use the shared
    // m_pText, which is assigned anew each time.
    if (m_pPlate && m_nPlateLine < kPlateLines) {
        const uint32_t index = m_nPlateLine++;
        CHUDText*& kept = m_pPlate->pLines[index];
        if (!kept && (kept = GetHUDSystem()->AllocText("HeadGUIMgr", 161)) != nullptr) {
            kept->SetFont(m_pText->GetFont());
            kept->SetFormat(m_pText->GetFormat());
            kept->SetExtent(0, 0);
        }
        if (kept) {
            line = kept;
            // The line shows the look's string already while the look
            // keeps the serial it had then.
            unchanged = source && m_pPlate->pLineSources[index] == source && m_pPlate->nLineSerials[index] == serial;
            m_pPlate->pLineSources[index] = source;
            m_pPlate->nLineSerials[index] = serial;
        }
    }
    anchor.y -= float(kLineHeight);
    GetDrawBatcher()->SetDepth(anchor.depth);
    // The same characters keep their runs and their layout.
    const std::u16string& shown = line->GetText();
    if (!unchanged && (line == m_pText || shown.size() != length ||
                       std::memcmp(shown.data(), text, length * sizeof(char16_t)) != 0))
        line->Assign(text, int32_t(length));
    if (line->GetColor() != colour)
        line->SetColor(colour);
    const HUD_SIZE size = line->GetSize();
    // DrawIcon and the NPC function picture place themselves by these, so they must be called
    // before the next line is drawn.
    m_nLastLineWidth = size.width;
    m_nLastLineHeight = size.height;
    line->Draw(HUD_POSITION(int32_t(anchor.x), int32_t(anchor.y)), m_Frame.Screen);
}

// Converts into one of the shared scratch strings, which saves an allocation per call. The result
// lasts until the same slot is used again, so texts needed together must take different slots.
std::u16string& HeadGUIMgr::Widen(std::string_view text, bool utf8, int slot)
{
    std::u16string& out = m_Scratch[slot];
    out.clear();
    if (utf8)
        KyvUtf8ToWide(text.data(), text.size(), out);
    else
        KyvAnsiToWide(text.data(), text.size(), out);
    return out;
}

void HeadGUIMgr::DrawIcon(const PlatePoint& anchor, int32_t bgStyle, int32_t offset, int32_t width, int32_t state,
                          bool leftSide)
{
    if (const HUDBGTextureSet* set = BGSet(bgStyle))
        m_Icon.SetStyle(set);
    m_Icon.SetState(state);
    const float half = float(m_nLastLineWidth) / 2.0f;
    const float x = leftSide ? anchor.x - (half + float(offset)) : anchor.x + half + float(offset);
    const int32_t boxWidth = width > 0 ? width : 20;
    const HUD_POSITION at(int32_t(x), int32_t(anchor.y));
    GetDrawBatcher()->SetDepth(anchor.depth);
    m_Icon.Draw(at, HUD_RECT(at.x, at.y, boxWidth, 20));
}

// Fills the shared stamp for one plate and renders it centred on the anchor. The second stamp
// serves NPCs, pets and partners alike, so frame and fill are passed in and set for every bar.
void HeadGUIMgr::DrawHpBar(const PlatePoint& anchor, bool isPlayer, int32_t current, int32_t maximum,
                           const HUDBGStyle* frame, const HUDBGStyle* fill)
{
    CHUDProgressBar* bar = m_HpStamps[isPlayer ? 0 : 1].pBar.get();
    // A stamp that ReadStampBlank found to draw nothing at any value is skipped before any of its
    // settings are touched.
    if (!bar || m_bHpStampBlank[isPlayer ? 0 : 1] || !g_pDlgCharHead || !frame || !fill)
        return;
    CHUDProgressBar& stamp = *bar;
    const HUD_SIZE size = stamp.GetSize();
    stamp.SetBGStyle(frame);
    stamp.SetImageBarStyle(fill);
    stamp.SetProgressRange(0, maximum, 1);
    stamp.SetProgress(current);
    stamp.SetPos(HUD_POSITION(int32_t(anchor.x - float(size.width) / 2.0f), int32_t(anchor.y - float(size.height) / 2.0f)));
    GetDrawBatcher()->SetDepth(anchor.depth);
    CHUDRenderMessage message(HUD_POSITION(0, 0), m_Frame.Screen, 0);
    stamp.Render(&message);
}

// Lays the stamp out like the head window's bar, and returns true only when something changed, so
// that ReadStampBlank asks its question again.
bool HeadGUIMgr::ApplyBarTemplate(HpStamp& stamp, bool read, const HeadBarTemplate& bar)
{
    // Without a template the bar stays as it was last laid out.
    if (!read || !stamp.pBar)
        return false;
    const HeadBarTemplate& applied = stamp.Applied;
    if (stamp.bApplied && SizeEqual(applied.size, bar.size) && RectEqual(applied.fillRect, bar.fillRect) &&
        applied.frameMode == bar.frameMode && SizeEqual(applied.imageBarSize, bar.imageBarSize))
        return false;
    stamp.pBar->SetSize(bar.size);
    stamp.pBar->SetFillRect(bar.fillRect);
    stamp.pBar->m_FrameMode = bar.frameMode;
    stamp.pBar->m_ImageBarSize = bar.imageBarSize;
    stamp.Applied = bar;
    stamp.bApplied = true;
    return true;
}

void HeadGUIMgr::ReadStampBlank(size_t index, bool laidOut)
{
    HpStamp& stamp = m_HpStamps[index];
    if (!stamp.pBar) {
        m_bHpStampBlank[index] = false;
        return;
    }
    // A plate sets only the stamp's pictures, range, value and place, none
    // of which the answer depends on.
    const uint32_t styles = CHUDRes::GetStyleChanges();
    const float scale = GetHUDSystem()->GetUIScale();
    // The answer holds until the layout, the style sheets or the interface scale change; asking
    // the bar each frame would waste work.
    if (!laidOut && stamp.bBlankKnown && stamp.nBlankStyleChanges == styles && stamp.fBlankScale == scale)
        return;
    m_bHpStampBlank[index] = stamp.pBar->DrawsNothingAtAnyValue();
    stamp.bBlankKnown = true;
    stamp.nBlankStyleChanges = styles;
    stamp.fBlankScale = scale;
}

void HeadGUIMgr::DrawQuad(float x, float y, float width, float height, uint32_t colour, float depth)
{
    HUDFlatQuad quad;
    // Positions and sizes lose their fractions here, so a fill narrower than one pixel gets width
    // 0.
    quad.x = int32_t(x);
    quad.y = int32_t(y);
    quad.width = int32_t(width);
    quad.height = int32_t(height);
    quad.color = colour;
    GetDrawBatcher()->SetDepth(depth);
    GetDrawBatcher()->AddQuads(&quad, 1);
}

// --- the frame --------------------------------------------------------------

void HeadGUIMgr::Draw()
{
    if (GetActiveScreenKey() != kScreenWorld)
        return;
    CHUDDrawBatcher* batcher = GetDrawBatcher();
    // The batcher is shared with the rest of the HUD, so its depth is put back at the end.
    const float savedDepth = batcher->GetDepth();
    batcher->FreezeDepth();
    // Advanced before anything is drawn, because plates are stamped with this number and
    // SweepPlates measures their age by it.
    ++m_nPlateFrame;
    if (ReadCamera())
        DrawAll();
    // The sweep may move or drop plates, so the current one is let go first. The sweep runs even
    // when the camera could not be read, so old plates still go.
    m_pPlate = nullptr;
    SweepPlates();
    batcher->UnfreezeDepth();
    batcher->SetDepth(savedDepth);
}

// Gathers once per frame what all plates share. The later steps use m_Frame and do not ask again,
// so the plates of one frame agree with each other. The caller has already checked that
// g_pServerObjectMgr exists.
void HeadGUIMgr::ReadFrameLooks()
{
    // The styles stay the ones the sheets answered while no sheet is read
    // again and the manager stays.
    const uint32_t styles = CHUDRes::GetStyleChanges();
    if (!m_bSheetLooksKnown || m_nSheetStyleChanges != styles) {
        CHUDRes* res = GetHUDRes();
        m_Frame.pHpFrame = res->GetBGStyle(1000450);
        m_Frame.pHpNpcFrame = res->GetBGStyle(1000452);
        m_Frame.pHpFrameTagged = res->GetBGStyle(1000453);
        m_Frame.pHpOwnSide = res->GetBGStyle(1000479);
        m_Frame.pHpOther = res->GetBGStyle(1000477);
        m_Frame.pHpTagged = res->GetBGStyle(1000478);
        m_Frame.nGangColour = StyleColour(kHUDDefaultStyleId);
        m_Frame.pBubbleStyle = res->GetSplitStyle(1011);
        // GetHUDRes may have made the manager: its count is the one kept.
        m_nSheetStyleChanges = CHUDRes::GetStyleChanges();
        m_bSheetLooksKnown = true;
    }
    m_Frame.bPlayerBar = g_pDlgCharHead && g_pDlgCharHead->GetPlayerBarTemplate(m_Frame.PlayerBar);
    m_Frame.bNpcBar = g_pDlgCharHead && g_pDlgCharHead->GetNpcBarTemplate(m_Frame.NpcBar);
    // The layout comes first, as the blank test depends on it and its result says whether the test
    // must be repeated.
    ReadStampBlank(0, ApplyBarTemplate(m_HpStamps[0], m_Frame.bPlayerBar, m_Frame.PlayerBar));
    ReadStampBlank(1, ApplyBarTemplate(m_HpStamps[1], m_Frame.bNpcBar, m_Frame.NpcBar));
    m_Frame.pOwn = g_pServerObjectMgr->GetPlayerCharData();
    // The texts stay where they are while the table is not loaded or reset.
    const uint32_t strings = GetHUDStringTableChanges();
    if (!m_bFormatsKnown || m_nFormatStringChanges != strings) {
        m_Frame.pTitleFormat = &GetHUDString("IDS_GUI_HEAD_TITLENAME");
        m_Frame.pGangFormat = &GetHUDString("IDS_GUI_HEAD_GANGNAME");
        m_nFormatStringChanges = strings;
        m_bFormatsKnown = true;
    }
    m_Frame.Screen = ScreenRect();
    // These counts stand for the whole frame. A count that cannot be read clears its flag, and the
    // kept values that depend on it are then read anew.
    m_Frame.bModelChangesKnown = g_pILTModel && g_pILTModel->GetModelChanges(&m_Frame.nModelChanges) == LT_OK;
    m_Frame.bPlacementsKnown = g_pILTCommon && g_pILTCommon->GetObjectPlacements(&m_Frame.nPlacements) == LT_OK;
    m_Frame.bFlagChangesKnown = g_pILTCommon && g_pILTCommon->GetObjectFlagChanges(&m_Frame.nFlagChanges) == LT_OK;
    m_Frame.pObjects = g_pServerObjectMgr;
    m_Frame.bRecordChangesKnown = g_pServerObjectMgr->GetRecordChanges(&m_Frame.nRecordChanges);
    m_Frame.nPlayerId = g_pServerObjectMgr->GetPlayerId();
    // Other tables: every look is made again.
    if (m_pLookTemplates != g_pDataTemplate) {
        m_pLookTemplates = g_pDataTemplate;
        ++m_nLookGeneration;
    }
}

void HeadGUIMgr::DrawAll()
{
    CClientObjectRegistry* registry = g_pClientObjectRegistry;
    if (!registry || !g_pServerObjectMgr)
        return;
    ReadFrameLooks();
    // An object the registry no longer knows has server id 0, so the selection is dropped before
    // its handle is used for drawing.
    if (m_hSelected && registry->GetServerId(m_hSelected) == 0)
        m_hSelected = nullptr;

    HOBJECT self = g_pLTClient ? g_pLTClient->GetClientObject() : nullptr;
    // Hovering or selecting the own figure shows its plate even when the option is off.
    if (self && (m_nShowSelf || self == m_hHover || self == m_hSelected))
        DrawPlayerPlate(g_pServerObjectMgr->GetPlayerCharData(), self, true);

    if (m_nShowOthers) {
        WalkList& players = m_Walks[kWalkPlayers];
        // The entries must be current before their plates are matched, since FindWalkPlates works
        // on the list Collect filled.
        Collect(*registry, kWalkPlayers);
        FindWalkPlates(players);
        for (size_t i = 0; i < players.Entries.size(); ++i) {
            const ClientObjectRegistryEntry& entry = players.Entries[i];
            PlateTexts* plate = WalkPlate(players, i);
            if (plate)
                plate->nSeen = m_nPlateFrame;
            if (entry.hObject == m_hHover || entry.hObject == m_hSelected)
                continue;
            uint32_t flags = 0;
            if (ReadObjectFlags(plate, entry.hObject, 2, flags) && (flags & 0x800))
                continue;
            DrawPlayerPlate(plate, OtherPlayerRecord(plate, entry.nServerId), entry.hObject, false);
        }
    }
    // The selected and the hovered players whatever the switches say.
    for (HOBJECT object : {m_hSelected, m_hHover}) {
        if (!object || object == self || (object == m_hHover && m_hHover == m_hSelected))
            continue;
        const uint64_t id = registry->GetServerId(object);
        uint32_t flags = 0;
        if (!registry->HasFlags(object, CClientObjectRegistry::kOtherPlayer) &&
            !(g_pILTCommon && g_pILTCommon->GetObjectFlags(object, 0, &flags) == LT_OK && (flags & 0x1)))
            continue;
        DrawPlayerPlate(g_pServerObjectMgr->GetOtherPlayerCharData(id), object, false);
    }

    WalkList& npcs = m_Walks[kWalkNpcs];
    Collect(*registry, kWalkNpcs);
    FindWalkPlates(npcs);
    // The NPC option is not tested out here, because pets and partners follow the player options
    // instead; ShowsNpc decides for each one.
    for (size_t i = 0; i < npcs.Entries.size(); ++i) {
        PlateTexts* plate = WalkPlate(npcs, i);
        if (plate)
            plate->nSeen = m_nPlateFrame;
        DrawNpc(plate, npcs.Entries[i]);
    }

    for (const ClientObjectRegistryEntry& entry : Collect(*registry, kWalkModels).Entries)
        if (m_nShowNpc || entry.hObject == m_hSelected || entry.hObject == m_hHover)
            DrawActiveModel(entry);

    // 0x11 is the Control key and the high bit says that it is down now, so holding Control shows
    // all dropped items whatever the option says.
    const bool allItems = m_nShowDropItem || (GetAsyncKeyState(0x11) & 0x8000);
    for (const ClientObjectRegistryEntry& entry : Collect(*registry, kWalkItems).Entries)
        if (allItems || entry.hObject == m_hSelected || entry.hObject == m_hHover)
            DrawDroppedItem(entry);
}

// --- players ----------------------------------------------------------------

bool HeadGUIMgr::IsOwnSide(const CHAR_DATA* data) const
{
    const CHAR_DATA* own = m_Frame.pOwn;
    // Comparing the records first catches the own player, who may have no gang and no team.
    if (own == data)
        return true;
    if (!own)
        return false;
    // The same nonzero word 32, the gang id, counts as the own side.
    const int32_t gang = int32_t(data->nGangId);
    if (gang != 0 && gang == int32_t(own->nGangId))
        return true;
    // Gang 0 means no gang, so two players without one do not match above and reach this team
    // test.
    return g_pTeamManage && g_pTeamManage->IsOtherMember(data->GetCharId());
}

// The first rule that applies wins. In the arena only friend or enemy counts. Elsewhere flag 0x2
// comes before the sin value, so a flagged player with 600 sin gets the flagged colour, not the
// hostile one.
uint32_t HeadGUIMgr::PlayerNameColour(const CHAR_DATA* data) const
{
    if (g_pTussleStateMgr && g_pTussleStateMgr->IsInArena())
        return g_pTussleStateMgr->IsEnemy(data->GetCharId()) ? m_nPlayerHostile : m_nPlayerDefault;
    if (int32_t(data->dwFlags) & 0x2)
        return m_nPlayerFlagged;
    if (int32_t(data->nSin) >= 500)
        return m_nPlayerHostile;
    return m_nPlayerDefault;
}

// Returns the strings and pictures made from the record, rebuilding them only when needed. The
// quick test uses the change count; if that moved, the fields are compared, as the count covers
// all records and most likely another one changed. Only a real difference reaches the rebuild.
HeadGUIMgr::PlayerLook& HeadGUIMgr::RenewPlayerLook(PlateTexts& plate, const CHAR_DATA* data)
{
    const uint64_t id = data->GetCharId();
    PlayerLook* look = plate.pPlayer.get();
    // The record it was last found to match, unchanged since.
    if (look && plate.nLookGeneration == m_nLookGeneration && plate.nLookId == id && m_Frame.bRecordChangesKnown &&
        look->pCheckedRecord == data && look->nCheckedAt == m_Frame.nRecordChanges)
        return *look;
    if (look && plate.nLookGeneration == m_nLookGeneration && plate.nLookId == id &&
        look->nTitleId == int32_t(data->nTitleId) && look->nVipTitles[0] == data->nVipTitleA &&
        look->nVipTitles[1] == data->nVipTitleB &&
        std::memcmp(look->szName, data->szName, sizeof(look->szName)) == 0 &&
        std::memcmp(look->szGangName, data->szGangName, sizeof(look->szGangName)) == 0 &&
        std::memcmp(look->szSpouseName, data->szSpouseName, sizeof(look->szSpouseName)) == 0) {
        NoteLookChecked(look->pCheckedRecord, look->nCheckedAt, data);
        return *look;
    }
    if (!look) {
        plate.pPlayer = std::make_unique<PlayerLook>();
        look = plate.pPlayer.get();
    }
    plate.nLookGeneration = m_nLookGeneration;
    plate.nLookId = id;
    std::memcpy(look->szName, data->szName, sizeof(look->szName));
    std::memcpy(look->szGangName, data->szGangName, sizeof(look->szGangName));
    std::memcpy(look->szSpouseName, data->szSpouseName, sizeof(look->szSpouseName));
    look->nTitleId = int32_t(data->nTitleId);
    look->nVipTitles[0] = data->nVipTitleA;
    look->nVipTitles[1] = data->nVipTitleB;

    look->TitleLine.clear();
    const int32_t titleId = look->nTitleId;
    // Read as a signed number, so a negative id means no title and leaves the line empty.
    if (titleId >= 0 && g_pDataTemplate) {
        if (const TitleTemplate* title = g_pDataTemplate->GetTitleTemplate(uint32_t(titleId))) {
            const std::u16string* name = &Widen(FieldText(title->szName), true, 0);
            // For these two titles the title's name is itself a format that takes the spouse's
            // name. Name, spouse and result use slots 0, 1 and 2, so none overwrites another while
            // it is read.
            if (titleId == 100 || titleId == 101) {
                const std::u16string& spouse = Widen(FieldText(look->szSpouseName), false, 1);
                FormatW(m_Scratch[2], name->c_str(), spouse.c_str());
                name = &m_Scratch[2];
            }
            FormatW(look->TitleLine, m_Frame.pTitleFormat->c_str(), name->c_str());
            look->nTitleColour = GetGradeColor(int32_t(title->nColor));
        }
    }

    look->Name.clear();
    const std::string_view name = FieldText(look->szName);
    KyvAnsiToWide(name.data(), name.size(), look->Name);

    for (size_t i = 0; i < 2; ++i) {
        // Id 0 is no title. For these titles nColor is used as a picture style, whereas the title
        // line above reads it as a grade; the size is kept so that drawing needs no style lookup.
        const uint32_t vip = look->nVipTitles[i];
        const TitleTemplate* title = vip != 0 && g_pDataTemplate ? g_pDataTemplate->GetTitleTemplate(vip) : nullptr;
        look->bVipShown[i] = title != nullptr;
        look->nVipStyles[i] = title ? int32_t(title->nColor) : 0;
        look->VipSizes[i] = title ? BGSize(int32_t(title->nColor)) : HUD_SIZE(0, 0);
    }

    look->GangLine.clear();
    const std::string_view gang = FieldText(look->szGangName);
    if (!gang.empty())
        FormatW(look->GangLine, m_Frame.pGangFormat->c_str(), Widen(gang, false, 0).c_str());

    // A new name asks the friend lists again.
    look->bFriendKnown = false;
    // The strings changed in place, and the new serial is what makes DrawLine notice.
    look->nSerial = NextLookSerial();
    NoteLookChecked(look->pCheckedRecord, look->nCheckedAt, data);
    return *look;
}

// Tells whether the name stands in relation 16 or 64. The search by name runs again only when the
// social object or its change serial differs, or after the look was rebuilt.
bool HeadGUIMgr::FriendMark(PlayerLook& look)
{
    CSocialitySpec* social = g_pSocialitySpec;
    if (!social)
        return false;
    if (!look.bFriendKnown || look.pSocial != social || look.nSocialSerial != social->GetChangeSerial()) {
        const std::string_view name = FieldText(look.szName);
        look.bFriendMark = social->HasRelationByName(name, 16) || social->HasRelationByName(name, 64);
        look.pSocial = social;
        look.nSocialSerial = social->GetChangeSerial();
        look.bFriendKnown = true;
    }
    return look.bFriendMark;
}

void HeadGUIMgr::DrawPlayerPlate(const CHAR_DATA* data, HOBJECT object, bool own)
{
    const uint64_t key = PlateKey(object);
    DrawPlayerPlate(key ? FindPlate(key) : nullptr, data, object, own);
}

// Order matters here: a bubble replaces the whole plate, the HP bar sits on the anchor itself, and
// the lines then climb from there with title, name and gang in turn.
void HeadGUIMgr::DrawPlayerPlate(PlateTexts* plate, const CHAR_DATA* data, HOBJECT object, bool own)
{
    if (!data || !object)
        return;
    PlatePoint anchor;
    if (!BeginObjectPlate(plate, object, anchor))
        return;
    if (own) {
        // Later casts cut off fractions, so adding a half rounds to the nearest pixel: 299.7
        // becomes 300 instead of 299.
        anchor.x += 0.5f;
        anchor.y += 0.5f;
    }
    if (m_bShowBubble && DrawBubble(data->GetCharId(), anchor))
        return;
    if (m_bShowPlayerHP)
        DrawHpBar(anchor, true, int32_t(data->nHp), int32_t(data->nMaxHp), m_Frame.pHpFrame,
                  own || IsOwnSide(data) ? m_Frame.pHpOwnSide : m_Frame.pHpOther);

    // The object is not null, so BeginObjectPlate has found or made a plate and m_pPlate can be
    // used. The plate argument may still be null here, because the plate may have just been added.
    PlayerLook& look = RenewPlayerLook(*m_pPlate, data);
    if (!look.TitleLine.empty())
        DrawLookLine(anchor, look.TitleLine, look.nSerial, look.nTitleColour);
    DrawLookLine(anchor, look.Name, look.nSerial, PlayerNameColour(data));

    // VIP title pictures left of the name, centred on the line.
    int32_t offset = 0;
    for (size_t i = 0; i < 2; ++i) {
        if (!look.bVipShown[i])
            continue;
        const HUD_SIZE size = look.VipSizes[i];
        // The offset runs from the name's edge to the picture's left edge. Widths 30 and 24 give
        // 30 + 5 = 35 and 35 + 24 = 59, side by side; the second picture alone gives 24 + 4 = 28.
        offset = offset == 0 ? (i == 0 ? size.width + 5 : size.width + 4) : offset + size.width;
        PlatePoint at = anchor;
        // Half of the 18 pixel line is 9, so a picture 30 high starts 6 pixels above the line's
        // top.
        at.y = anchor.y + 9.0f - float(size.height) / 2.0f;
        DrawIcon(at, look.nVipStyles[i], offset, size.width, 0, true);
    }
    if (int32_t(data->nPvpStatus) == 1)
        DrawIcon(anchor, kMarkerPicture, 0, 20, 0, false);
    // Placed 20 further right than the marker above, which is 20 wide, so the two do not overlap.
    // The place stays the same when the marker is absent.
    if (!own && FriendMark(look))
        DrawIcon(anchor, kRelationPicture, 20, 20, 0, false);

    // Drawn after the pictures, since this line changes both the anchor and the width they are
    // placed by.
    if (!look.GangLine.empty())
        DrawLookLine(anchor, look.GangLine, look.nSerial, m_Frame.nGangColour);

    if (int32_t(data->nStallOpen) != 0) {
        std::u16string& stall = Widen(FieldText(data->szStallName), false, 0);
        // Counts UTF-16 units: a name of 25 is cut to 20 and ends up 22 long with the two dots.
        if (stall.size() > kStallNameShown) {
            stall.resize(kStallNameShown);
            stall += u"..";
        }
        // A stall the player marked in the stall window stands out.
        const int32_t style = g_pDlgStallHost ? g_pDlgStallHost->GetStallSignStyle(data) : DlgStallHost::kSignStyle;
        m_SignFrame.SetStyle(GetHUDRes()->GetSplitStyle(style));
        if (m_pText && !stall.empty()) {
            // The shared text serves only to measure here, as the frame must be sized and drawn
            // before the line goes on top of it.
            m_pText->Assign(stall.data(), int32_t(stall.size()));
            const HUD_SIZE text = m_pText->GetSize();
            const HUD_SIZE border = m_SignFrame.GetBorderSize();
            const HUD_SIZE box(text.width + border.width, text.height + border.height);
            m_SignFrame.SetSize(box);
            const HUD_POSITION at(int32_t(anchor.x - float(box.width) / 2.0f), int32_t(anchor.y) - box.height);
            GetDrawBatcher()->SetDepth(anchor.depth);
            m_SignFrame.Draw(at, m_Frame.Screen);
            PlatePoint inside = anchor;
            // DrawLine takes 18 off again, so that much is added first. With at.y = 174, text 16
            // high and a border of 10, the box is 26 high and this gives 174 + 26 - 5 + 18 - 16 =
            // 197; the text lands on 179, half a border below the box's top.
            inside.y = float(at.y + box.height - border.height / 2) + float(kLineHeight) - float(text.height);
            DrawLine(inside, stall, kWhite);
        }
    }
}

// --- NPCs -----------------------------------------------------------------

bool HeadGUIMgr::ShowsNpc(PlateTexts* plate, const NpcInfoEntry* npc, HOBJECT object)
{
    const int32_t kind = int8_t(npc->byKind);
    // These two kinds get no plate, not even when hovered or selected.
    if (kind == 12 || kind == 17)
        return false;
    uint32_t flags = 0;
    const bool visible = ReadObjectFlags(plate, object, 0, flags) && (flags & 0x1) != 0;
    const bool pointed = object == m_hHover || object == m_hSelected;
    const uint64_t playerId = m_Frame.nPlayerId;
    const bool ownedBySelf = npc->nOwnerId == playerId;
    // Pets follow the player options by owner. A pet that is not visible can still get a plate if
    // it belongs to another player: the option for others must be on and the owner must not have a
    // stall open.
    if (kind == kNpcPet) {
        if (visible)
            return pointed || (ownedBySelf ? m_nShowSelf != 0 : m_nShowOthers != 0);
        if (ownedBySelf)
            return false;
        const CHAR_DATA* owner = g_pServerObjectMgr->GetCharData(npc->nOwnerId);
        if (owner && int32_t(owner->nStallOpen) != 0)
            return false;
        return m_nShowOthers != 0;
    }
    if (!visible)
        return false;
    // Hovering or selecting overrides the options, but only after the visibility test, so a hidden
    // NPC stays without a plate.
    if (pointed)
        return true;
    if (kind == kNpcPartner)
        return ownedBySelf ? m_nShowSelf != 0 : m_nShowOthers != 0;
    return m_nShowNpc != 0;
}

uint32_t HeadGUIMgr::NpcNameColour(uint64_t id, const NpcInfoEntry* npc) const
{
    if (g_pTussleStateMgr && g_pTussleStateMgr->IsInArena())
        return g_pTussleStateMgr->IsEnemy(g_pServerObjectMgr->GetNpcOwnerId(id)) ? m_nPlayerHostile
                                                                                  : m_nPlayerDefault;
    switch (int8_t(npc->byKind)) {
    case 3: return npc->byVariant != 0 ? m_nNpcVariant : m_nNpcDefault;
    case 4: return m_nNpcKind4;
    case 5: return m_nNpcKind5;
    default: return m_nNpcDefault;
    }
}

void HeadGUIMgr::DrawNpc(PlateTexts* plate, const ClientObjectRegistryEntry& entry)
{
    // Players and NPCs share the plate's one kept record, so the test passes true to refuse a
    // pointer that was kept for a player.
    const NpcInfoEntry* npc = nullptr;
    if (plate && IsRecordCurrent(plate->Record, entry.nServerId, true)) {
        npc = static_cast<const NpcInfoEntry*>(plate->Record.pRecord);
    } else {
        npc = m_Frame.pObjects->GetNpcData(entry.nServerId);
        if (plate)
            KeepRecord(plate->Record, entry.nServerId, true, npc);
    }
    if (npc && ShowsNpc(plate, npc, entry.hObject))
        DrawNpcPlate(plate, entry.nServerId, npc, entry.hObject);
}

// Works like RenewPlayerLook with the NPC's name, title and template. The size checks above the
// comparison matter because the copied arrays are compared and filled by the look's own sizes.
HeadGUIMgr::NpcLook& HeadGUIMgr::RenewNpcLook(PlateTexts& plate, uint64_t id, const NpcInfoEntry* npc)
{
    static_assert(sizeof(NpcLook::szName) == sizeof(NpcInfoEntry::szName));
    static_assert(sizeof(NpcLook::szTitle) == sizeof(NpcInfoEntry::szTitle));
    NpcLook* look = plate.pNpc.get();
    if (look && plate.nLookGeneration == m_nLookGeneration && plate.nLookId == id && m_Frame.bRecordChangesKnown &&
        look->pCheckedRecord == npc && look->nCheckedAt == m_Frame.nRecordChanges)
        return *look;
    if (look && plate.nLookGeneration == m_nLookGeneration && plate.nLookId == id &&
        look->nTemplateId == npc->nTemplateId && std::memcmp(look->szName, npc->szName, sizeof(look->szName)) == 0 &&
        std::memcmp(look->szTitle, npc->szTitle, sizeof(look->szTitle)) == 0) {
        NoteLookChecked(look->pCheckedRecord, look->nCheckedAt, npc);
        return *look;
    }
    if (!look) {
        plate.pNpc = std::make_unique<NpcLook>();
        look = plate.pNpc.get();
    }
    plate.nLookGeneration = m_nLookGeneration;
    plate.nLookId = id;
    std::memcpy(look->szName, npc->szName, sizeof(look->szName));
    std::memcpy(look->szTitle, npc->szTitle, sizeof(look->szTitle));
    look->nTemplateId = npc->nTemplateId;
    look->Name.clear();
    look->Title.clear();
    const std::string_view name = FieldText(look->szName), title = FieldText(look->szTitle);
    KyvAnsiToWide(name.data(), name.size(), look->Name);
    KyvAnsiToWide(title.data(), title.size(), look->Title);
    const NpcTemplate* data = g_pDataTemplate ? g_pDataTemplate->GetNpcTemplate(npc->nTemplateId) : nullptr;
    // The template's value doubles as the picture style to show beside the name; 0 or a missing
    // template means no picture.
    look->nFuncFlag = data ? int32_t(data->iFuncFlagID) : 0;
    look->pFuncSet = look->nFuncFlag != 0 ? BGSet(look->nFuncFlag) : nullptr;
    // No kind handled by OwnerLine is 0, so the owner's line is composed anew. It must be, because
    // a pet's line contains the name that has just been replaced.
    look->nOwnerKind = 0;
    look->nSerial = NextLookSerial();
    NoteLookChecked(look->pCheckedRecord, look->nCheckedAt, npc);
    return *look;
}

// Returns the line with the owner's name, made again only when the kind or that name changed. The
// owner is compared by name rather than by id, since the name is all the line shows of them.
const std::u16string& HeadGUIMgr::OwnerLine(NpcLook& look, int32_t kind, const CHAR_DATA* owner)
{
    static_assert(sizeof(NpcLook::szOwnerName) == sizeof(CHAR_DATA::szName));
    if (look.nOwnerKind == kind && std::memcmp(look.szOwnerName, owner->szName, sizeof(look.szOwnerName)) == 0)
        return look.OwnerLine;
    look.nOwnerKind = kind;
    std::memcpy(look.szOwnerName, owner->szName, sizeof(look.szOwnerName));
    const std::u16string& ownerName = Widen(FieldText(look.szOwnerName), false, 1);
    if (kind == kNpcPet)
        FormatW(look.OwnerLine, GetHUDString("IDS_CONNECT_TWOSTRING").c_str(), ownerName.c_str(), look.Name.c_str());
    else
        FormatW(look.OwnerLine, GetHUDString("IDS_STRING_FELLOW").c_str(), ownerName.c_str());
    // One serial covers all lines of the look, so the unchanged ones are compared by their
    // characters once more and keep their layout.
    look.nSerial = NextLookSerial();
    return look.OwnerLine;
}

void HeadGUIMgr::DrawNpcPlate(PlateTexts* plate, uint64_t id, const NpcInfoEntry* npc, HOBJECT object)
{
    PlatePoint anchor;
    if (!BeginObjectPlate(plate, object, anchor))
        return;
    if (m_bShowBubble && DrawBubble(id, anchor))
        return;
    const int32_t kind = int8_t(npc->byKind);
    const int32_t current = int32_t(npc->nHp);
    const int32_t maximum = int32_t(npc->nMaxHp);
    // A pet's and a partner's lines are kept as an NPC's are, with the line
    // of the owner's name.
    if (kind == kNpcPet) {
        const CHAR_DATA* owner = g_pServerObjectMgr->GetCharData(npc->nOwnerId);
        // A pet whose owner has no record is left without bar and lines.
        if (!owner)
            return;
        if (m_bShowPlayerHP)
            DrawHpBar(anchor, false, current, maximum, m_Frame.pHpFrame,
                      IsOwnSide(owner) ? m_Frame.pHpOwnSide : m_Frame.pHpOther);
        NpcLook& look = RenewNpcLook(*m_pPlate, id, npc);
        DrawLookLine(anchor, look.Title, look.nSerial, kWhite);
        // Fetched before the call below, not inside it: OwnerLine may renew look.nSerial, and the
        // order in which arguments are evaluated is not fixed, so the old serial could be passed.
        const std::u16string& ownerLine = OwnerLine(look, kind, owner);
        DrawLookLine(anchor, ownerLine, look.nSerial, PlayerNameColour(owner));
        if (int32_t(owner->nPvpStatus) == 1)
            DrawIcon(anchor, kMarkerPicture, 0, 20, 0, false);
        return;
    }
    if (kind == kNpcPartner) {
        NpcLook& look = RenewNpcLook(*m_pPlate, id, npc);
        DrawLookLine(anchor, look.Title, look.nSerial, kWhite);
        const CHAR_DATA* owner = g_pServerObjectMgr->GetCharData(npc->nOwnerId);
        // Without owner or partner details the plate ends with the title already drawn.
        if (!owner || !g_pDaoFellow || !g_pDaoFellow->GetPartnerDetail(npc->nOwnerId))
            return;
        const uint32_t colour = NpcNameColour(id, npc);
        const std::u16string& ownerLine = OwnerLine(look, kind, owner);
        DrawLookLine(anchor, ownerLine, look.nSerial, colour);
        DrawLookLine(anchor, look.Name, look.nSerial, colour);
        return;
    }
    if (m_bShowNpcHP && kind != 1 && kind != 11 && kind != 19 && kind != 20) {
        // State -1 picks the separate frame and fill for the bar; without the NPC spec the
        // ordinary ones are used.
        const bool taggedByOthers = g_pNpcSpec && g_pNpcSpec->GetNpcOwnerState(id) == -1;
        DrawHpBar(anchor, false, current, maximum, taggedByOthers ? m_Frame.pHpFrameTagged : m_Frame.pHpNpcFrame,
                  taggedByOthers ? m_Frame.pHpTagged : m_Frame.pHpOther);
    }
    const NpcLook& look = RenewNpcLook(*m_pPlate, id, npc);
    DrawLookLine(anchor, look.Title, look.nSerial, kWhite);
    DrawLookLine(anchor, look.Name, look.nSerial, NpcNameColour(id, npc));
    if (look.nFuncFlag != 0) {
        if (const HUDBGTextureSet* set = look.pFuncSet) {
            m_Icon.SetStyle(set);
            m_Icon.SetState(0);
            // Puts the 64 by 64 picture left of the name with its bottom level with the line's.
            // For an anchor of (400, 200) and a name 100 by 18 that is x = 400 - 50 - 64 = 286 and
            // y = 200 - 46 = 154, ending at 218.
            const HUD_POSITION at(int32_t(anchor.x - float(m_nLastLineWidth) / 2.0f - 64.0f),
                                  int32_t(anchor.y - float(64 - m_nLastLineHeight)));
            GetDrawBatcher()->SetDepth(anchor.depth);
            m_Icon.Draw(at, HUD_RECT(at.x, at.y, 64, 64));
        }
    }
}

// --- dropped items and interactive models --------------------------------------

void HeadGUIMgr::DrawDroppedItem(const ClientObjectRegistryEntry& entry)
{
    const ItemEntry* item = g_pServerObjectMgr->GetSceneItemData(entry.nServerId);
    const ItemTemplate* data = item && g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(item->nTemplateId) : nullptr;
    // Without the item or its template nothing can be written, so this returns before a plate is
    // looked up or made.
    if (!data)
        return;
    PlatePoint anchor;
    if (!BeginObjectPlate(entry.hObject, anchor))
        return;
    const std::u16string& name = Widen(FieldText(data->szName), true, 0);
    const int32_t count = int32_t(item->nStackCount);
    // Slot 3, because the name in slot 0 is still read while the line is formatted.
    std::u16string& line = m_Scratch[3];
    if (count >= 2)
        FormatW(line, u"%s *%d", name.c_str(), count);
    else
        FormatW(line, u"%s", name.c_str());
    DrawLine(anchor, line, GetGradeColor(data->iQuality));
}

void HeadGUIMgr::DrawActiveModel(const ClientObjectRegistryEntry& entry)
{
    const ModelInfoEntry* model = g_pServerObjectMgr->GetActiveModelData(entry.nServerId);
    if (!model)
        return;
    const int32_t contest = int32_t(model->nValue4);
    // A model with a contest id is shown whether usable or not; any other must be usable.
    if (contest <= 0 && !IsActiveModelUsable(model))
        return;
    PlatePoint anchor;
    if (!BeginObjectPlate(entry.hObject, anchor))
        return;
    const std::string_view name = FieldText(model->szText1);
    if (contest > 0) {
        const PvpContestEntry* score =
            g_pPVPContestDao ? g_pPVPContestDao->GetCurrentMapScore(uint32_t(contest)) : nullptr;
        if (!score)
            return;
        const int32_t mode = int32_t(score->nMode);
        const int32_t state = int32_t(score->nState);
        // Widened to 64 bits so that the differences below cannot overflow.
        const int64_t start = int32_t(score->nStartTime);
        const int64_t end = int32_t(score->nEndTime);
        if (mode == 1 && state == 3) {
            // Moves the anchor above the 6 pixel strip, so the lines that follow do not cover it.
            anchor.y -= 6.0f;
            DrawQuad(anchor.x - 40.0f, anchor.y, 80.0f, 6.0f, StyleColour(1271), anchor.depth);
            // A strip whose end is not after its start has no fill.
            if (end > start) {
                // Server time is divided by 1000 to match the unit of start and end.
                const int64_t now = g_pSystemInfoSpec ? int64_t(g_pSystemInfoSpec->GetServerTime() / 1000) : 0;
                const int64_t elapsed = std::clamp<int64_t>(now - start, 0, end - start);
                // With start 1000, end 1100 and now 1025, 25 * 80 / 100 fills 20 of the 80 pixels.
                // The clamp keeps the fill within the strip before the start and after the end.
                const float width = float(elapsed) * 80.0f / float(end - start);
                DrawQuad(anchor.x - 40.0f, anchor.y, width, 6.0f, StyleColour(1270), anchor.depth);
            }
        }
        DrawLine(anchor, Widen(name, false, 0), kWhite);
        DrawLine(anchor, Widen(FieldText(score->szText), false, 0), kWhite);
        const int32_t stateStyles[] = {1272, 1273, 1274, 1275};
        DrawLine(anchor, GetPvpPointStateName(state),
                 state >= 1 && state <= 4 ? StyleColour(stateStyles[state - 1]) : kWhite);
        DrawLine(anchor, Widen(FieldText(score->szName), false, 0), kWhite);
        return;
    }
    const ModelTemplate* data = g_pDataTemplate ? g_pDataTemplate->GetModelTemplate(model->nValue3) : nullptr;
    // The tip replaces the plain lines only while the pointer is on the model. The tests here are
    // also what lets DrawGatherTip use the templates without checking them again.
    if (entry.hObject == m_hHover && data && data->nSpellId1 != 0) {
        DrawGatherTip(anchor, model);
        return;
    }
    DrawLine(anchor, Widen(name, false, 0), kWhite);
    DrawLine(anchor, Widen(FieldText(model->szText2), false, 0), kWhite);
}

void HeadGUIMgr::DrawGatherTip(PlatePoint& anchor, const ModelInfoEntry* model)
{
    const ModelTemplate* data = g_pDataTemplate->GetModelTemplate(model->nValue3);
    const int32_t node = int32_t(data->nSpellId1);
    const int32_t level = int32_t(data->nSpellId2);
    const std::u16string spell = Wide(FieldText(data->szSpellName), true);
    const std::u16string tool = Wide(FieldText(data->szToolName), true);
    std::u16string nodeLine, levelLine, timeLine, toolLine;
    FormatW(nodeLine, GetHUDString("IDS_GUI_MODEL_COLLECT_REQ_SPELLNODE").c_str(), spell.c_str());
    FormatW(levelLine, GetHUDString("IDS_GUI_MODEL_COLLECT_REQ_SPELLLEVEL").c_str(), level);
    // With no time given the line stays empty and is left out of the width below.
    if (data->nSpellId4 != 0)
        FormatW(timeLine, GetHUDString("IDS_GUI_MODEL_COLLECT_REQ_CONSUME_TIME").c_str(), int32_t(data->nSpellId4));
    FormatW(toolLine, GetHUDString("IDS_GUI_MODEL_COLLECT_REQ_TOOL").c_str(), tool.c_str());

    int32_t nodeStyle = 1283, levelStyle = 1283, timeStyle = 1283;
    // A node the book holds at any level is learned.
    if (g_pSpellSpec && g_pSpellSpec->HasSpellNode(node) != 0) {
        nodeStyle = 1281;
        // The higher levels are asked first, so the highest one held decides. For a required level
        // 3, holding 5 gives 1287, 4 gives 1282, and 3 alone gives 1280; without level 3 it stays
        // 1283.
        if (!g_pSpellSpec->HasSpellNodeLevel(node, level))
            levelStyle = 1283;
        else if (g_pSpellSpec->HasSpellNodeLevel(node, level + 2))
            levelStyle = 1287;
        else if (g_pSpellSpec->HasSpellNodeLevel(node, level + 1))
            levelStyle = 1282;
        else
            levelStyle = 1280;
        // Any record of the node with some proficiency is enough for the learned colour on the
        // time line.
        for (const auto& [spell, record] : g_pSpellSpec->GetSpellBook())
            if (int32_t(record.nNodeId) == node && record.nProficiency != 0)
                timeStyle = 1281;
    }

    const std::u16string name = Wide(FieldText(model->szText1), false);
    int32_t widest = 0;
    // All lines are measured before any is drawn, because the frame behind them needs the widest
    // one first.
    for (const std::u16string* line : std::initializer_list<const std::u16string*>{&nodeLine, &levelLine, &timeLine, &toolLine, &name}) {
        if (!m_pText || line->empty())
            continue;
        m_pText->Assign(line->data(), int32_t(line->size()));
        widest = std::max(widest, m_pText->GetSize().width);
    }
    m_BubbleFrame.SetStyle(GetHUDRes()->GetSplitStyle(1011));
    const HUD_SIZE border = m_BubbleFrame.GetBorderSize();
    // 90 is room for five lines of 18, the most this tip has; it stays the same when the time line
    // is empty.
    const HUD_SIZE box(widest + border.width, border.height + 90);
    m_BubbleFrame.SetSize(box);
    // The box reaches half a border below the anchor, so the lines that climb from the anchor sit
    // between its upper and lower border.
    const HUD_POSITION at(int32_t(anchor.x - float(box.width) / 2.0f),
                          int32_t(anchor.y + float(border.height) / 2.0f) - box.height);
    GetDrawBatcher()->SetDepth(anchor.depth);
    m_BubbleFrame.Draw(at, m_Frame.Screen);
    // Lines stack upwards, so the last one is written first and the name ends up on top.
    DrawLine(anchor, toolLine, kWhite);
    DrawLine(anchor, timeLine, StyleColour(timeStyle));
    DrawLine(anchor, levelLine, StyleColour(levelStyle));
    DrawLine(anchor, nodeLine, StyleColour(nodeStyle));
    DrawLine(anchor, name, kWhite);
}

// --- speech bubbles -----------------------------------------------------------

namespace {

constexpr int32_t kBubbleRefused = 0x1 | 0x10 | 0x80 | 0x2000 | 0x4000 | 0x100000;
constexpr int32_t kBubbleWidth = 194;
constexpr int32_t kBubbleHeight = 160;

// The look every String element of a bubble's content takes: the bubble's
// colour and font, a blank where it has no text. The readers take it from
// here; the document keeps its own attributes.
RichStringLook BubbleLook()
{
    RichStringLook look;
    // Falls back to white when the sheets lack the colour.
    look.colour = GetHUDRes()->GetColorStyle(1253) ? StyleColour(1253) : 0xFFFFFFFFu;
    look.forceColour = true;
    look.fontStyle = 1011;
    return look;
}

// The chat markup read for a bubble (false when it is nested too deep, does
// not parse or has no "Content").
bool ReadBubbleMarkup(const char* markup, TiXmlDocument& document)
{
    if (!ParseXmlText(document, markup, TIXML_ENCODING_UTF8, kRichMaxNesting))
        return false;
    return document.FirstChildElement("Content") != nullptr;
}

} // namespace

bool HeadGUIMgr::TakesBubble(int32_t channelFlags)
{
    // One of the bits 0x6 is needed and none of the refused ones may be set: 0x2 passes, 0x12
    // fails because of 0x10, and 0x8 fails for lack of either wanted bit.
    return (channelFlags & 0x6) && !(channelFlags & kBubbleRefused);
}

bool HeadGUIMgr::AddBubble(uint64_t speaker, int32_t channelFlags, const char* markup)
{
    if (!TakesBubble(channelFlags) || !markup)
        return false;
    TiXmlDocument document;
    const bool read = ReadBubbleMarkup(markup, document);
    // Markup that could not be read is passed on as null, for which ShowBubble returns false.
    return ShowBubble(speaker, channelFlags, read ? &document : nullptr);
}

// For callers that have parsed the message already. The document is checked for its content
// element here, since it did not pass through ReadBubbleMarkup.
bool HeadGUIMgr::AddBubble(uint64_t speaker, int32_t channelFlags, const TiXmlDocument& parsed)
{
    if (!TakesBubble(channelFlags))
        return false;
    const bool read = parsed.FirstChildElement("Content") != nullptr;
    return ShowBubble(speaker, channelFlags, read ? &parsed : nullptr);
}

bool HeadGUIMgr::ShowBubble(uint64_t speaker, int32_t channelFlags, const TiXmlDocument* document)
{
    CHUDRichLabel* window = nullptr;
    // A speaker has at most one bubble, so a new message reuses the window already there.
    // Otherwise one comes from the pool, and a new one is made only when the pool is empty.
    auto found = m_Bubbles.find(speaker);
    if (found != m_Bubbles.end()) {
        window = found->second.pWindow;
    } else if (!m_FreeBubbles.empty()) {
        window = m_FreeBubbles.back();
        m_FreeBubbles.pop_back();
    } else {
        window = new CHUDRichLabel(nullptr, -1, HUD_RECT(0, 0, kBubbleWidth, kBubbleHeight));
        m_AllBubbles.push_back(window);
    }
    window->Clear();
    bool appended = false;
    if (document) {
        // Back to full size before the text is laid out, because the last use shrank the window to
        // its content.
        window->SetSize(HUD_SIZE(kBubbleWidth, kBubbleHeight));
        // Another player's text: only the chat's own tags, in the bubble's
        // look.
        const RichStringLook look = BubbleLook();
        appended = window->AppendDocument(*document, kRichEditTags, nullptr, &look) != 0;
    }
    if (!appended) {
        // Only a window taken for this call goes back to the pool; one that belongs to the
        // speaker's entry must not be listed as free.
        if (found == m_Bubbles.end())
            m_FreeBubbles.push_back(window);
        return false;
    }
    const HUD_SIZE* content = window->GetContentSize();
    // Shrinks the frame to short messages, while longer ones are held at 160 high.
    window->SetSize(HUD_SIZE(content->width, std::min(content->height, kBubbleHeight)));
    // A pooled window may serve speakers out of sight for many lines: its
    // first draw in sight takes no memory then.
    window->MakeDrawRoom();
    Bubble bubble{channelFlags, window};
    // Fills in the birth time and end number, so it must run before the bubble is copied into the
    // map.
    ScheduleBubbleEnd(speaker, bubble);
    if (found != m_Bubbles.end()) {
        // The speaker keeps its window: the plates' links stay right.
        found->second = bubble;
        return true;
    }
    // Plates may have kept the answer that this speaker has no bubble; the count makes them look
    // again.
    BubbleCameOrWent(speaker);
    if (!m_SpareBubbleEntries.empty()) {
        auto entry = std::move(m_SpareBubbleEntries.back());
        m_SpareBubbleEntries.pop_back();
        // Reuses the map node of an ended bubble with a new key, which saves an allocation. The
        // key is known to be absent, so the insert takes the node.
        entry.key() = speaker;
        entry.mapped() = bubble;
        m_Bubbles.insert(std::move(entry));
    } else {
        m_Bubbles.emplace(speaker, bubble);
    }
    return true;
}

namespace {

// The heap's order: the end due soonest on top.
struct EndsLater {
    template <typename End>
    bool operator()(const End& a, const End& b) const
    {
        // The standard heap keeps its greatest element on top, so the comparison is turned round.
        // Ends at 10 + 5 = 15 and 12 + 2 = 14 put the second on top.
        return a.dBorn + double(a.fLife) > b.dBorn + double(b.fLife);
    }
};

uint32_t BubbleSlot(uint64_t speaker, size_t slots)
{
    speaker ^= speaker >> 33;
    speaker *= 0xFF51AFD7ED558CCDull;
    speaker ^= speaker >> 33;
    // Several speakers may share a slot. That costs a plate an extra lookup now and then but
    // cannot give a wrong answer, since FindBubble also compares the id.
    return uint32_t(speaker % slots);
}

} // namespace

void HeadGUIMgr::ScheduleBubbleEnd(uint64_t speaker, Bubble& bubble)
{
    bubble.dBorn = m_dBubbleClock;
    // Ties the bubble to its newest end. Earlier ends of the same speaker stay in the heap, and
    // UpdateBubbles passes over them by this number.
    bubble.nEnd = ++m_nBubbleEnds;
    const float life = BubbleLife(bubble.nFlags);
    m_BubbleEnds.push_back(BubbleEnd{bubble.dBorn, life, bubble.nEnd, speaker});
    std::push_heap(m_BubbleEnds.begin(), m_BubbleEnds.end(), EndsLater{});
}

void HeadGUIMgr::BubbleCameOrWent(uint64_t speaker)
{
    ++m_BubbleSlotChanges[BubbleSlot(speaker, kBubbleSlots)];
}

uint32_t HeadGUIMgr::BubbleSlotChanges(uint64_t speaker) const
{
    return m_BubbleSlotChanges[BubbleSlot(speaker, kBubbleSlots)];
}

void HeadGUIMgr::UpdateBubbles()
{
    // Every bubble ages by the frame time; only the ends that are due are
    // looked at.
    m_dBubbleClock += g_pLTClient ? g_pLTClient->GetFrameTime() : 0.0f;
    while (!m_BubbleEnds.empty()) {
        const BubbleEnd end = m_BubbleEnds.front();
        // The top is the end due soonest, so the first one not yet due ends the loop.
        if (!(m_dBubbleClock - end.dBorn > double(end.fLife)))
            break;
        std::pop_heap(m_BubbleEnds.begin(), m_BubbleEnds.end(), EndsLater{});
        m_BubbleEnds.pop_back();
        auto it = m_Bubbles.find(end.nSpeaker);
        // Gone already, or the speaker said something since.
        if (it == m_Bubbles.end() || it->second.nEnd != end.nEnd)
            continue;
        Bubble& bubble = it->second;
        bubble.pWindow->Clear();
        if (std::find(m_FreeBubbles.begin(), m_FreeBubbles.end(), bubble.pWindow) == m_FreeBubbles.end())
            m_FreeBubbles.push_back(bubble.pWindow);
        // The node is kept for the next speaker rather than freed.
        m_SpareBubbleEntries.push_back(m_Bubbles.extract(it));
        BubbleCameOrWent(end.nSpeaker);
    }
}

// Ends all bubbles at once but keeps windows and map nodes for reuse, unlike Term, which deletes
// the windows.
void HeadGUIMgr::ClearBubbles()
{
    for (auto& [id, bubble] : m_Bubbles) {
        bubble.pWindow->Clear();
        m_FreeBubbles.push_back(bubble.pWindow);
    }
    while (!m_Bubbles.empty())
        m_SpareBubbleEntries.push_back(m_Bubbles.extract(m_Bubbles.begin()));
    // With no bubble left, the pending ends have nothing to end. All slots are then counted up, so
    // each plate drops its kept window.
    m_BubbleEnds.clear();
    for (uint32_t& changes : m_BubbleSlotChanges)
        ++changes;
}

CHUDRichLabel* HeadGUIMgr::FindBubble(uint64_t id)
{
    // Outside a plate there is nowhere to keep the answer, so the map is asked directly.
    if (!m_pPlate) {
        auto found = m_Bubbles.find(id);
        return found == m_Bubbles.end() ? nullptr : found->second.pWindow;
    }
    // The plate keeps what it found until a bubble of a speaker of the
    // id's slot comes or goes.
    const uint32_t changes = BubbleSlotChanges(id);
    if (!m_pPlate->bBubbleKnown || m_pPlate->nBubbleSerial != changes || m_pPlate->nBubbleId != id) {
        auto found = m_Bubbles.find(id);
        // Null is kept as well, which spares silent speakers, usually the greater number, a map
        // lookup per frame.
        m_pPlate->pBubble = found == m_Bubbles.end() ? nullptr : found->second.pWindow;
        m_pPlate->bBubbleKnown = true;
        m_pPlate->nBubbleSerial = changes;
        m_pPlate->nBubbleId = id;
    }
    return m_pPlate->pBubble;
}

// True tells the caller to leave out the rest of the plate. The anchor is taken by value, so
// moving it here does not shift the caller's lines.
bool HeadGUIMgr::DrawBubble(uint64_t id, PlatePoint anchor)
{
    CHUDRichLabel* window = FindBubble(id);
    if (!window)
        return false;
    // Each plate's bubble has a frame of its own, which keeps its pieces
    // laid out and placed while the bubble's size and place stay.
    CHUDSplitFrame* frame = &m_BubbleFrame;
    if (m_pPlate) {
        if (!m_pPlate->pBubbleFrame)
            m_pPlate->pBubbleFrame = std::make_unique<CHUDSplitFrame>();
        frame = m_pPlate->pBubbleFrame.get();
    }
    frame->SetStyle(m_Frame.pBubbleStyle);
    const HUD_SIZE size = window->GetSize();
    const HUD_SIZE border = frame->GetBorderSize();
    const HUD_SIZE box(size.width + border.width, size.height + border.height);
    frame->SetSize(box);
    // Makes room for the tail between the anchor point and the frame's lower edge.
    anchor.y -= float(m_BubbleTail.GetSize().height);
    const HUD_POSITION at(int32_t(anchor.x - float(box.width) / 2.0f), int32_t(anchor.y) - box.height);
    CHUDDrawBatcher* batcher = GetDrawBatcher();
    batcher->SetDepth(anchor.depth);
    frame->Draw(at, m_Frame.Screen);
    window->SetPos(HUD_POSITION(at.x + border.width / 2, at.y + border.height / 2));
    CHUDRenderMessage message(HUD_POSITION(0, 0), m_Frame.Screen, 0);
    // Set again before each of the three parts, so that frame, text and tail share the anchor's
    // depth whatever the part before left behind.
    batcher->SetDepth(anchor.depth);
    window->Render(&message);
    batcher->SetDepth(anchor.depth);
    // The tail starts a quarter of the text's width left of the anchor and 4 pixels above the
    // frame's lower edge, so the two overlap without a gap.
    m_BubbleTail.Draw(HUD_POSITION(int32_t(anchor.x - float(size.width) / 4.0f), int32_t(anchor.y) - 4), m_Frame.Screen);
    return true;
}
