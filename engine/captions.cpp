// User texts on the picture: the title, the two axis captions (one turned upright)
// and the free texts, each at its own position and angle.
#include <array>
#include <cmath>

#include "engine/plotvane.h"

namespace pv {

TTextAlignment TPlotvane::TextAlignment(TTextAlign align) {
    static constexpr std::array<TTextAlignment, 9> table{{
        {THAlign::Left, TVAlign::Top},
        {THAlign::Centre, TVAlign::Top},
        {THAlign::Right, TVAlign::Top},
        {THAlign::Left, TVAlign::Baseline},
        {THAlign::Centre, TVAlign::Baseline},
        {THAlign::Right, TVAlign::Baseline},
        {THAlign::Left, TVAlign::Bottom},
        {THAlign::Centre, TVAlign::Bottom},
        {THAlign::Right, TVAlign::Bottom},
    }};
    const auto i = static_cast<std::size_t>(align);
    return i < table.size() ? table[i] : table[0];
}

void TPlotvane::DrawTitle() {
    TCanvas& canvas = FBitmap->Canvas();
    canvas.Font = FTitleFont;
    const TBrushStyle style = canvas.Brush.Style();
    if (FTitleTransparent) canvas.Brush.SetStyle(TBrushStyle::bsClear);
    else canvas.Brush.SetColor(FTitleBGColour);
    const TTextAlignment alignment = canvas.TextAlign();
    canvas.SetTextAlign(TextAlignment(FTitleTextAlign));
    canvas.TextOut(FTitleX, FTitleY, FTitle);
    canvas.SetTextAlign(alignment);
    canvas.Brush.SetStyle(style);
}

void TPlotvane::DrawAxisCaptions(TGraphType graphType) {
    TCanvas& canvas = FBitmap->Canvas();
    const TBrushStyle style = SelectTextKind(FAxisTextFont, FAxisTextBGColour, FAxisTextTransparent);

    // Horizontal bars carry their values along the X direction, so the captions swap.
    const bool horizontal = graphType == dgtHBar || graphType == dgtHStackedBar;
    const std::u16string& upright = horizontal ? FYAxisText : FXAxisText;
    const std::u16string& turned = horizontal ? FXAxisText : FYAxisText;

    const int w = MeasureTextWidth(upright);
    if (horizontal) {
        const int h = FontHeight(FAxisTextFont);
        canvas.TextOut(FOriginX + RoundPixel((FMaxY - w) / 2.0) - FYAxisNegative,
                  FOriginY + h + TextBottom + FXMarkSize + 3, upright);
    } else {
        canvas.TextOut(FOriginX + RoundPixel((FMaxX - w) / 2.0) - FXAxisNegative, TextBottom + 3, upright);
    }

    canvas.Font.Escapement = Upward;
    const int tw = MeasureTextWidth(turned);
    const int th = MeasureTextHeight(turned);
    const int y = horizontal ? FOriginY - RoundPixel((FMaxX - tw) / 2.0) - FXAxisNegative
                             : FOriginY + FYAxisNegative - RoundPixel((FMaxY - tw) / 2.0);
    canvas.TextOut(TextLeft - th - 5, y, turned);
    canvas.Font.Escapement = FAxisTextFont.Escapement;
    canvas.Brush.SetStyle(style);
}

// The brush is set up even without texts and then left so: the gaps of patterned
// extra lines, drawn next, take the free texts' background rule.
void TPlotvane::DrawTextItems() {
    TCanvas& canvas = FBitmap->Canvas();
    const TBrushStyle style = canvas.Brush.Style();
    if (FTextTransparent) canvas.Brush.SetStyle(TBrushStyle::bsClear);
    else canvas.Brush.SetColor(FTextBGColor);
    if (TextList.empty()) return;
    canvas.Font = FTextFont;
    for (const TTextItem& item : TextList) {
        const Single tenths = item.Angle * Single(10);  // single precision, as the angle is stored
        canvas.Font.Escapement = RoundPixel(tenths);
        canvas.TextOut(RoundPixel(item.x), RoundPixel(item.y), item.Value);
    }
    canvas.Font.Escapement = FTextFont.Escapement;
    canvas.Brush.SetStyle(style);
}

}  // namespace pv
