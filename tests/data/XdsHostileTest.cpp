// Damaged table files, binary and XML: every read stays inside the file and
// ends in a failed read or a table with what arrived, never a crash. Run
// under the sanitizers, this is what shows an overrun.
#include "XdsTestSupport.h"

#include "DataTemplate.h"
#include "DataRecordLayouts.h"

#include <cstring>
#include <random>

using namespace kyvtest;

namespace {

class XdsHostileTest : public XdsFixture {};

std::vector<XdsXmlField> FieldsOf(const char* type)
{
    const DataRecordLayout* layout = FindDataRecordLayout(type);
    std::vector<XdsXmlField> fields;
    for (uint32_t f = 0; f < layout->nFieldCount; ++f) {
        const DataRecordField& field = layout->pFields[f];
        fields.push_back({field.szName, uint16_t(field.eType), field.nCount, field.nOffset});
    }
    return fields;
}

// Loads the bytes as a table file into a fresh table; returns its records.
int32_t LoadBytes(const std::string& path, const Bytes& bytes)
{
    WriteFileBytes(path, bytes);
    FreeLocalDataLoader();
    CityTemplateTable table(298);
    table.Load(path.c_str());
    // Touch every text the way a caller would: bounded by its field.
    for (const CityTemplate* city : table.GetList())
        EXPECT_LT(std::strlen(city->szCityName), sizeof city->szCityName);
    return table.GetCount();
}

TEST_F(XdsHostileTest, MutatedFilesNeverReadOutside)
{
    std::vector<CityTemplate> cities(4);
    std::memset(cities.data(), 'c', sizeof(CityTemplate) * cities.size());
    for (uint32_t i = 0; i < cities.size(); ++i)
        cities[i].nCityID = int32_t(i);
    const Bytes binary = XdsTableFile(298, cities.data(), sizeof(CityTemplate), 4, true, 43791, 0x6C1B35F4);
    std::string xmlText = XdsXmlTableFile("g_CityTemplate", FieldsOf("CityTemplate"), cities.data(),
                                          sizeof(CityTemplate), 4);
    const Bytes xml(xmlText.begin(), xmlText.end());
    const std::string path = PathOf("City_table.xds");

    ASSERT_EQ(LoadBytes(path, binary), 4);
    ASSERT_EQ(LoadBytes(path, xml), 4);

    std::mt19937 random(1234);
    for (const Bytes* original : {&binary, &xml}) {
        for (int round = 0; round < 600; ++round) {
            Bytes bytes = *original;
            switch (round % 3) {
            case 0: // a few bytes changed
                for (int k = 0, n = 1 + int(random() % 4); k < n; ++k)
                    bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
                break;
            case 1: // cut short
                bytes.resize(random() % bytes.size());
                break;
            default: // a length or count made large, at a random place
                {
                    size_t at = random() % (bytes.size() - 1);
                    bytes[at] = 0xFF;
                    bytes[at + 1] = 0xFF;
                }
                break;
            }
            int32_t count = LoadBytes(path, bytes);
            EXPECT_LE(count, 65535);
        }
    }
}

} // namespace
