// Embedding levels of a line by the bidirectional algorithm, through FriBidi.
//
// The algorithm counts explicit formatting characters beyond the deepest level
// (125) as overflow and ignores them, but FriBidi 1.0.8 mishandles an isolate
// that overflows behind excess embeddings: its PDI pops the valid levels, and
// the library goes on to use uninitialised values and write through them. So
// every character the algorithm would count as overflow is retyped, before the
// call, into one with the same effect that the library never counts: the
// library always sees a text within the depth.
#include <fribidi.h>

#include <algorithm>
#include <climits>
#include <span>

#include "platform/text/layout.h"

namespace pv::text::detail {
namespace {

constexpr int kMaxDepth = 125;

bool IsEmbeddingInitiator(FriBidiCharType t) {
    return t == FRIBIDI_TYPE_LRE || t == FRIBIDI_TYPE_RLE || t == FRIBIDI_TYPE_LRO || t == FRIBIDI_TYPE_RLO;
}

bool IsIsolateInitiator(FriBidiCharType t) {
    return t == FRIBIDI_TYPE_LRI || t == FRIBIDI_TYPE_RLI || t == FRIBIDI_TYPE_FSI;
}

bool IsExplicit(FriBidiCharType t) {
    return IsEmbeddingInitiator(t) || IsIsolateInitiator(t) || t == FRIBIDI_TYPE_PDF || t == FRIBIDI_TYPE_PDI;
}

// The least odd (right to left) or even level above `level`.
int NextLevel(int level, bool rightToLeft) { return rightToLeft ? (level + 1) | 1 : (level + 2) & ~1; }

// The matching PDI of each isolate initiator (BD9); one without, and every
// other position, holds the paragraph's length.
std::vector<std::size_t> IsolateEnds(std::span<const FriBidiCharType> types) {
    std::vector<std::size_t> ends(types.size(), types.size());
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (IsIsolateInitiator(types[i])) {
            open.push_back(i);
        } else if (types[i] == FRIBIDI_TYPE_PDI && !open.empty()) {
            ends[open.back()] = i;
            open.pop_back();
        }
    }
    return ends;
}

// Rules P2 and P3 over [begin, end): whether the first strong character, outside
// isolated text, is right to left; none reads left to right.
bool FirstStrongIsRtl(std::span<const FriBidiCharType> types, std::span<const std::size_t> ends, std::size_t begin,
                      std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
        if (types[i] == FRIBIDI_TYPE_LTR) return false;
        if (types[i] == FRIBIDI_TYPE_RTL || types[i] == FRIBIDI_TYPE_AL) return true;
        if (IsIsolateInitiator(types[i])) i = ends[i];
    }
    return false;
}

