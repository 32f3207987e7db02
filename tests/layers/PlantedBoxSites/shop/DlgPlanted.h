// Planted: a window whose box sites the box check reads.
#pragma once

#include <cstdint>

struct PlantedEntry {
    uint32_t id;
};

class DlgPlanted : public CHUDDialog {
public:
    void Sell();
    void Buy();
    void Drop();
    void Rename();
    void Guarded();
    void Forgotten();
    void LocalsOnly();
    void Nested();
    void Send(uint32_t id);

private:
    const PlantedEntry* Find() const;
    uint32_t m_nCount = 0;
};
