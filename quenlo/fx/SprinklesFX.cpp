/*
 * Keeps clouds of models or particles drifting around the local player. InitFromMessage reads the
 * data and hands it to InitFromStruct, which has MakeKind create the objects of a kind once, all
 * hidden. From then on nothing is created or destroyed until the destructor: UpdateKind moves
 * indices between a kind's waiting and shown lists and places, colours and fades the same
 * sprinkles again. Models work in world space and sprites relative to their particle system, and
 * the small helpers such as GetPos, SetPos and SetAlpha hide that difference.
 */
#include "SprinklesFX.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "CameraMgr.h"
#include "ClientInterfaces.h"
#include "KyvText.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltmessage.h"
#include "ltserverobj.h"

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr uint32_t kModelFlags = FLAG_VISIBLE | 0x200;
constexpr uint32_t kSystemFlags = FLAG_VISIBLE | 0x80;
constexpr uint32_t kSystemSetupFlags = 8;

bool IsModelFile(const std::string& name)
{
    // The search runs on an upper-case copy, so "leaf.ltb" counts too, and it accepts the
    // extension anywhere in the name. The cast to unsigned char matters because toupper is
    // undefined for negative values.
    std::string upper = name;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return upper.find(".LTB") != std::string::npos;
}

std::string StringOf(HSTRING text)
{
    // A null handle, a missing client or a null result all end as an empty string, since a
    // std::string must not be built from a null pointer.
    const char* data = text && g_pLTClient ? g_pLTClient->GetStringData(text) : nullptr;
    return data ? data : "";
}

LTVector Add(const LTVector& a, const LTVector& b)
{
    return LTVector(a.x + b.x, a.y + b.y, a.z + b.z);
}

} // namespace

SprinklesFX::~SprinklesFX()
{
    ILTClient* client = m_pClientDE ? m_pClientDE : g_pLTClient;
    if (!client)
        return;
    // Sprite particles get no call of their own; only the system that holds them is removed.
    for (uint32_t i = 0; i < m_nKinds; ++i) {
        Kind& kind = m_Kinds[i];
        for (Sprinkle& sprinkle : kind.m_Sprinkles)
            if (sprinkle.m_hObject)
                client->RemoveObject(sprinkle.m_hObject);
        if (kind.m_hSystem)
            client->RemoveObject(kind.m_hSystem);
    }
}

bool SprinklesFX::InitFromMessage(HOBJECT serverObject, IMessageReader* message)
{
    if (!CSpecialFX::InitFromMessage(serverObject, message))
        return false;
    SPRINKLESCREATESTRUCT data;
    data.Read(message);
    data.hServerObj = serverObject;
    // The result is kept rather than returned at once, so the strings are freed after a failed
    // start as well. They must outlive this call, because MakeKind copies their text. The loop
    // below has its own bound because InitFromStruct refuses a type count that is too large but
    // leaves it in the data.
    const bool made = InitFromStruct(&data);
    // The effect keeps copies; the handles are the data's.
    for (uint32_t i = 0; i < data.m_nTypes && i < MAX_SPRINKLE_TYPES; ++i)
        for (HSTRING* text : {&data.m_Types[i].m_hFilename, &data.m_Types[i].m_hSkinName})
            if (*text && g_pLTClient) {
                g_pLTClient->FreeString(*text);
                *text = nullptr;
            }
    return made;
}

bool SprinklesFX::InitFromStruct(const SFXCREATESTRUCT* record)
{
    if (!CSpecialFX::InitFromStruct(record) || !g_pLTClient)
        return false;
    // The caller must pass a SPRINKLESCREATESTRUCT here; the cast does not check it.
    const auto* data = static_cast<const SPRINKLESCREATESTRUCT*>(record);
    uint32_t width = 0, height = 0;
    g_pLTClient->GetSurfaceDims(g_pLTClient->GetScreenSurface(), &width, &height);
    // MakeKind divides the sprite size by this width, so zero has to be refused first.
    if (width == 0)
        return false;
    LTVector at;
    if (m_hServerObject)
        g_pLTClient->GetObjectPos(m_hServerObject, &at);
    // Refused before m_nKinds is set, so the count stays 0 and the destructor never walks past the
    // array.
    if (data->m_nTypes > MAX_SPRINKLE_TYPES) {
        g_pLTClient->PrintToConsole("SprinklesFX::Init, too many FX types (%d)", int(data->m_nTypes));
        return false;
    }
    m_nKinds = data->m_nTypes;
    for (uint32_t i = 0; i < m_nKinds; ++i)
        MakeKind(m_Kinds[i], data->m_Types[i], at, width);
    return true;
}

