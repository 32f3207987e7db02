/*
 * Sets up a grid surface on the server and describes it to the engine in one effect message. At
 * pre-create the grid and its modifiers read their properties; at the initial update the grid sets
 * its extents and limits its cell counts. When all objects exist, PlaceModifiers turns the
 * position and extents of each named modifier into a range of grid cells, and WriteEffectData
 * writes everything out. That order matters: the cell ranges depend on the limited counts, and the
 * modifiers must exist before they can be found by name. A grid restored from a save skips the
 * placement and the message.
 */
#include "PolyGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "EngineInterfaces.h"
#include "EngineTypes.h"
#include "FrameUtil.h"
#include "MessageFields.h"
#include "ServerUtilities.h"
#include "iltphysics.h"
#include "iltserver.h"

namespace {

constexpr uint32_t kPolyGridFlags = 0x1000001;

// The target changes only if the property was read, so a missing property leaves the member's
// earlier value in place. The other readers here work the same way.
void ReadReal(const char* name, float& target)
{
    float value = 0.0f;
    if (g_pClassLTServer->GetPropReal(name, &value) == LT_OK)
        target = value;
}

void ReadFlag(const char* name, uint8_t& target)
{
    bool value = false;
    if (g_pClassLTServer->GetPropBool(name, &value) == LT_OK)
        target = value ? 1 : 0;
}

// The value is cut to the target's width: 300 read into an 8-bit target is kept as 44.
template <typename T>
void ReadLong(const char* name, T& target)
{
    int32_t value = 0;
    if (g_pClassLTServer->GetPropLongInt(name, &value) == LT_OK)
        target = T(value);
}

// An empty text counts as missing and does not overwrite the earlier value.
void ReadText(const char* name, std::string& target)
{
    char text[kGenericPropStringLength] = {};
    if (g_pClassLTServer->GetPropString(name, text, sizeof(text)) == LT_OK && text[0])
        target = text;
}

// A cell bound, kept to [low, high] while it is still a real.
uint16_t CellBound(double value, double low, double high)
{
    // Written as a negated comparison so that a NaN, which fails every comparison, also ends up at
    // low. The cast below needs a value in range, as converting any other real to an integer is
    // undefined.
    if (!(value >= low))
        value = low;
    if (value > high)
        value = high;
    return uint16_t(int64_t(value));
}

} // namespace

uint32_t PolyGridModifier::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    // Properties are read only for an object that comes from the world file; one created in
    // another way keeps the values it has.
    if (code == MID_PRECREATE && parameter == PRECREATE_WORLDFILE && g_pClassLTServer) {
        LTVector dims;
        if (g_pClassLTServer->GetPropVector("Dims", &dims) == LT_OK)
            m_vDims = dims;
        float amount = 0.0f;
        if (g_pClassLTServer->GetPropReal("AccelAmount", &amount) == LT_OK)
            m_fAccelAmount = amount;
        int32_t points = 0;
        if (g_pClassLTServer->GetPropLongInt("NumAccelPoints", &points) == LT_OK)
            m_nNumAccelPoints = uint32_t(points);
        bool enabled = false;
        if (g_pClassLTServer->GetPropBool("StartEnabled", &enabled) == LT_OK)
            m_bStartEnabled = enabled ? 1 : 0;
    } else if (code == MID_INITIALUPDATE) {
        ScheduleObjectUpdate(m_hObject, 0.0f);
    }
    return BaseClass::EngineMessageFn(code, data, parameter);
}

