#include "CharRecords.h"

void Put(CPacketBuffer& b, const CharDataBlockA& r)
{
    Codec::PutFields(b, r.dwHead, r.szText1, r.dwValues1, r.szText2, r.szText3, r.szText4, r.dwValues2);
}
void Get(CPacketBuffer& b, CharDataBlockA& r)
{
    Codec::GetFields(b, r.dwHead, r.szText1, r.dwValues1, r.szText2, r.szText3, r.szText4, r.dwValues2);
}

void Put(CPacketBuffer& b, const CharDataBlockB& r)
{
    Codec::PutFields(b, r.dwValues1, r.szText1, r.dwValues2, r.szText2, r.dwValues3);
}
void Get(CPacketBuffer& b, CharDataBlockB& r)
{
    Codec::GetFields(b, r.dwValues1, r.szText1, r.dwValues2, r.szText2, r.dwValues3);
}

void Put(CPacketBuffer& b, const CharDataBlockC& r) { Codec::PutFields(b, r.dwValues); }
void Get(CPacketBuffer& b, CharDataBlockC& r) { Codec::GetFields(b, r.dwValues); }

void Put(CPacketBuffer& b, const CharDataBlockD& r) { Codec::PutFields(b, r.dwValues1, r.szText1, r.dwValues2); }
void Get(CPacketBuffer& b, CharDataBlockD& r) { Codec::GetFields(b, r.dwValues1, r.szText1, r.dwValues2); }

void Put(CPacketBuffer& b, const CHAR_DATA& r)
{
    Put(b, r.a);
    Put(b, r.b);
    Put(b, r.c);
    Put(b, r.d);
}
void Get(CPacketBuffer& b, CHAR_DATA& r)
{
    Get(b, r.a);
    Get(b, r.b);
    Get(b, r.c);
    Get(b, r.d);
}
