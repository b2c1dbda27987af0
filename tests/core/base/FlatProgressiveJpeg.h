// A flat grey progressive JPEG of any size, written byte by byte for the picture-check tests and
// benchmarks: a first scan of DC values (one bit a block) and one scan of every AC band, empty
// blocks sent as runs. The library's own writer keeps every coefficient of a progressive picture,
// gigabytes at the sizes this is made for; this one holds nothing but the file (about 1.8 MB at
// 30000 x 30000).
#pragma once

#include <QByteArray>

#include <algorithm>

namespace flatjpeg {

// Huffman-coded bits as a scan holds them: a 0xFF byte is followed by a stuffed zero, and the last
// byte is padded with ones.
class CScanBits {
public:
    explicit CScanBits(QByteArray& out) : m_out(out) {}
    void Put(unsigned bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            m_byte = (m_byte << 1) | ((bits >> i) & 1u);
            if (++m_count == 8)
                Emit();
        }
    }
    // Whole zero bytes at once: the first scan is almost nothing else.
    void PutZeroBits(qint64 count) {
        for (; count > 0 && m_count != 0; --count)
            Put(0, 1);
        m_out.append(QByteArray(qsizetype(count / 8), '\0'));
        Put(0, int(count % 8));
    }
    void Finish() {
        while (m_count != 0)
            Put(1, 1);
    }

private:
    void Emit() {
        m_out.append(char(m_byte));
        if (m_byte == 0xFF)
            m_out.append('\0');
        m_byte = 0;
        m_count = 0;
    }
    QByteArray& m_out;
    unsigned m_byte = 0;
    int m_count = 0;
};

inline void Marker(QByteArray& out, unsigned char code, const QByteArray& body) {
    const int length = int(body.size()) + 2;
    out.append(char(0xFF)).append(char(code)).append(char(length >> 8)).append(char(length & 0xFF));
    out.append(body);
}

inline QByteArray FlatProgressiveGreyJpeg(int width, int height) {
    QByteArray out("\xFF\xD8", 2);
    Marker(out, 0xDB, QByteArray(1, '\0') + QByteArray(64, '\1')); // table 0: every step 1
    const char frame[] = {
        8, char(height >> 8), char(height & 0xFF), char(width >> 8), char(width & 0xFF), 1, 1, 0x11, 0};
    Marker(out, 0xC2, QByteArray(frame, sizeof frame)); // progressive, one component
    // DC table 0: the difference category 0 alone, code "0".
    QByteArray dc(17, '\0');
    dc[1] = 1;
    Marker(out, 0xC4, dc + QByteArray(1, '\0'));
    // AC table 0: the end-of-band runs of 2^r blocks, r = 0..14, four-bit codes r.
    QByteArray ac(17, '\0');
    ac[0] = 0x10;
    ac[4] = 15;
    for (int r = 0; r <= 14; ++r)
        ac.append(char(r << 4));
    Marker(out, 0xC4, ac);

    const qint64 blocks = qint64((width + 7) / 8) * ((height + 7) / 8);
    {
        const char scan[] = {1, 1, 0x00, 0, 0, 0}; // DC first, no successive approximation
        Marker(out, 0xDA, QByteArray(scan, sizeof scan));
        CScanBits bits(out);
        bits.PutZeroBits(blocks); // every difference 0: every block mid grey
        bits.Finish();
    }
    {
        const char scan[] = {1, 1, 0x00, 1, 63, 0}; // AC 1..63 at once
        Marker(out, 0xDA, QByteArray(scan, sizeof scan));
        CScanBits bits(out);
        for (qint64 left = blocks; left > 0;) {
            const qint64 run = std::min<qint64>(left, 32767);
            int r = 0;
            while ((qint64(2) << r) <= run)
                ++r;
            bits.Put(unsigned(r), 4);
            bits.Put(unsigned(run - (qint64(1) << r)), r);
            left -= run;
        }
        bits.Finish();
    }
    out.append("\xFF\xD9", 2);
    return out;
}

} // namespace flatjpeg
