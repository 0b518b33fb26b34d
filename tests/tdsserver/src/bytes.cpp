/*
 * Converts text between the UTF-16LE of the wire and the UTF-8 used in memory, and reads and
 * writes it inside messages. The reader and writer methods go through the two free functions, so
 * malformed text is replaced in one place and does not raise an error; only running past the end
 * of a message throws.
 */
#include "bytes.hpp"

namespace tds {

std::string utf16le_to_utf8(const std::uint8_t* data, std::size_t nbytes) {
    std::string out;
    // An odd last byte is ignored.
    std::size_t n = nbytes / 2;
    auto unit = [&](std::size_t i) { return std::uint32_t(data[2 * i] | (data[2 * i + 1] << 8)); };
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t cp = unit(i);
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // second half is then skipped so that it is not read as unpaired.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u16string utf8_to_utf16(const std::string& s) {
    std::u16string out;
    std::size_t i = 0;
    // Checks the index first, so a sequence cut off by the end of the string counts as invalid.
    auto cont = [&](std::size_t k) { return k < s.size() && (std::uint8_t(s[k]) & 0xC0) == 0x80; };
    while (i < s.size()) {
        std::uint8_t c = std::uint8_t(s[i]);
        std::uint32_t cp = 0xFFFD;
        // A bad byte uses up just itself, so decoding picks up again at the next byte and later
        // text survives.
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && cont(i + 1)) {
            // C3 A9 gives (3 << 6) | 0x29 = 0xE9. The masks also drop the sign bits of a negative
            // char.
            cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
            len = 2;
        } else if ((c & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
            cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            len = 3;
        } else if ((c & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            len = 4;
        }
        i += len;
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp > 0xFFFF ? 0xFFFD : cp));
        }
    }
    return out;
}

std::string ByteReader::ucs2(std::size_t nchars) {
    // Checked before anything is decoded, so a failed read leaves the position where it was.
    need(nchars * 2);
    std::string s = utf16le_to_utf8(data_ + pos_, nchars * 2);
    pos_ += nchars * 2;
    return s;
}

void ByteWriter::ucs2(const std::string& utf8) {
    for (char16_t u : utf8_to_utf16(utf8)) u16le(std::uint16_t(u));
}

void ByteWriter::b_varchar(const std::string& utf8) {
    std::u16string u = utf8_to_utf16(utf8);
    // The count must fit in one byte, so longer text is cut to 255 UTF-16 units. "abc" is written
    // as 03 61 00 62 00 63 00.
    if (u.size() > 255) u.resize(255);
    u8(std::uint8_t(u.size()));
    for (char16_t c : u) u16le(std::uint16_t(c));
}

void ByteWriter::us_varchar(const std::string& utf8) {
    std::u16string u = utf8_to_utf16(utf8);
    if (u.size() > 65535) u.resize(65535);
    u16le(std::uint16_t(u.size()));
    for (char16_t c : u) u16le(std::uint16_t(c));
}

}  // namespace tds
