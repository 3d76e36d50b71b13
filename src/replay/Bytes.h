#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The little-endian integers and LEB128 varints the replay and recording
// files are made of, written and read back.
namespace Bytes {

/// Appends the low `bytes` bytes of `value`, least significant first.
inline void putLittle(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

/// Appends `value` as an unsigned LEB128 varint.
inline void putVarint(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

/// Reads within [at, end); every read checks the bytes left first, so no count
/// read from a file is trusted before it is held against them.
class Reader {
public:
    Reader(const unsigned char* at, const unsigned char* end) : at(at), end(end) {}
    /// Reads the bytes of `text`, which must outlive the reader.
    explicit Reader(const std::string& text)
        : Reader(reinterpret_cast<const unsigned char*>(text.data()),
                 reinterpret_cast<const unsigned char*>(text.data()) + text.size()) {}

    std::size_t left() const { return static_cast<std::size_t>(end - at); }
    bool done() const { return at == end; }

    bool byte(std::uint8_t& value) {
        if (at == end) return false;
        value = *at++;
        return true;
    }
    bool little(std::uint64_t& value, int bytes) {
        if (left() < static_cast<std::size_t>(bytes)) return false;
        value = 0;
        for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(*at++) << (8 * i);
        return true;
    }
    /// Unsigned LEB128 of at most 32 bits, in its shortest form.
    bool varint(std::uint32_t& value) {
        std::uint64_t result = 0;
        for (int i = 0; i < 5; ++i) {
            if (at == end) return false;
            const std::uint8_t b = *at++;
            result |= static_cast<std::uint64_t>(b & 0x7f) << (7 * i);
            if (!(b & 0x80)) {
                if (i > 0 && b == 0) return false;
                if (result > 0xffffffffu) return false;
                value = static_cast<std::uint32_t>(result);
                return true;
            }
        }
        return false;
    }
    bool bytes(std::string& out, std::size_t size) {
        if (left() < size) return false;
        out.assign(reinterpret_cast<const char*>(at), size);
        at += size;
        return true;
    }
    /// The next `size` bytes as a reader of their own; the caller checks left() first.
    Reader take(std::size_t size) {
        Reader part(at, at + size);
        at += size;
        return part;
    }
    /// Where the reader is.
    const unsigned char* position() const { return at; }

private:
    const unsigned char* at;
    const unsigned char* end;
};

}  // namespace Bytes
