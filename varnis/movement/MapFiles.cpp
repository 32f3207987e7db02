/*
 * Reads a whole file into one block, through an engine stream or a C file, and closes it once it
 * was opened, whether or not the read succeeded.
 */
#include "MapFiles.h"

#include <cstdio>
#include <new>

#include "EngineInterfaces.h"
#include "iltserver.h"
#include "iltstream.h"
#include "kyvwin.h"

bool CFileBlock::Allocate(size_t size)
{
    // An empty file still gets one byte, so a null pointer means only that memory ran out; m_nSize
    // stays 0.
    m_pData.reset(new (std::nothrow) uint8_t[size ? size : 1]);
    m_nSize = m_pData ? size : 0;
    return m_pData != nullptr;
}

EFileRead ReadEngineFile(const char* path, CFileBlock& block)
{
    ILTStream* stream = nullptr;
    if (!g_pLTServer || g_pLTServer->OpenFile(path, &stream) != LT_OK || !stream)
        return EFileRead::kCannotOpen;
    uint32_t length = 0;
    EFileRead result = EFileRead::kFailed;
    // An empty file counts as read, without a call to Read.
    if (stream->GetLen(&length) == LT_OK && block.Allocate(length) &&
        (length == 0 || stream->Read(block.Data(), length) == LT_OK))
        result = EFileRead::kRead;
    stream->Release();
    return result;
}

EFileRead ReadGameFile(const char* path, CFileBlock& block)
{
    FILE* file = KyvOpenFile(path, "rb");
    if (!file)
        return EFileRead::kCannotOpen;
    EFileRead result = EFileRead::kFailed;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long length = std::ftell(file);
        // ftell gives -1 on failure, which must not reach the size_t cast.
        if (length >= 0 && std::fseek(file, 0, SEEK_SET) == 0 && block.Allocate(size_t(length)) &&
            std::fread(block.Data(), 1, size_t(length), file) == size_t(length))
            result = EFileRead::kRead;
    }
    std::fclose(file);
    return result;
}