uint32_t PolyGrid::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    switch (code) {
    case MID_PRECREATE:
        // Unlike the modifier, the grid also reads its properties when it is created from a
        // property string or in the normal way.
        if ((parameter == PRECREATE_WORLDFILE || parameter == PRECREATE_STRINGPROP || parameter == PRECREATE_NORMAL) &&
            g_pClassLTServer) {
            // The flags go into the creation record, which the base class still gets to see at the
            // end of this method.
            if (auto* record = static_cast<ObjectCreateStruct*>(data))
                record->m_Flags = kPolyGridFlags;
            ReadProps();
        }
        break;
    case MID_INITIALUPDATE:
        // Noted for MID_ALLOBJECTSCREATED, which then neither places modifiers nor sets a new
        // effect message.
        if (parameter == INITIALUPDATE_SAVEGAME) {
            m_bRestored = 1;
        } else if (m_nNumPoliesX >= 2 && m_nNumPoliesY >= 2) {
            // Reached only with at least 2 cells each way. A smaller grid gets no extents here,
            // and its counts are left as they were read.
            if (g_pLTPhysics)
                g_pLTPhysics->SetObjectDims(m_hObject, &m_vDims, 0);
            // The limit has to be applied before PlaceModifiers runs, since the size of a cell
            // follows from the count.
            if (m_nNumPoliesX > kMaxPolies)
                m_nNumPoliesX = kMaxPolies;
            if (m_nNumPoliesY > kMaxPolies)
                m_nNumPoliesY = kMaxPolies;
        }
        break;
    case MID_ALLOBJECTSCREATED:
        if (!m_bRestored && g_pClassLTServer) {
            // The message contains the modifier areas and the enable mask, so both must be filled
            // in before it is written.
            PlaceModifiers();
            CMessageRef message;
            message.Create();
            if (message.Writer()) {
                WriteEffectData(message.Writer());
                CMessageRef read;
                message.GetRead(read);
                if (read.Reader())
                    g_pClassLTServer->SetObjectEffectMessage(m_hObject, read.Reader());
            }
        }
        ScheduleObjectUpdate(m_hObject, 0.0f);
        break;
    default:
        break;
    }
    return BaseClass::EngineMessageFn(code, data, parameter);
}

void PolyGrid::ReadProps()
{
    ReadText("SpriteSurfaceName", m_SpriteSurfaceName);
    ReadText("EnvMapName", m_EnvMapName);
    ReadText("DampenImage", m_DampenImage);
    // Only the first entry spells out the pair type; the others take theirs from it. Each name
    // goes with the member it fills.
    for (auto [name, target] : {std::pair{"Dims", &m_vDims}, {"Color1", &m_vColor1}, {"Color2", &m_vColor2}}) {
        LTVector value;
        if (g_pClassLTServer->GetPropVector(name, &value) == LT_OK)
            *target = value;
    }
    ReadReal("XScaleMin", m_fXScaleMin);
    ReadReal("XScaleMax", m_fXScaleMax);
    ReadReal("YScaleMin", m_fYScaleMin);
    ReadReal("YScaleMax", m_fYScaleMax);
    ReadReal("XScaleDuration", m_fXScaleDuration);
    ReadReal("YScaleDuration", m_fYScaleDuration);
    ReadReal("XPan", m_fXPan);
    ReadReal("YPan", m_fYPan);
    ReadReal("Alpha", m_fAlpha);
    ReadReal("DampenScale", m_fDampenScale);
    ReadReal("TimeScale", m_fTimeScale);
    ReadReal("SpringCoeff", m_fSpringCoeff);
    ReadReal("ModelDisplace", m_fModelDisplace);
    ReadReal("MinFrameRate", m_fMinFrameRate);
    ReadReal("BaseReflection", m_fBaseReflection);
    ReadReal("VolumeIOR", m_fVolumeIOR);
    ReadReal("FarZ", m_fFarZ);
    ReadFlag("Additive", m_bAdditive);
    ReadFlag("Multiply", m_bMultiply);
    ReadFlag("Fresnel", m_bFresnel);
    ReadFlag("BackfaceCull", m_bBackfaceCull);
    ReadFlag("NormalMapSprite", m_bNormalMapSprite);
    ReadFlag("RenderEarly", m_bRenderEarly);
    ReadLong("EffectID", m_nEffectId);
    ReadLong("NumPoliesX", m_nNumPoliesX);
    ReadLong("NumPoliesY", m_nNumPoliesY);
    ReadLong("NumStartupFrames", m_nNumStartupFrames);
    ReadLong("SurfaceType", m_nSurfaceType);
    // The property names count from 1 and the array from 0: Ring1Rate fills entry 0 and Ring4Rate
    // entry 3. The modifier names below follow the same rule.
    for (int i = 0; i < 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "Ring%dRate", i + 1);
        ReadLong(name, m_nRingRates[i]);
    }
    for (int i = 0; i < kModifiers; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "Modifier%d", i + 1);
        ReadText(name, m_ModifierNames[i]);
    }
}