void SprinklesFX::MakeKind(Kind& kind, const SPRINKLETYPECREATESTRUCT& data, const LTVector& at, uint32_t width)
{
    kind.m_strFile = StringOf(data.m_hFilename);
    kind.m_strSkin = StringOf(data.m_hSkinName);
    kind.m_bModel = IsModelFile(kind.m_strFile);
    kind.m_nCount = std::min(data.m_Count, kMaxSprinklesPerKind);
    kind.m_fSpeed = data.m_Speed;
    kind.m_fSize = data.m_Size;
    kind.m_fRadius = data.m_SpawnRadius;
    kind.m_vSpinRange = data.m_AnglesVel;
    kind.m_vColourMin = data.m_ColorMin;
    kind.m_vColourMax = data.m_ColorMax;
    // A kind without a file has nothing to show.
    if (kind.m_strFile.empty())
        return;
    if (!kind.m_bModel) {
        ObjectCreateStruct record{};
        record.m_ObjectType = OT_PARTICLESYSTEM;
        record.m_Flags = kSystemFlags;
        record.m_Pos = at;
        kind.m_hSystem = g_pLTClient->CreateObject(&record);
        // Leaving before the resize keeps m_Sprinkles empty, and Update skips such a kind. The
        // same holds for a kind without a file.
        if (!kind.m_hSystem)
            return;
        // The size is given as a share of the screen width: size 8 on a screen 1600 wide gives
        // 0.005.
        g_pLTClient->ConfigureEffectObject(kind.m_hSystem, kind.m_strFile.c_str(), 0.0f, kSystemSetupFlags,
                                           kind.m_fSize / float(width));
    }
    // Particles and objects are stored by index, so this vector keeps its size from here on. An
    // index is in one of the two lists between updates, so room for m_nCount entries in each is
    // enough and the pushes during updates do not reallocate.
    kind.m_Sprinkles.resize(kind.m_nCount);
    kind.m_Waiting.reserve(kind.m_nCount);
    kind.m_Shown.reserve(kind.m_nCount);
    for (uint32_t n = 0; n < kind.m_nCount; ++n) {
        Sprinkle& sprinkle = kind.m_Sprinkles[n];
        if (kind.m_bModel) {
            ObjectCreateStruct record{};
            record.m_ObjectType = OT_MODEL;
            record.m_Flags = kModelFlags;
            record.m_Pos = at;
            std::snprintf(record.m_Filename, sizeof(record.m_Filename), "%s", kind.m_strFile.c_str());
            std::snprintf(record.m_SkinNames[0], sizeof(record.m_SkinNames[0]), "%s", kind.m_strSkin.c_str());
            sprinkle.m_hObject = g_pLTClient->CreateObject(&record);
        } else {
            sprinkle.m_pParticle = g_pLTClient->AddParticle(kind.m_hSystem, LTVector(), LTVector(),
                                                            LTVector(255.0f, 255.0f, 255.0f), 0.0f);
        }
        // A sprinkle whose object or particle could not be made is listed as well; UpdateKind then
        // leaves it waiting for good.
        kind.m_Waiting.push_back(n);
        Hide(kind, sprinkle);
    }
}

// World space for a model, relative to the system for a sprite. SetPos expects the same space, so
// a value read here can be moved and written straight back.
LTVector SprinklesFX::GetPos(const Kind& kind, const Sprinkle& sprinkle) const
{
    LTVector position;
    if (kind.m_bModel) {
        if (sprinkle.m_hObject && g_pLTClient)
            g_pLTClient->GetObjectPos(sprinkle.m_hObject, &position);
    } else if (sprinkle.m_pParticle) {
        position = sprinkle.m_pParticle->m_Pos;
    }
    return position;
}

void SprinklesFX::SetPos(const Kind& kind, Sprinkle& sprinkle, const LTVector& position)
{
    if (kind.m_bModel) {
        if (sprinkle.m_hObject && g_pLTClient)
            g_pLTClient->SetObjectPos(sprinkle.m_hObject, &position);
    } else if (sprinkle.m_pParticle) {
        sprinkle.m_pParticle->m_Pos = position;
    }
}

void SprinklesFX::SetAlpha(const Kind& kind, Sprinkle& sprinkle, float alpha)
{
    if (kind.m_bModel) {
        if (!sprinkle.m_hObject || !g_pLTClient)
            return;
        float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
        // The engine call sets colour and alpha together, so the colour is read first and written
        // back unchanged. SetColour does the same for the alpha.
        g_pLTClient->GetObjectColor(sprinkle.m_hObject, &r, &g, &b, &a);
        g_pLTClient->SetObjectColor(sprinkle.m_hObject, r, g, b, alpha);
    } else if (sprinkle.m_pParticle) {
        sprinkle.m_pParticle->m_Alpha = alpha;
    }
}