// Rules X1 to X6a as far as they count depth. An embedding or override beyond the depth and the PDF that closes it become
// boundary neutrals, which rule X9 removes as it removes them; an isolate
// beyond the depth and its PDI become white space, a neutral that takes the
// current level and is reset at the line's end as they are. A valid FSI becomes
// the LRI or RLI it resolves to, since retyping inside it could change that.
// Returns whether anything was retyped.
bool KeepWithinDepth(std::span<FriBidiCharType> types, int paragraphLevel, std::span<const std::size_t> ends) {
    struct Entry {
        int level;
        bool isolate;
    };
    std::vector<Entry> stack{{paragraphLevel, false}};
    int overflowIsolates = 0, overflowEmbeddings = 0, validIsolates = 0;
    bool retyped = false;
    auto retype = [&](FriBidiCharType& type, FriBidiCharType as) {
        type = as;
        retyped = true;
    };
    for (std::size_t i = 0; i < types.size(); ++i) {
        FriBidiCharType& type = types[i];
        const bool fits = overflowIsolates == 0 && overflowEmbeddings == 0;
        if (IsEmbeddingInitiator(type)) {
            const int level = NextLevel(stack.back().level, type == FRIBIDI_TYPE_RLE || type == FRIBIDI_TYPE_RLO);
            if (fits && level <= kMaxDepth) {
                stack.push_back({level, false});
                continue;
            }
            if (overflowIsolates == 0) ++overflowEmbeddings;
            retype(type, FRIBIDI_TYPE_BN);
        } else if (IsIsolateInitiator(type)) {
            const bool rtl = type == FRIBIDI_TYPE_RLI ||
                             (type == FRIBIDI_TYPE_FSI && FirstStrongIsRtl(types, ends, i + 1, ends[i]));
            const int level = NextLevel(stack.back().level, rtl);
            if (fits && level <= kMaxDepth) {
                ++validIsolates;
                stack.push_back({level, true});
                type = rtl ? FRIBIDI_TYPE_RLI : FRIBIDI_TYPE_LRI;
                continue;
            }
            ++overflowIsolates;
            retype(type, FRIBIDI_TYPE_WS);
        } else if (type == FRIBIDI_TYPE_PDI) {
            if (overflowIsolates > 0) {
                --overflowIsolates;
                retype(type, FRIBIDI_TYPE_WS);
            } else if (validIsolates > 0) {
                overflowEmbeddings = 0;
                while (!stack.back().isolate) stack.pop_back();
                stack.pop_back();
                --validIsolates;
            }
        } else if (type == FRIBIDI_TYPE_PDF) {
            if (overflowIsolates > 0) {
                retype(type, FRIBIDI_TYPE_BN);
            } else if (overflowEmbeddings > 0) {
                --overflowEmbeddings;
                retype(type, FRIBIDI_TYPE_BN);
            } else if (!stack.back().isolate && stack.size() >= 2) {
                stack.pop_back();
            }
        }
    }
    return retyped;
}

// One paragraph's levels into `out`, returning the paragraph's level; a failure
// (out of memory inside FriBidi) leaves it left to right.
int ParagraphLevels(std::span<FriBidiCharType> types, std::span<const FriBidiBracketType> brackets,
                     std::span<unsigned char> out) {
    if (types.empty()) return 0;
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (std::any_of(types.begin(), types.end(), IsExplicit)) {
        // The paragraph's direction from the text as written: retyped isolates
        // would no longer hide their contents from rule P2.
        const std::vector<std::size_t> ends = IsolateEnds(types);
        const bool rtl = FirstStrongIsRtl(types, ends, 0, types.size());
        if (KeepWithinDepth(types, rtl ? 1 : 0, ends)) direction = rtl ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    }
    std::vector<FriBidiLevel> levels(types.size());
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), FriBidiStrIndex(types.size()), &direction,
                                            levels.data()) == 0)
        return 0;
    std::copy(levels.begin(), levels.end(), out.begin());
    return FRIBIDI_DIR_TO_LEVEL(direction);
}

}  // namespace

std::vector<unsigned char> BidiLevels(std::u32string_view text) {
    const auto length = static_cast<FriBidiStrIndex>(std::min<std::size_t>(text.size(), INT_MAX));
    std::vector<unsigned char> out(text.size(), 0);
    const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
    std::vector<FriBidiCharType> types(length);
    std::vector<FriBidiBracketType> brackets(length);
    fribidi_get_bidi_types(chars, length, types.data());
    fribidi_get_bracket_types(chars, length, types.data(), brackets.data());
    // Rule P1: a paragraph separator ends a paragraph, which the library expects
    // a call of its own for, without the separator (given either, it frees what
    // it later reads); the separator takes the paragraph's level (rule L1).
    for (std::size_t begin = 0; begin < types.size();) {
        const auto separator = std::find(types.begin() + std::ptrdiff_t(begin), types.end(), FRIBIDI_TYPE_BS);
        const std::size_t end = std::size_t(separator - types.begin());
        const int level = ParagraphLevels(std::span(types).subspan(begin, end - begin),
                                          std::span(brackets).subspan(begin, end - begin),
                                          std::span(out).subspan(begin, end - begin));
        if (end < types.size()) out[end] = static_cast<unsigned char>(level);
        begin = end + 1;
    }
    return out;
}

}  // namespace pv::text::detail
