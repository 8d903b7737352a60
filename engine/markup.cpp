// Escaping of script texts for markup.
#include "engine/markup.h"

namespace pv {

// Each character is copied unchanged unless it is one of the five markup characters; for example
// "a<b" becomes "a&lt;b".
void AppendEscaped(std::u16string& out, std::u16string_view text, TQuotes quotes) {
    for (char16_t c : text) {
        switch (c) {
            case u'&': out += u"&amp;"; break;
            case u'<': out += u"&lt;"; break;
            case u'>': out += u"&gt;"; break;
            case u'"': out += u"&quot;"; break;
            case u'\'':
                // The single quote is escaped only for TQuotes::Both; with the default Double it
                // stays literal, since it cannot end a double-quoted attribute.
                if (quotes == TQuotes::Both) out += u"&#39;";
                else out += c;
                break;
            default: out += c;
        }
    }
}

}  // namespace pv
