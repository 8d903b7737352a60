#include "platform/encoders/lzw.h"

#include <algorithm>
#include <array>
#include <memory>

#include "platform/encoders/pixels.h"

namespace pv {

namespace {

constexpr unsigned kCodeLimit = 4095;  // codes are at most 12 bits; 4095 itself is never assigned
constexpr int kHashBits = 13;          // twice the codes, so probe runs stay short
constexpr std::uint32_t kEmpty = ~0u;  // no key reaches it: prefixes stay below 4095

// Codes packed low bit first into bytes, the bytes into sub-blocks of at most 255.
class TCodeWriter {
public:
    TCodeWriter() { bytes_.push_back(0); }

    void Put(unsigned code, int bits) {
        pending_ |= std::uint32_t(code) << count_;
        for (count_ += bits; count_ >= 8; count_ -= 8, pending_ >>= 8) PutByte(std::uint8_t(pending_));
    }

    // The last block always holds a byte: a block is opened only for one.
    std::vector<std::uint8_t> Finish() {
        if (count_ > 0) PutByte(std::uint8_t(pending_));
        bytes_[block_] = std::uint8_t(bytes_.size() - block_ - 1);
        return std::move(bytes_);
    }

private:
    void PutByte(std::uint8_t byte) {
        if (bytes_.size() - block_ == 256) {
            bytes_[block_] = 255;
            block_ = bytes_.size();
            bytes_.push_back(0);
        }
        bytes_.push_back(byte);
    }

    std::vector<std::uint8_t> bytes_;
    std::size_t block_ = 0;  // where the open block's length byte is
    std::uint32_t pending_ = 0;
    int count_ = 0;
};

}  // namespace

// The string table. A string followed by its own last pixel x is found in its
// run chain: the strings T x, T xx, T xxx, ... of one T, kept in order in one
// arena slice, so a run of any length is stepped over with one look-up. Every
// other extension is found in a hash table. Each string's chain holds the
// depths 1 to its length without a gap, since T x^(j+1) is only ever added
// from T x^j, so a missing extension is always added at the chain's end.
class TLzwEncoder {
public:
    explicit TLzwEncoder(int minCodeSize)
        : minCodeSize_(minCodeSize), clear_(1u << minCodeSize), end_(clear_ + 1) {
        Restart();
    }

    // A run split between two pieces is followed in two steps, with the same codes.
    void Write(std::span<const std::uint8_t> pixels) {
        if (pixels.empty()) return;
        std::size_t i = 0;
        if (!started_) {
            Put(clear_);
            code_ = pixels[i++];
            started_ = true;
        }
        unsigned code = code_;
        while (i < pixels.size()) {
            const std::uint8_t pixel = pixels[i];
            if (pixel == lastPixel_[code]) {
                const std::size_t run = RunLength(pixels, i);
                code = FollowRun(code, pixel, run);
                i += run;
            } else {
                code = FollowOther(code, pixel);
                ++i;
            }
        }
        code_ = code;
    }

    std::vector<std::uint8_t> Finish() {
        Put(code_);
        Put(end_);
        return writer_.Finish();
    }

private:
    struct TChain {
        std::uint16_t start, length, capacity;
    };

    // Codes widen after the one being written once the next code to assign no
    // longer fits: the moment GIF readers expect, as giflib writes it.
    void Put(unsigned code) {
        writer_.Put(code, bits_);
        if (next_ >= widenAt_) {
            ++bits_;
            widenAt_ <<= 1;
        }
    }

    // Only the single pixels are known.
    void Restart() {
        next_ = end_ + 1;
        bits_ = minCodeSize_ + 1;
        widenAt_ = 1u << bits_;
        hash_.fill(kEmpty);
        arenaUsed_ = 0;
        for (unsigned pixel = 0; pixel < clear_; ++pixel) {
            lastPixel_[pixel] = std::uint8_t(pixel);
            StartChain(pixel);
        }
    }

