// JSON written with RapidJSON's writer: one type for every file that writes JSON.
// The text goes straight into a std::string and the writer's stack comes from an
// allocator that throws, so running out of memory is std::bad_alloc, which the
// request's error path answers; RapidJSON's own allocator returns null unchecked.
#pragma once

#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "platform/encoders/base64.h"

namespace pv::service {

// RapidJSON's allocator concept, failing by exception.
struct ThrowingAllocator {
    static constexpr bool kNeedFree = true;
    void* Malloc(std::size_t size) { return size ? Checked(std::malloc(size)) : nullptr; }
    void* Realloc(void* block, std::size_t, std::size_t size) {
        if (size == 0) {
            std::free(block);
            return nullptr;
        }
        return Checked(std::realloc(block, size));
    }
    static void Free(void* block) { std::free(block); }

private:
    static void* Checked(void* block) {
        if (!block) throw std::bad_alloc();
        return block;
    }
};

// RapidJSON's output stream concept over a std::string.
struct TextStream {
    using Ch = char;
    void Put(char c) { Text.push_back(c); }
    void Flush() {}
    std::string Text;
};

class JsonWriter : public rapidjson::Writer<TextStream, rapidjson::UTF8<>, rapidjson::UTF8<>, ThrowingAllocator> {
public:
    JsonWriter() : Writer(stream_) {}
    void Text(std::string_view s) { String(s.data(), rapidjson::SizeType(s.size())); }
    void Field(std::string_view name, std::string_view value) {
        Text(name);
        Text(value);
    }
    // Bytes as a Base64 string, encoded piece by piece into the text (no copy of the whole).
    void Base64(std::span<const std::uint8_t> bytes) {
        RawValue("\"", 1, rapidjson::kStringType);
        constexpr std::size_t kPiece = 3 << 14;  // whole groups of three: the pieces join seamlessly
        for (std::size_t at = 0; at < bytes.size(); at += kPiece)
            stream_.Text += EncodeBase64(bytes.subspan(at, std::min(kPiece, bytes.size() - at)), Base64Lines::Unbroken);
        stream_.Text += '"';
    }
    // The bytes Base64 adds to the text.
    static std::size_t Base64Size(std::size_t bytes) { return (bytes + 2) / 3 * 4 + 2; }
    std::size_t Size() const { return stream_.Text.size(); }
    // The text written; the writer is done with.
    std::string Result() { return std::move(stream_.Text); }

private:
    TextStream stream_;
};

}  // namespace pv::service
