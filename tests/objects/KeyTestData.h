// Data tables for the string-key, talisman and attachment tests: model
// sounds, sound files, spell templates, the talisman looks and equipment
// attributes, beside the world tables.
#pragma once

#include <cstring>
#include <map>

#include "WorldTestSupport.h"

// Serves template records from memory to code that reads its data through FakeDataTemplate. A test
// fills the maps with the Add methods, and the overridden getters look in the same maps, giving
// null for an id that was not added. The Add methods clear the record first, so adding an id again
// replaces the old record instead of merging with it. Map nodes do not move, so a pointer handed
// out stays good while other ids are added.
class KeyTestData : public FakeDataTemplate {
public:
    const ModelSound* GetModelSound(uint32_t id) const override { return Find(m_Sounds, id); }
    const SoundTemplate* GetSoundTemplate(uint32_t id) const override { return Find(m_SoundFiles, id); }
    const SpellTemplate* GetSpellTemplate(uint32_t id) const override { return Find(m_Spells, id); }
    const TrumpFacade* GetTrumpFacade(uint32_t quality) const override { return Find(m_Facades, quality); }
    const TrumpTemplate* GetTrumpTemplate(uint32_t id) const override { return Find(m_Trumps, id); }
    const EquipAttrTemplate* GetEquipAttrTemplate(uint32_t id) const override { return Find(m_EquipAttrs, id); }

    // A model sound whose ten entries are the given ones (the rest 0).
    ModelSound& AddModelSound(uint32_t id, std::initializer_list<int32_t> entries, uint32_t inner = 0,
                              uint32_t outer = 0, int32_t volume = 0)
    {
        ModelSound& sound = Zeroed(m_Sounds[id]);
        sound.nSndId = id;
        sound.nInnerRadius = inner;
        sound.nOuterRadius = outer;
        sound.nVolume = volume;
        // The entries are separate named fields, so their addresses are gathered to fill them by
        // position: {7, 9} sets nSnd0 to 7 and nSnd1 to 9. An eleventh value is dropped.
        int32_t* slots[10] = {&sound.nSnd0, &sound.nSnd1, &sound.nSnd2, &sound.nSnd3, &sound.nSnd4,
                              &sound.nSnd5, &sound.nSnd6, &sound.nSnd7, &sound.nSnd8, &sound.nSnd9};
        int index = 0;
        for (int32_t entry : entries)
            if (index < 10)
                *slots[index++] = entry;
        return sound;
    }
    void AddSoundFile(uint32_t id, const char* file)
    {
        SoundTemplate& sound = Zeroed(m_SoundFiles[id]);
        sound.iID = id;
        // Copies at most the size minus one; the zeroed last byte keeps a cut name terminated.
        std::strncpy(sound.szSound, file, sizeof(sound.szSound) - 1);
    }
    void AddSpell(uint32_t id, bool playFx)
    {
        SpellTemplate& spell = Zeroed(m_Spells[id]);
        spell.nSpellId = id;
        spell.iPlayFX = playFx ? 1 : 0;
    }
    // Returns the stored record, so a test can set further fields in place.
    TrumpFacade& AddFacade(uint32_t quality, uint32_t scale)
    {
        TrumpFacade& facade = Zeroed(m_Facades[quality]);
        facade.nQuality = quality;
        facade.nScale = scale;
        return facade;
    }
    void AddTrump(uint32_t id, int32_t mainCapacity)
    {
        TrumpTemplate& trump = Zeroed(m_Trumps[id]);
        trump.nTrumpId = id;
        trump.iMainCapacity = mainCapacity;
    }

    void AddEquipAttr(uint32_t id, const char* glow)
    {
        EquipAttrTemplate& attribute = Zeroed(m_EquipAttrs[id]);
        attribute.nAttrId = id;
        std::strncpy(attribute.szFxMagic, glow, sizeof(attribute.szFxMagic) - 1);
    }

    std::map<uint32_t, ModelSound> m_Sounds;
    std::map<uint32_t, EquipAttrTemplate> m_EquipAttrs;
    std::map<uint32_t, SoundTemplate> m_SoundFiles;
    std::map<uint32_t, SpellTemplate> m_Spells;
    std::map<uint32_t, TrumpFacade> m_Facades;
    std::map<uint32_t, TrumpTemplate> m_Trumps;

private:
    template <typename T>
    static const T* Find(const std::map<uint32_t, T>& table, uint32_t id)
    {
        // Uses find because operator[] would insert a blank record for an unknown id and does not
        // work on a const map.
        auto found = table.find(id);
        return found == table.end() ? nullptr : &found->second;
    }
    template <typename T>
    static T& Zeroed(T& record)
    {
        // Needed when the id already exists, since the map then returns the old contents. It is
        // valid only while the records are plain data.
        std::memset(&record, 0, sizeof(record));
        return record;
    }
};

// N is deduced from the array, so a plain pointer does not compile. Text longer than N - 1
// characters is cut and stays terminated.
template <size_t N>
void SetField(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    std::strncpy(field, text, N - 1);
}