void SprinklesFX::SetColour(const Kind& kind, Sprinkle& sprinkle, const LTVector& colour)
{
    if (kind.m_bModel) {
        if (!sprinkle.m_hObject || !g_pLTClient)
            return;
        float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
        g_pLTClient->GetObjectColor(sprinkle.m_hObject, &r, &g, &b, &a);
        // Kind colours run from 0 to 255, as particles take them, while a model's run from 0 to 1:
        // 51 becomes 0.2.
        g_pLTClient->SetObjectColor(sprinkle.m_hObject, colour.x / 255.0f, colour.y / 255.0f, colour.z / 255.0f, a);
    } else if (sprinkle.m_pParticle) {
        sprinkle.m_pParticle->m_Color = colour;
    }
}

// A sprite gets no visible change here; it appears when UpdateKind sets its alpha later in the
// same update. For a model the last argument is the mask, so its other flags stay as they are.
void SprinklesFX::Show(const Kind& kind, Sprinkle& sprinkle)
{
    sprinkle.m_bShown = true;
    if (kind.m_bModel && sprinkle.m_hObject && g_pLTCommon)
        g_pLTCommon->SetObjectFlags(sprinkle.m_hObject, OFT_Flags, FLAG_VISIBLE, FLAG_VISIBLE);
}

void SprinklesFX::Hide(const Kind& kind, Sprinkle& sprinkle)
{
    sprinkle.m_bShown = false;
    if (kind.m_bModel) {
        if (sprinkle.m_hObject && g_pLTCommon)
            g_pLTCommon->SetObjectFlags(sprinkle.m_hObject, OFT_Flags, 0, FLAG_VISIBLE);
    } else if (sprinkle.m_pParticle) {
        // A particle has no visible flag of its own here, so zero alpha hides it.
        sprinkle.m_pParticle->m_Alpha = 0.0f;
    }
}

LTVector SprinklesFX::GetWorldPos(const Kind& kind, const Sprinkle& sprinkle) const
{
    // With the system at x 100 and a particle at x 5, the result is x 105. A model's position is
    // already in world space.
    LTVector position = GetPos(kind, sprinkle);
    if (!kind.m_bModel && kind.m_hSystem && g_pLTClient) {
        LTVector system;
        g_pLTClient->GetObjectPos(kind.m_hSystem, &system);
        position = Add(position, system);
    }
    return position;
}

void SprinklesFX::Describe(const Kind& kind, const Sprinkle& sprinkle) const
{
    if (kind.m_bModel || !sprinkle.m_pParticle || !g_pLTClient)
        return;
    const LTVector at = GetWorldPos(kind, sprinkle);
    const LTParticle& p = *sprinkle.m_pParticle;
    g_pLTClient->PrintToConsole("World Pos: %.2f, %.2f, %.2f", double(at.x), double(at.y), double(at.z));
    g_pLTClient->PrintToConsole("Color: %.2f, %.2f, %.2f", double(p.m_Color.x), double(p.m_Color.y),
                                double(p.m_Color.z));
    g_pLTClient->PrintToConsole("Alpha: %.2f", double(p.m_Alpha));
}

bool SprinklesFX::Update()
{
    // False asks the manager to release the effect. A missing client or player returns true
    // instead, so the effect stays and resumes once they are there.
    if (m_bWantRemove)
        return false;
    if (!g_pLTClient)
        return true;
    HOBJECT player = g_pLTClient->GetClientObject();
    if (!player)
        return true;
    LTVector at;
    g_pLTClient->GetObjectPos(player, &at);
    const float frameTime = g_pLTClient->GetFrameTime();
    for (uint32_t i = 0; i < m_nKinds; ++i)
        if (!m_Kinds[i].m_Sprinkles.empty())
            UpdateKind(m_Kinds[i], at, frameTime);
    return true;
}

