// Starting inputs of the effect-list target: one list in each form.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FxfWriter.h"

namespace fuzz {

using Seed = std::pair<std::string, std::vector<uint8_t>>;

// Writes the same groups through both writers, so the two seeds describe equal effects. No
// selector byte is needed, as ReadFxfInput reads every input in both forms.
inline std::vector<Seed> FxfSeeds()
{
    using namespace fxtest;
    Key base;
    base.nId = 1;
    base.Props = {IntProp("Layer", 2), FloatProp("MaxStartOffset", 0.5f), TextProp("DetailLevel", "1,2"),
                  {"Tint", 6, "0.5 1 0 0 1", LeFloat(0.5f) + Le32(0xFF0000FFu)}};
    Key linked = base;
    linked.nId = 2;
    linked.nLinked = 1;
    linked.nLinkId = 1;
    // The linked key stands before the key with id 1 that it names; "smoke" adds a key left at its
    // defaults.
    const std::vector<Group> groups = {{"fire", 2000, {linked, base}}, {"smoke", 500, {Key()}}};
    const std::string text = TextForm(groups), binary = BinaryForm(groups);
    return {{"text", std::vector<uint8_t>(text.begin(), text.end())},
            {"binary", std::vector<uint8_t>(binary.begin(), binary.end())}};
}

} // namespace fuzz
