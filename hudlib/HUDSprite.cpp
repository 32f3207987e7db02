#include "HUDSprite.h"

#include <cmath>
#include <set>
#include <string_view>

#include "HUDDrawBatcher.h"
#include "HUDSystem.h"

namespace {

const std::string kNoFile;

const std::string* KeptFileName(const char* name)
{
    static std::set<std::string, std::less<>> names;
    auto found = names.find(std::string_view(name));
    if (found == names.end())
        found = names.emplace(name).first;
    return &*found;
}

} // namespace

CHUDSprite::~CHUDSprite()
{
    if (m_pAnimation)
        GetHUDSystem()->FreeAnimation(m_pAnimation);
}

void CHUDSprite::SetFile(const char* fileName)
{
    m_pFile = fileName && *fileName ? KeptFileName(fileName) : nullptr;
    m_Color = 0xFFFFFFFF;
}

const std::string& CHUDSprite::GetFile() const { return m_pFile ? *m_pFile : kNoFile; }

void CHUDSprite::Load(const char* fileName)
{
    CHUDSystem* system = GetHUDSystem();
    if (m_pAnimation) {
        system->FreeAnimation(m_pAnimation);
        m_pAnimation = nullptr;
    }
    m_pAnimation = system->LoadAnimation(fileName);
    // Without its file the sprite stays unloaded: the next size or draw
    // tries again.
    if (!m_pAnimation)
        return;
    m_Size = system->GetTextureSize(m_pAnimation->frameCount ? m_pAnimation->frames[0] : nullptr);
    system->ScalePoint(m_Size);
    if (!m_bPlayTimeSet)
        m_PlayTime = m_pAnimation->playLength;
    m_bLoaded = true;
}

void CHUDSprite::LoadIfDue()
{
    if (m_bLoaded)
        return;
    Load(GetFile().c_str());
}

HUD_SIZE CHUDSprite::GetSize()
{
    LoadIfDue();
    return m_Size;
}

void CHUDSprite::Show(bool visible)
{
    if (visible != m_bVisible)
        m_bRestartPending = true;
    m_bVisible = visible;
}

void CHUDSprite::SetLoop(bool loop)
{
    m_bLoop = loop;
    m_bRestartPending = true;
}

void CHUDSprite::SetPlayTime(float seconds)
{
    m_PlayTime = seconds;
    m_ElapsedOffset = 0.0f;
    m_bPlayTimeSet = true;
}

void CHUDSprite::Restart()
{
    m_bRestartPending = false;
    m_StartTime = GetHUDSystem()->GetTime();
}

void CHUDSprite::Draw(const HUD_POSITION& position, const HUD_RECT& clip)
{
    if (!m_bVisible)
        return;
    LoadIfDue();
    if (!m_pAnimation || m_pAnimation->frameCount == 0)
        return;
    const float now = GetHUDSystem()->GetTime();
    if (m_bRestartPending) {
        m_StartTime = now;
        m_bRestartPending = false;
    }
    const float t = now - m_StartTime + m_ElapsedOffset;
    if (!m_bLoop && t > m_PlayTime)
        return;
    if (m_bLoop && m_LoopLimit > 0 && float(m_LoopLimit) * m_PlayTime < t)
        return;

    const uint32_t n = m_pAnimation->frameCount;
    // A play time of zero or an unknown length has no frame rate: the first
    // frame stands.
    const float position01 = t * float(n) / m_PlayTime;
    uint32_t frame = 0;
    if (std::isfinite(position01) && position01 >= 0.0f && position01 < 4294967296.0f)
        frame = uint32_t(position01) % n;

    HUDTexturedQuad quad;
    quad.x = position.x;
    quad.y = position.y;
    quad.width = m_Size.width;
    quad.height = m_Size.height;
    quad.u = 0.0f;
    quad.v = 0.0f;
    quad.uExtent = 1.0f;
    quad.vExtent = 1.0f;
    quad.color = m_Color;
    if (m_bClip)
        CHUDDrawBatcher::ClipTexturedQuad(HUD_RECT(position, m_Size), clip, quad);
    CHUDDrawBatcher* batcher = GetDrawBatcher();
    batcher->SetTexture(m_pAnimation->frames[frame]);
    batcher->AddSpriteQuads(&quad, 1);
}