// Works in two passes: the first starts some waiting sprinkles, the second moves and fades the
// shown ones, including those just started. A sprinkle hidden in the second pass can start again
// in the next update at the earliest.
void SprinklesFX::UpdateKind(Kind& kind, const LTVector& player, float t)
{
    LTVector system;
    if (!kind.m_bModel && kind.m_hSystem)
        g_pLTClient->GetObjectPos(kind.m_hSystem, &system);
    const float r = kind.m_fRadius;
    size_t keep = 0;
    for (size_t w = 0; w < kind.m_Waiting.size(); ++w) {
        const uint32_t index = kind.m_Waiting[w];
        Sprinkle& sprinkle = kind.m_Sprinkles[index];
        // A draw of 0, 1 or 2 leaves the sprinkle waiting, which spreads the starts over several
        // updates. The draw is made per update, not per unit of time.
        if ((!sprinkle.m_hObject && !sprinkle.m_pParticle) || GetRandomInt(0, 10) <= 2) {
            // The list is compacted in place; keep never passes w, so no unread entry is
            // overwritten. If 7 starts out of 4, 7, 9, the list becomes 4, 9 and keep ends at 2.
            kind.m_Waiting[keep++] = index;
            continue;
        }
        kind.m_Shown.push_back(index);
        // The place is drawn from a cube, whose corners lie outside the radius. With radius 100,
        // an offset of 80, 80, 0 is about 113 away, so the second pass hides that sprinkle again
        // at once.
        LTVector position(player.x + GetRandomFloat(-r, r), player.y + GetRandomFloat(-r, r),
                          player.z + GetRandomFloat(-r, r));
        // The reverse of GetWorldPos: with the system at x 100, a world x of 320 is stored as 220.
        if (!kind.m_bModel)
            position = LTVector(position.x - system.x, position.y - system.y, position.z - system.z);
        SetPos(kind, sprinkle, position);
        Show(kind, sprinkle);
        sprinkle.m_vAngles = LTVector(GetRandomFloat(0.0f, kTwoPi), GetRandomFloat(0.0f, kTwoPi),
                                      GetRandomFloat(0.0f, kTwoPi));
        const LTVector& spin = kind.m_vSpinRange;
        sprinkle.m_vSpin = LTVector(GetRandomFloat(-spin.x, spin.x), GetRandomFloat(-spin.y, spin.y),
                                    GetRandomFloat(-spin.z, spin.z));
        const float speed = kind.m_fSpeed;
        sprinkle.m_vVelocity = LTVector(GetRandomFloat(-speed, speed), GetRandomFloat(-speed, speed),
                                        GetRandomFloat(-speed, speed));
        // One draw serves all three channels, so the colour lies on the line between the two ends.
        // From 0, 0, 0 to 200, 100, 50, a draw of 0.5 gives 100, 50, 25.
        const float u = GetRandomFloat(0.0f, 1.0f);
        const LTVector& lo = kind.m_vColourMin;
        const LTVector& hi = kind.m_vColourMax;
        SetColour(kind, sprinkle,
                  LTVector(lo.x + u * (hi.x - lo.x), lo.y + u * (hi.y - lo.y), lo.z + u * (hi.z - lo.z)));
    }
    kind.m_Waiting.resize(keep);

    keep = 0;
    for (size_t s = 0; s < kind.m_Shown.size(); ++s) {
        const uint32_t index = kind.m_Shown[s];
        Sprinkle& sprinkle = kind.m_Sprinkles[index];
        const LTVector& v = sprinkle.m_vVelocity;
        const LTVector position = GetPos(kind, sprinkle);
        SetPos(kind, sprinkle, LTVector(position.x + t * v.x, position.y + t * v.y, position.z + t * v.z));
        if (kind.m_bModel && sprinkle.m_hObject) {
            LTVector& a = sprinkle.m_vAngles;
            a = LTVector(a.x + t * sprinkle.m_vSpin.x, a.y + t * sprinkle.m_vSpin.y, a.z + t * sprinkle.m_vSpin.z);
            // Ry(second) x Rx(first) x Rz(third).
            const LTRotation rotation = EulerRotation(a.x, a.y, a.z);
            g_pLTClient->SetObjectRotation(sprinkle.m_hObject, &rotation);
        }
        // The distance needs the world position after the move, and it is taken from where the
        // player is now, so sprinkles also fade when the player walks away from them.
        const LTVector world = GetWorldPos(kind, sprinkle);
        const float dx = world.x - player.x, dy = world.y - player.y, dz = world.z - player.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Without a radius only a sprinkle on the player stays.
        const float fade = r > 0.0f ? 1.0f - distance / r : (distance > 0.0f ? -1.0f : 0.0f);
        // With radius 200, a distance of 50 gives fade 0.75 and a distance of 200 gives 0, which
        // still counts as shown. The negated test also hides a sprinkle whose fade is not a
        // number, which a plain "less than 0" would let through.
        if (!(fade >= 0.0f)) {
            Hide(kind, sprinkle);
            // The waiting list was cut to size after the first pass, so this index lands behind
            // the entries that were kept.
            kind.m_Waiting.push_back(index);
            continue;
        }
        SetAlpha(kind, sprinkle, fade);
        kind.m_Shown[keep++] = index;
    }
    kind.m_Shown.resize(keep);
}
