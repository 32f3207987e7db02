/*
 * Enciphers and deciphers memory with DES and AES, each block independently of the others. In
 * both, the key is first expanded into round keys, and the blocks then run through lookup tables
 * built on first use. DES does all of this in one call and works in place, while AES keeps the
 * expanded key in a context that must be set before any block is processed. The prefixed functions
 * put a 4-byte length before the AES blocks, and the edit-box functions call them with one shared
 * context.
 */
#include "BlockCiphers.h"

#include <cstring>

// --- DES (FIPS 46-3) ------------------------------------------------------------

namespace {

const uint8_t kIp[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                         62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                         57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                         61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
// The inverse of kIp: kIp moves input bit 58 to place 1, and entry 58 here is 1.
const uint8_t kFp[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                         38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                         36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                         34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
// Widens a 32-bit half to 48 bits by repeating the edge bits of each 4-bit group, so that
// neighbouring S-boxes share input bits.
const uint8_t kE[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                        12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                        22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
const uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                        2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// Positions that are multiples of 8 do not occur: the lowest bit of each key byte has no effect on
// the result.
const uint8_t kPc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                          35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                          46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
const uint8_t kPc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                          26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                          51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The shifts add up to 28, a full turn of each 28-bit half over the 16 rounds.
const uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// Each box is four rows of 16 values, indexed as row * 16 + column.
const uint8_t kS[8][64] = {
    {14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7, 0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8,
     4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0, 15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13},
    {15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10, 3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15, 13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9},
    {10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8, 13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1,
     13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7, 1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12},
    {7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15, 13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9,
     10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4, 3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14},
    {2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9, 14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6,
     4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14, 11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3},
    {12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11, 10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8,
     9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6, 4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13},
    {4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1, 13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6,
     1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2, 6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12},
    {13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7, 1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2,
     7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8, 2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}};

// Bit permutation, positions numbered from 1 at the most significant of
// inBits input bits.
uint64_t Permute(uint64_t in, int inBits, const uint8_t* table, int outBits)
{
    // The input must be right-aligned in inBits bits: with 32 bits, table entry 1 shifts by 31 and
    // so fetches the top bit, entry 32 the lowest.
    uint64_t out = 0;
    for (int i = 0; i < outBits; ++i)
        out = (out << 1) | ((in >> (inBits - table[i])) & 1);
    return out;
}

// S-box and P permutation combined: one lookup per 6-bit group gives that
// group's share of the round function's output.
struct DesTables {
    uint32_t sp[8][64];
    DesTables()
    {
        for (int box = 0; box < 8; ++box) {
            for (int v = 0; v < 64; ++v) {
                // The outer two bits of the group choose the row and the inner four the column: v
                // = 37 (100101) gives row 3, column 2, which in the first box holds 8.
                int row = ((v & 0x20) >> 4) | (v & 1);
                int col = (v >> 1) & 0xF;
                uint32_t s = kS[box][row * 16 + col];
                // Box 0 goes to the top four bits and box 7 to the lowest, the order in which kP
                // numbers them.
                uint32_t placed = s << (28 - 4 * box);
                sp[box][v] = static_cast<uint32_t>(Permute(placed, 32, kP, 32));
            }
        }
    }
};

const DesTables& GetDesTables()
{
    // A function-local static is built on the first call, once only even if several threads arrive
    // together.
    static const DesTables tables;
    return tables;
}

void DesKeySchedule(const uint8_t key[8], uint64_t roundKeys[16])
{
    uint64_t k = 0;
    for (int i = 0; i < 8; ++i)
        k = (k << 8) | key[i];
    uint64_t cd = Permute(k, 64, kPc1, 56);
    // The 56 selected bits split into two halves of 28 that rotate separately.
    uint32_t c = static_cast<uint32_t>(cd >> 28) & 0x0FFFFFFF;
    uint32_t d = static_cast<uint32_t>(cd) & 0x0FFFFFFF;
    for (int r = 0; r < 16; ++r) {
        for (int s = 0; s < kShifts[r]; ++s) {
            // A rotation within 28 bits: the top bit comes back in at the bottom, and the mask
            // drops what spilled into bit 28. The halves carry over, so each round key builds on
            // the shifts before it.
            c = ((c << 1) | (c >> 27)) & 0x0FFFFFFF;
            d = ((d << 1) | (d >> 27)) & 0x0FFFFFFF;
        }
        roundKeys[r] = Permute((static_cast<uint64_t>(c) << 28) | d, 56, kPc2, 48);
    }
}

// One routine serves both directions. In a Feistel network, deciphering is the same sequence of
// rounds with the round keys taken in reverse order.
void DesBlock(const DesTables& t, const uint64_t roundKeys[16], bool decrypt, uint8_t block[8])
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | block[i];
    v = Permute(v, 64, kIp, 64);
    uint32_t l = static_cast<uint32_t>(v >> 32), r = static_cast<uint32_t>(v);
    for (int round = 0; round < 16; ++round) {
        uint64_t x = Permute(r, 32, kE, 48) ^ roundKeys[decrypt ? 15 - round : round];
        uint32_t f = 0;
        // Box 0 takes the top six of the 48 bits and box 7 the lowest six. OR is enough to join
        // them, since the permuted outputs of the boxes occupy different bits.
        for (int box = 0; box < 8; ++box)
            f |= t.sp[box][(x >> (42 - 6 * box)) & 63];
        uint32_t next = l ^ f;
        l = r;
        r = next;
    }
    // The halves go in exchanged, which undoes the swap of the last round; without it, running the
    // keys backwards would not restore the block.
    v = Permute((static_cast<uint64_t>(r) << 32) | l, 64, kFp, 64);
    for (int i = 7; i >= 0; --i) {
        block[i] = static_cast<uint8_t>(v);
        v >>= 8;
    }
}

} // namespace

// Bit 0 of flags selects deciphering; bit 1 only turns the return value from 1 into 0. A key text
// shorter than 8 characters is filled up with zero bytes, and characters after the eighth are
// ignored.
int DesCryptBuffer(const char* keyText, void* buffer, size_t length, int flags)
{
    uint8_t key[8] = {};
    if (keyText) {
        // Only the text's own bytes: a short key text is not read past its end.
        for (int i = 0; i < 8 && keyText[i]; ++i)
            key[i] = static_cast<uint8_t>(keyText[i]);
    }
    uint64_t roundKeys[16];
    DesKeySchedule(key, roundKeys);
    const DesTables& tables = GetDesTables();
    auto* p = static_cast<uint8_t*>(buffer);
    // Whole blocks are processed, so the buffer must be writable up to the rounded length: a
    // length of 10 changes 16 bytes.
    size_t rounded = (length + 7) & ~static_cast<size_t>(7);
    if (p) {
        for (size_t off = 0; off < rounded; off += 8)
            DesBlock(tables, roundKeys, (flags & 1) != 0, p + off);
    }
    return (flags & 2) ? 0 : 1;
}

// --- AES (FIPS 197) ------------------------------------------------------------------

namespace {

// The te and td tables join the byte substitution with the column mixing, so an inner round is
// four lookups per column. The last round has no mixing and uses sbox or inv directly.
struct AesTables {
    uint8_t sbox[256];
    uint8_t inv[256];
    uint32_t te[4][256];
    uint32_t td[4][256];

    // Multiplication in GF(2^8): a is added by XOR for each set bit of b and doubled between bits.
    // When doubling pushes out the top bit, 0x1B reduces the result, so 0x80 doubled is 0x1B.
    static uint8_t Mul(uint8_t a, uint8_t b)
    {
        uint8_t r = 0;
        while (b) {
            if (b & 1)
                r ^= a;
            a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
            b >>= 1;
        }
        return r;
    }

    AesTables()
    {
        // Powers and logarithms of the generator 3 in GF(2^8) mod 0x11B.
        uint8_t pow[256], log[256] = {};
        uint8_t x = 1;
        // The 255 steps visit each nonzero value once. The last element of pow stays unset, which
        // is why the index below is taken modulo 255.
        for (int i = 0; i < 255; ++i) {
            pow[i] = x;
            log[x] = static_cast<uint8_t>(i);
            x = Mul(x, 3);
        }
        for (int i = 0; i < 256; ++i) {
            // The multiplicative inverse, found by negating the logarithm: for 1 the logarithm is
            // 0, and 255 % 255 gives pow[0] = 1. Zero has no inverse and stands for itself.
            uint8_t b = i ? pow[(255 - log[i]) % 255] : 0;
            uint8_t s = b;
            // The affine step: the inverse is XORed with its four left rotations and then with
            // 0x63, so sbox[0] is 0x63.
            for (int k = 1; k <= 4; ++k)
                s ^= static_cast<uint8_t>((b << k) | (b >> (8 - k)));
            s ^= 0x63;
            sbox[i] = s;
            inv[s] = static_cast<uint8_t>(i);
        }
        for (int i = 0; i < 256; ++i) {
            uint8_t s = sbox[i];
            // One column of the MixColumns matrix, factors 2, 1, 1, 3 from the top byte down; the
            // inverse below uses 14, 9, 13, 11.
            uint32_t e = (uint32_t{Mul(s, 2)} << 24) | (uint32_t{s} << 16) | (uint32_t{s} << 8) | Mul(s, 3);
            uint8_t si = inv[i];
            uint32_t d = (uint32_t{Mul(si, 14)} << 24) | (uint32_t{Mul(si, 9)} << 16) |
                         (uint32_t{Mul(si, 13)} << 8) | Mul(si, 11);
            for (int k = 0; k < 4; ++k) {
                // Table k is table 0 rotated right by k bytes, one for each row of the state. k =
                // 0 is kept apart because shifting a 32-bit value by 32 is undefined.
                te[k][i] = (e >> (8 * k)) | (k ? (e << (32 - 8 * k)) : 0);
                td[k][i] = (d >> (8 * k)) | (k ? (d << (32 - 8 * k)) : 0);
            }
        }
    }
};

const AesTables& GetAesTables()
{
    static const AesTables tables;
    return tables;
}

// Assembling the word byte by byte gives the same result on any host byte order and needs no
// alignment.
uint32_t LoadBe(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void StoreBe(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

uint32_t SubWord(const AesTables& t, uint32_t w)
{
    return (uint32_t{t.sbox[w >> 24]} << 24) | (uint32_t{t.sbox[(w >> 16) & 255]} << 16) |
           (uint32_t{t.sbox[(w >> 8) & 255]} << 8) | t.sbox[w & 255];
}

} // namespace

// Returns -1 with the context untouched for a null argument or another key length. Keys of 16, 24
// and 32 bytes give 10, 12 and 14 rounds, hence 44, 52 and 60 round key words.
int AesSetKey(AesContext* context, const uint8_t* key, int keyLength)
{
    if (!context || !key || (keyLength != 16 && keyLength != 24 && keyLength != 32))
        return -1;
    const AesTables& t = GetAesTables();
    int nk = keyLength / 4;
    int rounds = nk + 6;
    int total = 4 * (rounds + 1);
    uint32_t* w = context->encryptKeys;
    for (int i = 0; i < nk; ++i)
        w[i] = LoadBe(key + 4 * i);
    uint8_t rcon = 1;
    for (int i = nk; i < total; ++i) {
        uint32_t temp = w[i - 1];
        if (i % nk == 0) {
            // At the start of each key-length group the previous word is rotated by one byte,
            // substituted and XORed with the round constant in its top byte.
            temp = SubWord(t, (temp << 8) | (temp >> 24)) ^ (uint32_t{rcon} << 24);
            // Doubled in the field rather than as an integer: a 16-byte key needs ten constants,
            // and the one after 0x80 is 0x1B.
            rcon = AesTables::Mul(rcon, 2);
        } else if (nk > 6 && i % nk == 4) {
            // Only 32-byte keys come here, with one more substitution in the middle of each group
            // of eight words.
            temp = SubWord(t, temp);
        }
        w[i] = w[i - nk] ^ temp;
    }
    // Equivalent inverse cipher: round keys in reverse order, the inner ones
    // through InvMixColumns.
    uint32_t* dk = context->decryptKeys;
    for (int r = 0; r <= rounds; ++r) {
        for (int c = 0; c < 4; ++c) {
            uint32_t v = w[4 * (rounds - r) + c];
            // The td tables begin with the inverse substitution, so passing the bytes through sbox
            // first cancels it and leaves InvMixColumns alone. The first and last keys stay plain
            // because they are not used next to a mixing step.
            if (r != 0 && r != rounds)
                v = t.td[0][t.sbox[v >> 24]] ^ t.td[1][t.sbox[(v >> 16) & 255]] ^ t.td[2][t.sbox[(v >> 8) & 255]] ^
                    t.td[3][t.sbox[v & 255]];
            dk[4 * r + c] = v;
        }
    }
    context->keyLength = keyLength;
    context->rounds = rounds;
    return 0;
}

// The input is read completely before the first byte is stored, so in and out may be the same
// block.
void AesEncryptBlock(const AesContext* context, const uint8_t in[16], uint8_t out[16])
{
    const AesTables& t = GetAesTables();
    const uint32_t* rk = context->encryptKeys;
    uint32_t s0 = LoadBe(in) ^ rk[0], s1 = LoadBe(in + 4) ^ rk[1], s2 = LoadBe(in + 8) ^ rk[2],
             s3 = LoadBe(in + 12) ^ rk[3];
    for (int r = 1; r < context->rounds; ++r) {
        rk += 4;
        // Taking each byte from the next column on is the ShiftRows step. All four results are
        // held in temporaries, since each still needs the old state.
        uint32_t t0 = t.te[0][s0 >> 24] ^ t.te[1][(s1 >> 16) & 255] ^ t.te[2][(s2 >> 8) & 255] ^ t.te[3][s3 & 255] ^ rk[0];
        uint32_t t1 = t.te[0][s1 >> 24] ^ t.te[1][(s2 >> 16) & 255] ^ t.te[2][(s3 >> 8) & 255] ^ t.te[3][s0 & 255] ^ rk[1];
        uint32_t t2 = t.te[0][s2 >> 24] ^ t.te[1][(s3 >> 16) & 255] ^ t.te[2][(s0 >> 8) & 255] ^ t.te[3][s1 & 255] ^ rk[2];
        uint32_t t3 = t.te[0][s3 >> 24] ^ t.te[1][(s0 >> 16) & 255] ^ t.te[2][(s1 >> 8) & 255] ^ t.te[3][s2 & 255] ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    // The final round: substitution, row shift and round key, without the column mixing that the
    // te tables contain.
    auto last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
        return ((uint32_t{t.sbox[a >> 24]} << 24) | (uint32_t{t.sbox[(b >> 16) & 255]} << 16) |
                (uint32_t{t.sbox[(c >> 8) & 255]} << 8) | t.sbox[d & 255]) ^ k;
    };
    StoreBe(out, last(s0, s1, s2, s3, rk[0]));
    StoreBe(out + 4, last(s1, s2, s3, s0, rk[1]));
    StoreBe(out + 8, last(s2, s3, s0, s1, rk[2]));
    StoreBe(out + 12, last(s3, s0, s1, s2, rk[3]));
}

// Same structure as encryption, with the reversed keys from AesSetKey; the columns are taken in
// the opposite direction (s0, s3, s2, s1) to undo the row shift.
void AesDecryptBlock(const AesContext* context, const uint8_t in[16], uint8_t out[16])
{
    const AesTables& t = GetAesTables();
    const uint32_t* rk = context->decryptKeys;
    uint32_t s0 = LoadBe(in) ^ rk[0], s1 = LoadBe(in + 4) ^ rk[1], s2 = LoadBe(in + 8) ^ rk[2],
             s3 = LoadBe(in + 12) ^ rk[3];
    for (int r = 1; r < context->rounds; ++r) {
        rk += 4;
        uint32_t t0 = t.td[0][s0 >> 24] ^ t.td[1][(s3 >> 16) & 255] ^ t.td[2][(s2 >> 8) & 255] ^ t.td[3][s1 & 255] ^ rk[0];
        uint32_t t1 = t.td[0][s1 >> 24] ^ t.td[1][(s0 >> 16) & 255] ^ t.td[2][(s3 >> 8) & 255] ^ t.td[3][s2 & 255] ^ rk[1];
        uint32_t t2 = t.td[0][s2 >> 24] ^ t.td[1][(s1 >> 16) & 255] ^ t.td[2][(s0 >> 8) & 255] ^ t.td[3][s3 & 255] ^ rk[2];
        uint32_t t3 = t.td[0][s3 >> 24] ^ t.td[1][(s2 >> 16) & 255] ^ t.td[2][(s1 >> 8) & 255] ^ t.td[3][s0 & 255] ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    auto last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
        return ((uint32_t{t.inv[a >> 24]} << 24) | (uint32_t{t.inv[(b >> 16) & 255]} << 16) |
                (uint32_t{t.inv[(c >> 8) & 255]} << 8) | t.inv[d & 255]) ^ k;
    };
    StoreBe(out, last(s0, s3, s2, s1, rk[0]));
    StoreBe(out + 4, last(s1, s0, s3, s2, rk[1]));
    StoreBe(out + 8, last(s2, s1, s0, s3, rk[2]));
    StoreBe(out + 12, last(s3, s2, s1, s0, rk[3]));
}

// Adds no padding: a length that is not a multiple of 16 returns 1 and writes nothing. Otherwise
// out needs length + 4 bytes, 36 for 32. It must not start at plain, because the prefix is written
// before the first block is read.
int AesEncryptPrefixed(const AesContext* context, const uint8_t* plain, uint8_t* out, uint32_t length)
{
    if (length % 16 != 0)
        return 1;
    StoreBe(out, length);
    for (uint32_t off = 0; off < length; off += 16)
        AesEncryptBlock(context, plain + off, out + 4 + off);
    return 0;
}

// The length comes from the big-endian prefix, not from the caller, so out must have room for as
// many bytes as the prefix names. Returns 1 before writing when it is not a multiple of 16.
int AesDecryptPrefixed(const AesContext* context, const uint8_t* block, uint8_t* out)
{
    uint32_t length = LoadBe(block);
    if (length % 16 != 0)
        return 1;
    for (uint32_t off = 0; off < length; off += 16)
        AesDecryptBlock(context, block + 4 + off, out + off);
    return 0;
}

namespace {
uint8_t g_editBoxKey[16] = {0x7e, 0x2a, 0x95, 0xb3, 0xc4, 0x8d, 0x01, 0x6f,
                            0x29, 0xe7, 0xd4, 0xa8, 0x5b, 0x1c, 0x63, 0xf0};
AesContext g_editBoxCipher;
bool g_editBoxKeyed = false;
} // namespace

// Can be called repeatedly until the first edit-box text is processed, the last key counting;
// after that it returns false and changes nothing.
bool SetEditBoxCipherKey(const uint8_t key[16])
{
    // Texts already enciphered under the old key would no longer read back.
    if (g_editBoxKeyed)
        return false;
    std::memcpy(g_editBoxKey, key, sizeof(g_editBoxKey));
    return true;
}

const AesContext* GetEditBoxCipher()
{
    // The first call expands the key and fixes it. Both directions share this context, so texts
    // enciphered by EditBoxEncrypt read back through EditBoxDecrypt.
    if (!g_editBoxKeyed) {
        AesSetKey(&g_editBoxCipher, g_editBoxKey, 16);
        g_editBoxKeyed = true;
    }
    return &g_editBoxCipher;
}

int EditBoxEncrypt(const uint8_t* plain, uint8_t* out, uint32_t length)
{
    return AesEncryptPrefixed(GetEditBoxCipher(), plain, out, length);
}

int EditBoxDecrypt(const uint8_t* block, uint8_t* out) { return AesDecryptPrefixed(GetEditBoxCipher(), block, out); }
