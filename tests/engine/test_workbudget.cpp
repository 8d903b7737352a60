// The work budget: counted work bounds a drawing whose size the caller steers,
// stops it with an error, and leaves the object as usable as before.
#include <functional>
#include <string>

#include "platform/errors.h"
#include "tests/engine/test_render_support.h"

namespace pv::test {
namespace {

// Two slices, enough for a small ordinary pie or bar chart.
void AddPie(TPlotvane& pv) {
    pv.AddData(u"North", 120, u"FF0000");
    pv.AddData(u"South", 80, u"00A000");
}

void AddLine(TPlotvane& pv) {
    // Twenty points in one series, with y = 7x mod 11, so every y lies between 0 and 10.
    for (int x = 0; x < 20; ++x) pv.AddPoint(x, (x * 7) % 11, u"3C82D2", u"Office");
}

// Settings whose work grows with numbers a caller chooses; some are overlays,
// which the bitmap handle's reduced rendering does not draw.
struct THostileCase {
    // Names the case in failure messages.
    const char* what;
    TGraphType type;
    std::function<void(TPlotvane&)> setup;
    // True cases are skipped for the bitmap handle output.
    bool overlay = false;
};

// A 10000-character text that makes every label or name it fills costly to lay out.
const std::u16string kLongText(10000, u'x');

const THostileCase kHostile[] = {
    {"ticks with long labels", dgtLine,
     [](TPlotvane& p) {
         AddLine(p);
         // Tops of 60000 with a step of 1 ask for tens of thousands of ticks on each axis. Every
         // one of them carries the long prefix.
         p.FXTop = p.FYTop = 60000;
         p.FXGrad = p.FYGrad = 1;
         p.FPrefix = kLongText;
     }},
    {"many points with huge symbols", dgtLine,
     [](TPlotvane& p) {
         for (int i = 0; i < 20000; ++i) p.AddPoint(i % 97, i % 89, u"FF0000", u"");
         p.FPointStyle = dgpsCircle;
         p.FPointSize = 60000;
     }},
    {"points that draw nothing", dgtLine,
     [](TPlotvane& p) {
         // With the line off, these identical points paint almost nothing, yet the test still
         // expects the budget to stop the drawing. So work is counted per point and not only by
         // what is painted.
         for (int i = 0; i < 200000; ++i) p.AddPoint(1, 1, u"FF0000", u"");
         p.FShowLine = false;
     }},
    {"legend entries with long names", dgtPie,
     [](TPlotvane& p) {
         for (int i = 0; i < 2000; ++i) p.AddData(kLongText, 1, u"R");
     }},
    {"markers", dgtLine,
     [](TPlotvane& p) {
         AddLine(p);
         for (int i = 0; i < 60000; ++i) p.AddMarker(i % 20, i % 11, dgpsSquare, 60000, u"0000FF");
     },
     true},
    {"extra lines", dgtPie,
     [](TPlotvane& p) {
         AddPie(p);
         for (int i = 0; i < 60000; ++i) p.AddExtraLine(0, 0, 400, 300, 50, TPenStyle::psSolid, 0xFF);
     },
     true},
    {"free texts", dgtPie,
     [](TPlotvane& p) {
         AddPie(p);
         for (int i = 0; i < 2000; ++i) p.AddText(kLongText, 0, 0, 0);
     },
     true},
    {"image-map areas with long links", dgtLine,
     [](TPlotvane& p) {
         for (int i = 0; i < 200; ++i) {
             p.AddPoint(i, i % 7, u"FF0000", u"");
             p.AddMapArea(kLongText, u"point", u"");
         }
     }},
    {"a huge title", dgtPie,
     [](TPlotvane& p) {
         AddPie(p);
         p.FTitle = std::u16string(200000, u'T');
         p.FTitleFont.Size = 1500;
     }},
};

// This value appears as "50000 units" in the expected error text.
constexpr Integer kBudget = 50000;

enum class TOutput { Raster, Svg, Handle };

void Draw(TPlotvane& pv, TGraphType type, TOutput output) {
    switch (output) {
    case TOutput::Raster: Render(pv, type); return;
    case TOutput::Svg: pv.SVG(type); return;
    // The handle is freed at once so the loop holds no graphics objects.
    case TOutput::Handle: DeleteObject(pv.Handle(type)); return;
    }
}

TEST(WorkBudget, EachCostlyDrawingStopsSoonAfterItsBudgetOnEverySide) {
    for (const THostileCase& c : kHostile)
        for (TOutput output : {TOutput::Raster, TOutput::Svg, TOutput::Handle}) {
            // The reduced rendering skips overlays, so those cases would never reach the budget.
            if (output == TOutput::Handle && c.overlay) continue;
            // A new object for each pairing keeps the work count of one drawing out of the next.
            TPlotvane pv(kUS);
            c.setup(pv);
            pv.FWorkBudget = kBudget;
            try {
                Draw(pv, c.type, output);
                ADD_FAILURE() << c.what << " (" << int(output) << ") was drawn within the budget, using "
                              << pv.FWork.Used();
            } catch (const EOutOfResources& e) {
                EXPECT_EQ(std::string(e.what()), "The drawing needs more work than WorkBudget allows (50000 units).")
                    << c.what;
            }
            // A step is charged before it is done, so the step that passes the budget is not done.
            EXPECT_GT(pv.FWork.Used(), std::uint64_t(kBudget)) << c.what;
            // A stopped drawing leaves no rendering recorded.
            EXPECT_EQ(pv.FLastRendering, TRendering::None) << c.what;
        }
}

TEST(WorkBudget, AnObjectStoppedByItsBudgetDrawsAsANewOneOnceAllowed) {
    const THostileCase& c = kHostile[0];
    TPlotvane stopped(kUS), fresh(kUS);
    c.setup(stopped);
    c.setup(fresh);
    stopped.FWorkBudget = kBudget;
    EXPECT_THROW(Render(stopped, c.type), EOutOfResources);
    // A zero budget lets the same drawing complete, as the render below shows.
    stopped.FWorkBudget = 0;
    const TBitmap after = Render(stopped, c.type);
    const TBitmap expected = Render(fresh, c.type);
    ASSERT_EQ(after.Width(), expected.Width());
    ASSERT_EQ(after.Height(), expected.Height());
    // Comparing each scan line byte by byte shows that no trace of the stopped run reaches the
    // pixels.
    for (int y = 0; y < after.Height(); ++y)
        ASSERT_TRUE(std::equal(after.ScanLine(y), after.ScanLine(y) + after.RowBytes(), expected.ScanLine(y))) << y;
    EXPECT_EQ(stopped.FReadXTop, fresh.FReadXTop);
    // Equal layout results and equal counts show the counter starts again with each drawing.
    EXPECT_EQ(stopped.FWork.Used(), fresh.FWork.Used());
}

TEST(WorkBudget, WorkIsCountedAlikeEachTimeAndABudgetOfExactlyThatPasses) {
    for (TGraphType type : {dgtPie, dgtVBar, dgtLine}) {
        TPlotvane pv(kUS);
        if (type == dgtLine) AddLine(pv); else AddPie(pv);
        Render(pv, type);
        const std::uint64_t used = pv.FWork.Used();
        EXPECT_GT(used, 0u);
        // An ordinary chart is far from the bounds a service would set.
        EXPECT_LT(used, 5000u) << int(type);
        // A budget of exactly the counted work passes and counts the same again, while one unit
        // less stops. So the count is repeatable and the limit is inclusive.
        pv.FWorkBudget = Integer(used);
        Render(pv, type);
        EXPECT_EQ(pv.FWork.Used(), used);
        pv.FWorkBudget = Integer(used - 1);
        EXPECT_THROW(Render(pv, type), EOutOfResources) << int(type);
    }
}

TEST(WorkBudget, ScaleChargesThePaintingNotTheLayout) {
    TPlotvane one(kUS), four(kUS);
    AddPie(one);
    AddPie(four);
    // Scale 4 gives four times the width and height to paint.
    four.SetScale(4);
    Render(one, dgtPie);
    Render(four, dgtPie);
    const std::uint64_t painted = one.FWork.Used();
    one.SVG(dgtPie);
    // The SVG lays out the same chart but paints no pixels, so its count is lower.
    EXPECT_LT(one.FWork.Used(), painted) << "the SVG paints no pixels";
    EXPECT_GT(four.FWork.Used(), painted);
}

}  // namespace
}  // namespace pv::test
