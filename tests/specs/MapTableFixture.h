// A map table and a game folder for the missing-map list: a data template
// whose map table holds the given maps, and a folder with the given
// "<name>.dat" files.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../attrib/AttribTestFiles.h"
#include "DataTemplate.h"
#include "kyvwin.h"

class CMapTableTemplate final : public CDataTemplate {
public:
    void Add(uint32_t mapId, const char* name)
    {
        auto record = std::make_unique<MapData>();
        std::memset(static_cast<void*>(record.get()), 0, sizeof(MapData));
        record->nMapId = mapId;
        std::strncpy(record->szName, name, sizeof(record->szName) - 1);
        m_List.push_back(record.get());
        m_Records.push_back(std::move(record));
    }
    const RecordList<MapData>& GetMapDataList() const override { return m_List; }

private:
    std::vector<std::unique_ptr<MapData>> m_Records;
    RecordList<MapData> m_List;
};

// Installs the table as the module's data template and the folder as the
// game folder while it lives.
class CMapTableFixture {
public:
    CMapTableFixture()
    {
        m_pSaved = g_pDataTemplate;
        g_pDataTemplate = &m_Table;
        KyvSetGameFolder(m_Folder.Root().c_str());
    }
    ~CMapTableFixture()
    {
        g_pDataTemplate = m_pSaved;
        KyvSetGameFolder("");
    }
    void Map(uint32_t mapId, const char* name, bool fileHere)
    {
        m_Table.Add(mapId, name);
        if (fileHere && *name) {
            std::string file = std::string(name) + ".dat";
            for (char& c : file)
                if (c == '\\')
                    c = '/';
            m_Folder.Write(file, "world");
        }
    }

private:
    CMapTableTemplate m_Table;
    AttribTempFolder m_Folder;
    CDataTemplate* m_pSaved = nullptr;
};