// Looks up each named modifier and passes its offset from the grid to PlaceModifier. A name that
// is empty, matches nothing or belongs to an object of another class is skipped, and its area
// stays as it was.
void PolyGrid::PlaceModifiers()
{
    // The cells are counted over the grid's extents; a grid without extents
    // has no cells to place modifiers on.
    const bool placeable = m_vDims.x > 0.0f && m_vDims.z > 0.0f;
    HCLASS modifierClass = g_pClassLTServer->GetClass("PolyGridModifier");
    LTVector position;
    g_pClassLTServer->GetObjectPos(m_hObject, &position);
    for (int i = 0; i < kModifiers && placeable; ++i) {
        if (m_ModifierNames[i].empty())
            continue;
        HOBJECT found = nullptr;
        uint32_t total = 0;
        // At most one object is fetched per name, so of several with the same name only the first
        // one returned counts. The class comparison is what makes the cast below valid.
        if (g_pClassLTServer->FindNamedObjects(m_ModifierNames[i].c_str(), &found, 1, &total) != LT_OK ||
            total == 0 || !found || !modifierClass || g_pClassLTServer->GetObjectClass(found) != modifierClass)
            continue;
        const auto* modifier = static_cast<const PolyGridModifier*>(g_pClassLTServer->HandleToObject(found));
        if (!modifier)
            continue;
        LTVector modifierPosition;
        g_pClassLTServer->GetObjectPos(found, &modifierPosition);
        // The offset is still along the world's axes; PlaceModifier turns it into the grid's own.
        PlaceModifier(i, *modifier,
                      LTVector(modifierPosition.x - position.x, modifierPosition.y - position.y,
                               modifierPosition.z - position.z));
    }
    // The names serve only this lookup and are not part of the effect message, so they are
    // dropped, including those that were not found.
    for (std::string& name : m_ModifierNames)
        name.clear();
}

// Works out which cells the modifier's box covers and stores them as area index. The box is not
// rotated: its x and z extents are laid along the grid's axes, whatever the modifier's own
// rotation.
void PolyGrid::PlaceModifier(int index, const PolyGridModifier& modifier, const LTVector& d)
{
    LTRotation rotation;
    g_pClassLTServer->GetObjectRotation(m_hObject, &rotation);
    // The sums below project d onto the grid's rotated x and z axes, which undoes the grid's
    // rotation. Adding the half extent moves the origin from the centre to the edge, so positions
    // run from 0 to twice m_vDims. The offset along the grid's own y axis is not used.
    const float x = rotation.m_Quat[0], y = rotation.m_Quat[1], z = rotation.m_Quat[2], w = rotation.m_Quat[3];
    // The grid's y cells run along its z axis.
    const float localX = d.x * (1 - 2 * (y * y + z * z)) + d.y * 2 * (x * y + z * w) + d.z * 2 * (x * z - y * w) +
                         m_vDims.x;
    const float localY = d.x * 2 * (x * z + y * w) + d.y * 2 * (y * z - w * x) + d.z * (1 - 2 * (x * x + y * y)) +
                         m_vDims.z;
    // Cells per unit of length. With 16 cells and a half extent of 32 this is 16 / 64 = 0.25.
    const double cellsX = double(m_nNumPoliesX) / (2.0 * double(m_vDims.x));
    const double cellsY = double(m_nNumPoliesY) / (2.0 * double(m_vDims.z));
    const double lastX = double(m_nNumPoliesX) - 1.0;
    const double lastY = double(m_nNumPoliesY) - 1.0;
    // Floor and ceil widen the range to whole cells. With 0.25 cells per unit, localX 40 and a
    // modifier half extent of 6, the edges 34 and 46 give 8.5 and 11.5, so the range is 8 to 12.
    const double firstCellX = std::floor(double(localX - modifier.m_vDims.x) * cellsX);
    const double firstCellY = std::floor(double(localY - modifier.m_vDims.z) * cellsY);
    const double lastCellX = std::ceil(double(localX + modifier.m_vDims.x) * cellsX);
    const double lastCellY = std::ceil(double(localY + modifier.m_vDims.z) * cellsY);
    // The range is held between 1 and the count minus 1. On a grid of 16 cells, -3 to 5 becomes 1
    // to 5, and 12 to 20 becomes 12 to 15.
    const double fx = std::max(firstCellX, 1.0), fy = std::max(firstCellY, 1.0);
    const double lx = std::min(lastCellX, lastX), ly = std::min(lastCellY, lastY);
    // A modifier wholly outside the grid ends up with an empty range. It returns here, before its
    // enable bit or its area is touched; the negated test also turns away NaN.
    if (!(fx < lx && fy < ly))
        return;
    // Bit index belongs to area index: modifier 0 sets 1, modifier 3 sets 8. A disabled modifier
    // still gets its area below, but no bit.
    if (modifier.m_bStartEnabled)
        m_nModifierEnableMask |= uint8_t(1u << index);
    ModifierArea& area = m_Areas[index];
    area.m_fAccelAmount = modifier.m_fAccelAmount;
    area.m_nNumAccelPoints = uint16_t(modifier.m_nNumAccelPoints);
    area.m_nFirstX = CellBound(fx, 1.0, 65535.0);
    area.m_nFirstY = CellBound(fy, 1.0, 65535.0);
    area.m_nLastX = CellBound(lx, 0.0, 65535.0);
    area.m_nLastY = CellBound(ly, 0.0, 65535.0);
}