    // Each chain's slices sum to less than four times its length, and at most
    // 4095 strings are known between restarts, so the arena never overflows.
    void StartChain(unsigned code) {
        chains_[code] = {arenaUsed_, 1, 1};
        arena_[arenaUsed_++] = std::uint16_t(code);
        head_[code] = std::uint16_t(code);
        depth_[code] = 1;
    }

    void Append(unsigned head, unsigned code) {
        TChain& chain = chains_[head];
        if (chain.length == chain.capacity) {
            std::copy_n(&arena_[chain.start], chain.length, &arena_[arenaUsed_]);
            chain.start = arenaUsed_;
            chain.capacity = std::uint16_t(chain.capacity * 2);
            arenaUsed_ = std::uint16_t(arenaUsed_ + chain.capacity);
        }
        arena_[chain.start + chain.length++] = std::uint16_t(code);
        head_[code] = std::uint16_t(head);
        depth_[code] = chain.length;
    }

    // Writes the string that could not be extended and adds its extension by
    // pixel (to its chain, or at hashSlot when pixel is not its last), or
    // restarts the table when it is full.
    void Miss(unsigned code, std::uint8_t pixel, std::uint32_t* hashSlot) {
        Put(code);
        if (next_ >= kCodeLimit) {
            Put(clear_);
            Restart();
            return;
        }
        const unsigned added = next_++;
        lastPixel_[added] = pixel;
        if (hashSlot) {
            *hashSlot = (code << 8 | pixel) << 12 | added;
            StartChain(added);
        } else {
            Append(head_[code], added);
        }
    }

    // The string grows by run copies of its last pixel; at its chain's end the
    // next pixel misses and starts a new string.
    unsigned FollowRun(unsigned code, std::uint8_t pixel, std::size_t run) {
        for (;;) {
            const TChain chain = chains_[head_[code]];
            const std::size_t want = depth_[code] + run;
            if (want <= chain.length) return arena_[chain.start + want - 1];
            run = want - chain.length - 1;
            Miss(arena_[chain.start + chain.length - 1], pixel, nullptr);
            code = pixel;
            if (run == 0) return code;
        }
    }

    unsigned FollowOther(unsigned code, std::uint8_t pixel) {
        const std::uint32_t key = code << 8 | pixel;
        for (std::uint32_t slot = (key * 2654435761u) >> (32 - kHashBits);; slot = (slot + 1) & (hash_.size() - 1)) {
            if (hash_[slot] == kEmpty) {
                Miss(code, pixel, &hash_[slot]);
                return pixel;
            }
            if (hash_[slot] >> 12 == key) return hash_[slot] & 0xFFF;
        }
    }

    const int minCodeSize_;
    const unsigned clear_, end_;
    unsigned next_ = 0, widenAt_ = 0;
    bool started_ = false;
    unsigned code_ = 0;  // the string matched so far
    int bits_ = 0;
    TCodeWriter writer_;
    std::array<std::uint32_t, std::size_t(1) << kHashBits> hash_;  // key << 12 | code
    std::array<std::uint8_t, kCodeLimit> lastPixel_;
    std::array<std::uint16_t, kCodeLimit> head_, depth_;  // a string's chain and place in it
    std::array<TChain, kCodeLimit> chains_;               // by the code of the chain's first string
    std::array<std::uint16_t, 4 * (kCodeLimit + 1)> arena_;
    std::uint16_t arenaUsed_ = 0;
};

// About 100 KB of tables: on the heap, not the caller's stack.
TLzwCompressor::TLzwCompressor(int minCodeSize) : encoder_(std::make_unique<TLzwEncoder>(minCodeSize)) {}
TLzwCompressor::~TLzwCompressor() = default;
void TLzwCompressor::Write(std::span<const std::uint8_t> indices) { encoder_->Write(indices); }
std::vector<std::uint8_t> TLzwCompressor::Finish() { return encoder_->Finish(); }

std::vector<std::uint8_t> CompressLzw(std::span<const std::uint8_t> indices, int minCodeSize) {
    TLzwCompressor compressor(minCodeSize);
    compressor.Write(indices);
    return compressor.Finish();
}

}  // namespace pv
