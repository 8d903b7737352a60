// The SVG output: the raster's drawing steps through canvases whose vector side
// writes elements instead of pixels, then every image-map area as a link on top.
#include <algorithm>

#include "engine/plotvane.h"
#include "platform/surface/svg.h"

namespace pv {

namespace {

// The vector side for one rendering, taken away again also when it fails.
class TVectorRendering {
public:
    TVectorRendering(TPlotvane& pv, TVectorSide& side) : pv_(pv) { pv_.FVectorSide = &side; }
    ~TVectorRendering() { pv_.FVectorSide = nullptr; }
    TVectorRendering(const TVectorRendering&) = delete;
    TVectorRendering& operator=(const TVectorRendering&) = delete;

private:
    TPlotvane& pv_;
};

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// The value of attribute `name` (lower case) in a piece of HTML attribute markup
// such as `target="_blank" class=x`; empty when it has none.
std::u16string_view AttributeValue(std::u16string_view markup, std::u16string_view name) {
    std::size_t i = 0;
    while (i < markup.size()) {
        while (i < markup.size() && IsSpace(markup[i])) ++i;
        const std::size_t start = i;
        while (i < markup.size() && !IsSpace(markup[i]) && markup[i] != u'=') ++i;
        const std::u16string_view attribute = markup.substr(start, i - start);
        while (i < markup.size() && IsSpace(markup[i])) ++i;
        if (i >= markup.size() || markup[i] != u'=') {
            if (i == start) ++i;  // a stray character: step over it
            continue;
        }
        ++i;
        while (i < markup.size() && IsSpace(markup[i])) ++i;
        std::size_t valueStart = i, valueEnd;
        if (i < markup.size() && (markup[i] == u'"' || markup[i] == u'\'')) {
            const char16_t quote = markup[i];
            valueStart = ++i;
            while (i < markup.size() && markup[i] != quote) ++i;
            valueEnd = i;
            if (i < markup.size()) ++i;
        } else {
            while (i < markup.size() && !IsSpace(markup[i]) && markup[i] != u'>') ++i;
            valueEnd = i;
        }
        if (std::ranges::equal(attribute, name, {}, LowerAscii)) return markup.substr(valueStart, valueEnd - valueStart);
    }
    return {};
}

// The area's own shape in chart units, invisible but taking clicks.
void AppendAreaShape(std::u16string& out, const TMapArea& area) {
    const std::vector<Integer>& c = area.Coords;
    if (area.Shape == u"rect" && c.size() == 4) {
        TSvgElement(out, "rect")
            .Number("x", std::min(c[0], c[2]))
            .Number("y", std::min(c[1], c[3]))
            .Number("width", std::abs(double(c[2]) - c[0]))
            .Number("height", std::abs(double(c[3]) - c[1]))
            .Ascii("fill", "#000")
            .Ascii("fill-opacity", "0")
            .Close();
    } else if (area.Shape == u"circle" && c.size() == 3) {
        TSvgElement(out, "circle")
            .Number("cx", c[0])
            .Number("cy", c[1])
            .Number("r", c[2])
            .Ascii("fill", "#000")
            .Ascii("fill-opacity", "0")
            .Close();
    } else {
        const std::vector<double> points(c.begin(), c.end());
        TSvgElement(out, "polygon").Numbers("points", points).Ascii("fill", "#000").Ascii("fill-opacity", "0").Close();
    }
}

// Whether a link may stand in an SVG, which runs its links wherever it is shown
// inline: http, https and mailto, and targets without a scheme (relative, or a
// fragment). Read as browsers read it: leading blanks and controls are dropped
// and tabs and line breaks ignored, so "java<tab>script:" is a scheme too.
bool SafeLinkTarget(std::u16string_view url) {
    std::u16string scheme;
    bool leading = true;
    for (char16_t c : url) {
        if (leading && c <= u' ') continue;
        leading = false;
        if (c == u'\t' || c == u'\n' || c == u'\r') continue;
        if (c == u'/' || c == u'?' || c == u'#') return true;
        if (c == u':') return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
        scheme += c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
    }
    return true;
}

// The area as a link: where the map's area goes, in the map's target, with its
// alt text (its title, or under IMAlt the item's) as the tooltip and accessible
// name. An area without a URL, or whose URL could run script, keeps its tooltip
// but links nowhere.
void AppendLink(std::u16string& out, const TPlotvane& pv, const TMapArea& area) {
    const std::size_t k = std::size_t(area.Link);
    TSvgElement a(out, "a");
    if (const std::u16string& url = pv.IMURLList[k]; !url.empty() && SafeLinkTarget(url)) a.Text("href", url);
    if (const std::u16string_view target = AttributeValue(pv.IMAreaExtra[k], u"target"); !target.empty())
        a.Text("target", target);
    a.Open();
    out += u"<title>";
    AppendXmlText(out, area.Alt);
    out += u"</title>";
    AppendAreaShape(out, area);
    out += u"</a>\n";
}

void AppendElementText(std::u16string& out, TSvgName name, std::u16string_view text) {
    if (text.empty()) return;
    TSvgElement(out, name).Open();
    AppendXmlText(out, text);
    out += u"</";
    AppendAscii(out, name.Text());
    out += u">\n";
}

}  // namespace

std::u16string TPlotvane::SVG(TGraphType graphType) {
    TSvgPainter painter(FTransparent ? std::optional(FTransColour) : std::nullopt);
    // With room for the whole document up front a large drawing is written into one
    // piece of memory, not copied into ever larger ones as it grows (each a fresh
    // mapping for the system to fault in): an object is mostly asked for the same
    // chart again, and a first document is about its items times what one costs.
    constexpr std::size_t kCharsPerItem = 128, kCharsAround = 8192;
    const std::size_t items = Points.size() + NameList.size() + StackedNameList.size();
    painter.Reserve(std::max(FLastSvgSize, kCharsAround + kCharsPerItem * items));
    {
        const TVectorRendering rendering(*this, painter);
        DrawGraph(graphType);
    }
    FLastRendering = TRendering::Vector;
    if (FUseImageMap) WrapImageMap(true);
    const std::u16string description = AltText();
    // A picture the raster leaves empty (a pie of nothing) has no size here either.
    const bool sized = FBitmap->Width() > 0 && FBitmap->Height() > 0;
    FBitmap.reset();
    const int width = sized ? FWidth : 0, height = sized ? FHeight : 0;

    std::u16string head;
    TSvgElement root(head, "svg");
    root.Ascii("xmlns", "http://www.w3.org/2000/svg").Number("width", width).Number("height", height);
    const double box[] = {0, 0, double(width), double(height)};
    root.Numbers("viewBox", box).Ascii("role", "img").Open();
    head += u'\n';
    AppendElementText(head, "title", FTitle);
    AppendElementText(head, "desc", description);
    head += u"<g shape-rendering=\"crispEdges\">\n";
    // The drawing is the bulk of the document: the rest goes round it in place
    // rather than the drawing being copied once more.
    std::u16string svg = painter.TakeBody();
    svg.insert(0, head);
    svg += u"</g>\n";
    for (const TMapArea& area : FImageMapAreas) AppendLink(svg, *this, area);
    svg += u"</svg>\n";
    FLastSvgSize = svg.size();
    return svg;
}

}  // namespace pv
