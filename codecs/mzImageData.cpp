#include "codecs/mzImageData.h"

#include <libdeflate.h>
#include <zlib.h>

#include <array>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "codecs/mzPNGChunks.h"
#include "platform/errors.h"

namespace pv::png {

namespace {

constexpr int kZlibLevel = Z_DEFAULT_COMPRESSION;

// libdeflate's level for rows of a pixel depth: the quickest whose stream was
// at most 3% longer than zlib's default level on every gallery and benchmark
// chart. On index rows level 6 was up to 4.5% longer, level 7 at most 0.5%;
// on 24-bit rows level 6 was within 0.3% (docs/ARCHITECTURE.md has the figures).
constexpr int LibdeflateLevel(int bitsPerPixel) { return bitsPerPixel <= 8 ? 7 : 6; }

[[noreturn]] void ThrowOutOfMemory() { throw EOutOfResources("Not enough memory to compress the PNG image data."); }
[[noreturn]] void ThrowFailed() { throw Exception("PNG compression failed."); }

struct TLibdeflateFreer {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using TOwnedCompressor = std::unique_ptr<libdeflate_compressor, TLibdeflateFreer>;

// Compressors are kept, since setting one up costs as much as compressing a
// small chart, and lent to one rendering at a time. Kept in a pool rather than
// per thread: per-thread objects with destructors make the threads library that
// the DLLs are built with wait at unload for a lock that threads of the host
// left behind, and the host's process never ends.
class TCompressorPool {
public:
    TOwnedCompressor Take(int level) {
        {
            const std::lock_guard lock(mutex_);
            auto& free = free_[std::size_t(level)];
            if (!free.empty()) {
                TOwnedCompressor compressor = std::move(free.back());
                free.pop_back();
                return compressor;
            }
        }
        TOwnedCompressor compressor(libdeflate_alloc_compressor(level));
        if (!compressor) ThrowOutOfMemory();
        return compressor;
    }

    // Without room to keep it, the compressor is freed.
    void Give(int level, TOwnedCompressor compressor) noexcept {
        const std::lock_guard lock(mutex_);
        try {
            free_[std::size_t(level)].push_back(std::move(compressor));
        } catch (const std::bad_alloc&) {
        }
    }

private:
    std::mutex mutex_;
    std::array<std::vector<TOwnedCompressor>, 13> free_;
};

TCompressorPool& Compressors() {
    static TCompressorPool pool;
    return pool;
}

// A compressor of one level for as long as this lives.
class TLentCompressor {
public:
    explicit TLentCompressor(int level) : level_(level), compressor_(Compressors().Take(level)) {}
    ~TLentCompressor() { Compressors().Give(level_, std::move(compressor_)); }
    TLentCompressor(const TLentCompressor&) = delete;
    TLentCompressor& operator=(const TLentCompressor&) = delete;

    libdeflate_compressor* get() const { return compressor_.get(); }

private:
    int level_;
    TOwnedCompressor compressor_;
};

}  // namespace

class TImageDataWriter::TCompressor {
public:
    TCompressor(std::vector<std::uint8_t>& out, std::uint64_t totalBytes, int bitsPerPixel)
        : out_(out), whole_(totalBytes <= kWholeBufferLimit), level_(LibdeflateLevel(bitsPerPixel)) {
        if (whole_) {
            rows_.reserve(std::size_t(totalBytes));
            return;
        }
        const int result = deflateInit(&zlib_, kZlibLevel);
        if (result == Z_MEM_ERROR) ThrowOutOfMemory();
        if (result != Z_OK) ThrowFailed();
        chunk_.resize(kIdatChunkSize);
        zlib_.next_out = chunk_.data();
        zlib_.avail_out = uInt(chunk_.size());
    }
    ~TCompressor() {
        if (!whole_) deflateEnd(&zlib_);
    }

    void Write(std::span<const std::uint8_t> bytes) {
        if (whole_) {
            rows_.insert(rows_.end(), bytes.begin(), bytes.end());
            return;
        }
        zlib_.next_in = const_cast<Bytef*>(bytes.data());
        zlib_.avail_in = uInt(bytes.size());
        while (zlib_.avail_in > 0) Deflate(Z_NO_FLUSH);
    }

    void Finish() {
        if (whole_) return CompressWhole();
        while (Deflate(Z_FINISH) != Z_STREAM_END) {}
        AppendChunk(out_, "IDAT", std::span(chunk_).first(chunk_.size() - zlib_.avail_out));
    }

private:
    // A full chunk buffer is written out as one IDAT chunk.
    int Deflate(int flush) {
        const int result = deflate(&zlib_, flush);
        if (result == Z_MEM_ERROR) ThrowOutOfMemory();
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) ThrowFailed();
        if (zlib_.avail_out == 0 && result != Z_STREAM_END) {
            AppendChunk(out_, "IDAT", chunk_);
            zlib_.next_out = chunk_.data();
            zlib_.avail_out = uInt(chunk_.size());
        }
        return result;
    }

    void CompressWhole() {
        const TLentCompressor compressor(level_);
        // Room for the worst case, left unwritten: only the pages the stream
        // fills become resident.
        const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), rows_.size());
        const std::unique_ptr<std::uint8_t[]> stream(new std::uint8_t[bound]);
        const std::size_t size =
            libdeflate_zlib_compress(compressor.get(), rows_.data(), rows_.size(), stream.get(), bound);
        if (size == 0) ThrowFailed();
        rows_ = {};
        AppendImageData(out_, {stream.get(), size});
    }

    std::vector<std::uint8_t>& out_;
    const bool whole_;
    const int level_;
    std::vector<std::uint8_t> rows_;   // all rows, for libdeflate
    z_stream zlib_{};
    std::vector<std::uint8_t> chunk_;  // zlib's output until a chunk is full
};

TImageDataWriter::TImageDataWriter(std::vector<std::uint8_t>& out, std::uint64_t totalBytes, int bitsPerPixel)
    : compressor_(std::make_unique<TCompressor>(out, totalBytes, bitsPerPixel)) {}
TImageDataWriter::~TImageDataWriter() = default;
void TImageDataWriter::Write(std::span<const std::uint8_t> bytes) { compressor_->Write(bytes); }
void TImageDataWriter::Finish() { compressor_->Finish(); }

}  // namespace pv::png
