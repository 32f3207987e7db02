/*
 * Resolves a sound id in two table steps, from the model sound record to one of its filled entries
 * and from that entry to a file name, and hands the name to the server sound manager. Each step
 * that finds nothing ends in false before the sound manager is called. The single shared player
 * holds no state between calls.
 */
#include "ModelSoundPlayer.h"

#include <cstring>
#include <string>

#include "DataTemplate.h"
#include "KyvText.h"
#include "WeskGameSoundMgr.h"

namespace {

constexpr int kSoundEntries = 10;

} // namespace

ModelSoundPlayer& ModelSoundPlayer::GetInstance()
{
    static ModelSoundPlayer player;
    return player;
}

bool ModelSoundPlayer::Play(HOBJECT object, int32_t soundId)
{
    if (!g_pDataTemplate)
        return false;
    const ModelSound* sound = g_pDataTemplate->GetModelSound(uint32_t(soundId));
    if (!sound)
        return false;
    const int32_t entries[kSoundEntries] = {sound->nSnd0, sound->nSnd1, sound->nSnd2, sound->nSnd3, sound->nSnd4,
                                            sound->nSnd5, sound->nSnd6, sound->nSnd7, sound->nSnd8, sound->nSnd9};
    int32_t candidates[kSoundEntries];
    int count = 0;
    // Packs the positive entries together so that each has the same chance: entries 0, 7, 0, 9
    // leave candidates 7 and 9.
    for (int32_t entry : entries)
        if (entry > 0)
            candidates[count++] = entry;
    if (count == 0)
        return false;
    const int pick = RandomInt(0, count - 1);
    // An index outside the candidates falls back to the first, which exists because count is at
    // least 1 here.
    const SoundTemplate* file = g_pDataTemplate->GetSoundTemplate(uint32_t(candidates[pick < 0 || pick >= count ? 0 : pick]));
    // The table's text need not be terminated within its field.
    const std::string name = file ? std::string(file->szSound, strnlen(file->szSound, sizeof(file->szSound))) : "";
    if (name.empty() || !g_pServerSoundMgr)
        return false;
    // The record's radii are unsigned.
    g_pServerSoundMgr->PlaySoundOn(object, name.c_str(), float(uint32_t(sound->nOuterRadius)), 0, 1,
                                   uint8_t(sound->nVolume & 0xFF), 1.0f, float(uint32_t(sound->nInnerRadius)), 0);
    return true;
}
