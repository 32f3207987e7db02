// A direct-mall table for the tests of the windows that the side panels
// serve: one row per GUI name, in order.
#pragma once

#include <DataRecords.h>

#include <cstring>
#include <string>
#include <vector>

#include "DataTemplate.h"

class CDirectMallTable final : public CDataTemplate {
public:
    explicit CDirectMallTable(const std::vector<std::string>& names)
    {
        m_Rows.assign(names.size(), DirectMallTemplate{});
        for (size_t i = 0; i < names.size(); ++i) {
            std::strncpy(m_Rows[i].szGUIName, names[i].c_str(), sizeof(m_Rows[i].szGUIName) - 1);
            m_List.push_back(&m_Rows[i]);
        }
    }
    const DirectMallTemplate* FindDirectMall(const char* name) const override
    {
        for (const DirectMallTemplate* row : m_List)
            if (name && std::strlen(name) < sizeof(row->szGUIName) && std::strcmp(row->szGUIName, name) == 0)
                return row;
        return nullptr;
    }
    const RecordList<DirectMallTemplate>& GetDirectMallList() const override { return m_List; }

private:
    std::vector<DirectMallTemplate> m_Rows;
    RecordList<DirectMallTemplate> m_List;
};
