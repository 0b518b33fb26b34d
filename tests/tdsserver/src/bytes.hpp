// Bounds-checked byte reading/writing and UTF-16LE <-> UTF-8 conversion.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tds {

using Bytes = std::vector<std::uint8_t>;

// Thrown whenever a peer sends something that cannot be parsed.
struct ProtocolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads from a byte range; every read is checked against the end.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    explicit ByteReader(const Bytes& b) : ByteReader(b.data(), b.size()) {}

    std::size_t pos() const { return pos_; }
    std::size_t size() const { return size_; }
    std::size_t remaining() const { return size_ - pos_; }
    bool at_end() const { return pos_ >= size_; }

    void seek(std::size_t p) {
        if (p > size_) throw ProtocolError("seek past end");
        pos_ = p;
    }
    void skip(std::size_t n) {
        need(n);
        pos_ += n;
    }
    std::uint8_t u8() {
        need(1);
        return data_[pos_++];
    }
    std::uint16_t u16le() {
        need(2);
        std::uint16_t v = std::uint16_t(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    std::uint16_t u16be() {
        need(2);
        std::uint16_t v = std::uint16_t((data_[pos_] << 8) | data_[pos_ + 1]);
        pos_ += 2;
        return v;
    }
    std::uint32_t u32le() {
        need(4);
        std::uint32_t v = std::uint32_t(data_[pos_]) | (std::uint32_t(data_[pos_ + 1]) << 8) |
                          (std::uint32_t(data_[pos_ + 2]) << 16) | (std::uint32_t(data_[pos_ + 3]) << 24);
        pos_ += 4;
        return v;
    }
    std::uint64_t u64le() {
        std::uint64_t lo = u32le();
        std::uint64_t hi = u32le();
        return lo | (hi << 32);
    }
    Bytes bytes(std::size_t n) {
        need(n);
        Bytes out(data_ + pos_, data_ + pos_ + n);
        pos_ += n;
        return out;
    }
    // A UTF-16LE string of n characters (2*n bytes), returned as UTF-8.
    std::string ucs2(std::size_t nchars);

private:
    void need(std::size_t n) const {
        if (n > size_ - pos_) throw ProtocolError("read past end of message");
    }
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

class ByteWriter {
public:
    Bytes& data() { return out_; }
    const Bytes& data() const { return out_; }
    std::size_t size() const { return out_.size(); }

    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16le(std::uint16_t v) {
        out_.push_back(std::uint8_t(v));
        out_.push_back(std::uint8_t(v >> 8));
    }
    void u16be(std::uint16_t v) {
        out_.push_back(std::uint8_t(v >> 8));
        out_.push_back(std::uint8_t(v));
    }
    void u32le(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out_.push_back(std::uint8_t(v >> (8 * i)));
    }
    void u32be(std::uint32_t v) {
        for (int i = 3; i >= 0; --i) out_.push_back(std::uint8_t(v >> (8 * i)));
    }
    void u64le(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) out_.push_back(std::uint8_t(v >> (8 * i)));
    }
    void raw(const Bytes& b) { out_.insert(out_.end(), b.begin(), b.end()); }
    void raw(const std::string& s) { out_.insert(out_.end(), s.begin(), s.end()); }
    void patch_u16le(std::size_t at, std::uint16_t v) {
        out_.at(at) = std::uint8_t(v);
        out_.at(at + 1) = std::uint8_t(v >> 8);
    }
    // UTF-16LE bytes of a UTF-8 string (no length prefix).
    void ucs2(const std::string& utf8);
    // B_VARCHAR: 1-byte character count then UTF-16LE.
    void b_varchar(const std::string& utf8);
    // US_VARCHAR: 2-byte character count then UTF-16LE.
    void us_varchar(const std::string& utf8);

private:
    Bytes out_;
};

// UTF-16LE bytes -> UTF-8 (unpaired surrogates become U+FFFD).
std::string utf16le_to_utf8(const std::uint8_t* data, std::size_t nbytes);
// UTF-8 -> UTF-16 code units (invalid sequences become U+FFFD).
std::u16string utf8_to_utf16(const std::string& s);

}  // namespace tds
