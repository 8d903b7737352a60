// Which faces stand in for characters the requested face lacks, tried in this
// order before the system is asked: the faces tools/setup.sh installs, so that
// every machine with them, Linux or Windows with the same fonts, picks the same
// face whatever else is installed.
#include <hb.h>

#include "platform/text/fontstore.h"

namespace pv::text::detail {

const std::vector<std::string>& PreferredFallbacks(unsigned script) {
    static const std::vector<std::string> cjk{"WenQuanYi Micro Hei"};
    static const std::vector<std::string> thai{"Garuda"};
    static const std::vector<std::string> devanagari{"Lohit Devanagari"};
    static const std::vector<std::string> general{"DejaVu Sans"};
    switch (static_cast<hb_script_t>(script)) {
        case HB_SCRIPT_HAN:
        case HB_SCRIPT_HIRAGANA:
        case HB_SCRIPT_KATAKANA:
        case HB_SCRIPT_HANGUL:
        case HB_SCRIPT_BOPOMOFO:
            return cjk;
        case HB_SCRIPT_THAI:
            return thai;
        case HB_SCRIPT_DEVANAGARI:
            return devanagari;
        default:
            return general;  // Arabic, Hebrew, Greek, Cyrillic, symbols and more
    }
}

}  // namespace pv::text::detail
