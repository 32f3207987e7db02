// The engine message holder.
#include "MessageRef.h"

#include "iltcommon.h"

// Holds one counted reference to an engine message, either its writer or a reader made from a
// writer, and gives it back on destruction or before the holder is filled again.
CMessageRef::~CMessageRef()
{
    Release();
}

void CMessageRef::Create()
{
    Release();
    IMessageWriter* writer = nullptr;
    if (!g_pLTCommon || g_pLTCommon->CreateMessage(&writer) != LT_OK || !writer)
        return;
    writer->AddRef();
    m_pWriter = writer;
}

void CMessageRef::GetRead(CMessageRef& read) const
{
    // Filling the holder from itself would release the very writer that the reader is made from.
    if (&read == this)
        return;
    read.Release();
    if (!m_pWriter)
        return;
    IMessageReader* reader = m_pWriter->CreateReader();
    if (!reader)
        return;
    reader->AddRef();
    read.m_pReader = reader;
}

uint32_t CMessageRef::Release()
{
    uint32_t result = 0;
    if (m_pWriter)
        result = m_pWriter->Release();
    else if (m_pReader)
        result = m_pReader->Release();
    m_pWriter = nullptr;
    m_pReader = nullptr;
    return result;
}