// The fields carry no names or tags, so their order and widths are the format. Any change here
// needs the same change wherever the message is read.
void PolyGrid::WriteEffectData(IMessageWriter* writer)
{
    writer->WriteBits(kEffectType, 8);
    WriteVector(writer, m_vDims);
    // Each colour is packed into 16 bits, 5 for red, 6 for green and 5 for blue, so fine shades
    // are lost.
    writer->WriteBits(PackColor565(m_vColor1), 16);
    writer->WriteBits(PackColor565(m_vColor2), 16);
    for (float value : {m_fXScaleMin, m_fXScaleMax, m_fYScaleMin, m_fYScaleMax, m_fXScaleDuration, m_fYScaleDuration,
                        m_fXPan, m_fYPan, m_fAlpha, m_fTimeScale, m_fDampenScale, m_fSpringCoeff, m_fModelDisplace,
                        m_fMinFrameRate, m_fBaseReflection, m_fVolumeIOR, m_fFarZ})
        WriteFloat(writer, value);
    writer->WriteBits(uint32_t(m_nEffectId), 32);
    writer->WriteString(m_SpriteSurfaceName.c_str());
    writer->WriteString(m_EnvMapName.c_str());
    writer->WriteString(m_DampenImage.c_str());
    // The counts are sent as 16 bits each; the mask drops anything above 65535.
    writer->WriteBits(m_nNumPoliesX & 0xFFFF, 16);
    writer->WriteBits(m_nNumPoliesY & 0xFFFF, 16);
    writer->WriteBits(m_nNumStartupFrames & 0xFFFF, 16);
    // Each flag takes a single bit. The six together do not fill a byte, so the fields that follow
    // are not byte-aligned.
    for (uint8_t flag : {m_bAdditive, m_bMultiply, m_bFresnel, m_bBackfaceCull, m_bRenderEarly, m_bNormalMapSprite})
        writer->WriteBits(flag ? 1 : 0, 1);
    writer->WriteBits(m_nSurfaceType, 8);
    for (uint8_t rate : m_nRingRates)
        writer->WriteBits(rate, 8);
    writer->WriteBits(m_nModifierEnableMask, 8);
    // Every area is written, including those no modifier was placed in, so the message keeps the
    // same layout and area i always matches bit i of the mask.
    for (const ModifierArea& area : m_Areas) {
        WriteFloat(writer, area.m_fAccelAmount);
        writer->WriteBits(area.m_nNumAccelPoints, 16);
        writer->WriteBits(area.m_nFirstX, 16);
        writer->WriteBits(area.m_nFirstY, 16);
        writer->WriteBits(area.m_nLastX, 16);
        writer->WriteBits(area.m_nLastY, 16);
    }
    writer->WriteObject(nullptr); // the linked object is never set
}
