#include "service/render.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "automation/draw.h"
#include "service/document.h"
#include "service/ledger.h"
#include "service/problem.h"
#include "service/refusals.h"
#include "service/results.h"
#include "service/values.h"

namespace pv::service {
namespace {

// Where a step stands in the document, for the problem of its failure.
struct Place {
    std::string_view Member;
    std::optional<std::size_t> Call, Get;

    [[noreturn]] void Fail(int status, std::string detail, std::string_view limit = {}) const {
        throw ProblemError({status, std::move(detail), std::string(Member), Call, Get, std::string(limit)});
    }
};

void Refuse(const Place& at) {
    if (Refused(at.Member)) at.Fail(400, RefusalText(at.Member));
}

void RefuseServerMembers(const Document& document) {
    for (const Put& put : document.Puts) Refuse({put.Name, {}, {}});
    for (std::size_t i = 0; i < document.Calls.size(); ++i) Refuse({document.Calls[i].Name, i, {}});
    for (std::size_t i = 0; i < document.Gets.size(); ++i)
        Refuse({document.Gets[i].Name, {}, document.GetIsList ? std::optional(i) : std::nullopt});
}

// Bulk forms, as the Python package has them: AddPoints adds one line's points
// with AddPoint, and a missing last argument of these takes its default there.
constexpr std::string_view kPointsAlias = "AddPoints";
struct LastDefault {
    std::string_view Member;
    std::u16string_view Value;
};
constexpr LastDefault kLastDefaults[] = {{"AddData", u"R"}, {"AddPoint", u""}};

// UTF-8 bytes of the text in a value, its lists' included.
std::uint64_t TextBytes(simdjson::dom::element value) {
    if (value.is_string()) return value.get_string().value_unsafe().size();
    std::uint64_t bytes = 0;
    simdjson::dom::array list;
    if (!value.get_array().get(list))
        for (simdjson::dom::element item : list) bytes += TextBytes(item);
    return bytes;
}

// The rows a call adds (a bulk call's longest list) and the text they are given:
// a single text reaches every row.
std::pair<std::uint64_t, std::uint64_t> RowsAndText(const Entry& entry) {
    std::uint64_t rows = 1, text = 0;
    for (simdjson::dom::element a : entry.Args)
        if (a.is_array()) rows = std::max<std::uint64_t>(rows, a.get_array().value_unsafe().size());
    for (simdjson::dom::element a : entry.Args) text += TextBytes(a) * (a.is_array() ? 1 : rows);
    return {rows, text};
}

// Failures for want of memory: the server's, not the document's.
bool OutOfMemory(const CallFailure& f) {
    const std::string_view message = f.what();
    return f.Status == E_OUTOFMEMORY || message.starts_with("Out of memory") || message.starts_with("Not enough memory");
}

// The drawing's own bound on its work, which the service sets and a document may only lower.
constexpr std::string_view kWorkBudget = "WorkBudget";
constexpr std::string_view kOverBudget = "The drawing needs more work than WorkBudget allows";

class Script {
public:
    Script(const Limits& limits, Ledger& ledger)
        : draw_(Tdraw::Create()), object_(*draw_), limits_(limits), ledger_(ledger) {
        if (limits_.MaxWork == 0) return;
        const Variant budget(std::int32_t(std::min<std::uint64_t>(limits_.MaxWork, INT32_MAX)));  // the object holds it to 10^9
        Check(InvokeByName(object_, u"WorkBudget", DISPATCH_PROPERTYPUT, {&budget, 1}), kWorkBudget);
    }

    void Put(const Place& at, simdjson::dom::element value) {
        Guarded(at, [&] {
            ledger_.Hold(0, TextBytes(value));
            const Variant v = ToVariant(value);
            Check(InvokeMember(object_, IdOfName(object_, at.Member), DISPATCH_PROPERTYPUT, {&v, 1}), at.Member);
            CheckBudget(at.Member);
        });
    }

    void Call(const Place& at, const Entry& entry) {
        const bool bulk = SameName(entry.Name, kPointsAlias) ||
                          std::ranges::any_of(entry.Args, [](simdjson::dom::element a) { return a.is_array(); });
        Guarded(at, [&] {
            const auto [rows, text] = RowsAndText(entry);
            if (bulk) {
                ledger_.Hold(rows, text);
                return CallRows(entry);
            }
            const DISPID id = IdOfName(object_, entry.Name);
            const TypeInfo& info = InfoOf(object_);
            const FuncDesc* method = info.Find(id, InvokeKind::Func);
            const FuncDesc* get = info.Find(id, InvokeKind::PropertyGet);
            // A property with one value is a put (which fails for a read-only one, as in a script).
            const bool put = !method && entry.Args.size() == 1 && (!get || get->Params.empty());
            ledger_.Hold(method ? rows : 0, text);
            const bool draws = !put && CheckDrawing(at, id);
            if (draws) LendWork();
            Check(InvokeMember(object_, id, put ? DISPATCH_PROPERTYPUT : DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                               Arguments(entry)),
                  entry.Name);
            if (draws) SpendWork();
            if (put) CheckBudget(entry.Name);
        });
    }

    void Get(const Place& at, const Entry& entry, Answer& answer) {
        Guarded(at, [&] {
            const DISPID id = IdOfName(object_, entry.Name);
            const bool draws = CheckDrawing(at, id);
            if (draws) LendWork();
            InvokeResult r = InvokeMember(object_, id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, Arguments(entry));
            Check(r, entry.Name);
            if (draws) SpendWork();
            SpendText(at, r.Value);
            answer.Add(entry.Name, std::move(r.Value));
        });
    }

private:
    template <class Step>
    static void Guarded(const Place& at, Step&& step) {
        try {
            step();
        } catch (const CallFailure& f) {
            if (std::string_view(f.what()).starts_with(kOverBudget)) at.Fail(422, f.what(), "max-work");
            at.Fail(OutOfMemory(f) ? 503 : 400, f.what());
        } catch (const LimitExceeded& e) {
            at.Fail(422, e.what(), e.Flag);
        }
    }

    static void Check(const InvokeResult& r, std::string_view member) {
        if (!r.ok()) throw FailureOf(r, member);
    }

    static std::vector<Variant> Arguments(const Entry& entry) {
        std::vector<Variant> args;
        for (simdjson::dom::element a : entry.Args) args.push_back(ToVariant(a));
        return args;
    }

    // A method called once per row of its arguments' lists, every row checked first.
    void CallRows(const Entry& entry) {
        const std::string_view member = SameName(entry.Name, kPointsAlias) ? "AddPoint" : entry.Name;
        const FuncDesc* method = InfoOf(object_).Find(IdOfName(object_, member), InvokeKind::Func);
        if (!method) Check({.hr = DISP_E_MEMBERNOTFOUND, .Value = {}, .Excep = {}, .ArgErr = 0}, entry.Name);
        std::vector<simdjson::dom::element> args = entry.Args;
        std::vector<std::string> names = ParameterNames(*method);
        std::vector<JsonColumn> columns;
        for (std::size_t i = 0; i < args.size() && i < names.size(); ++i) columns.emplace_back(names[i], args[i]);
        const LastDefault* last = std::ranges::find_if(kLastDefaults, [&](const LastDefault& d) { return SameName(d.Member, method->Name); });
        std::optional<SingleText> fallback;
        if (args.size() + 1 == names.size() && last != std::end(kLastDefaults)) fallback.emplace(names.back(), last->Value);
        if (args.size() + (fallback ? 1 : 0) != names.size())
            Check({.hr = DISP_E_BADPARAMCOUNT, .Value = {}, .Excep = {}, .ArgErr = 0}, entry.Name);
        std::vector<const Column*> view;
        for (const JsonColumn& c : columns) view.push_back(&c);
        if (fallback) view.push_back(&*fallback);
        Check(pv::CallRows(object_, *method, BulkRows(*method, entry.Name, view)), entry.Name);
    }

    // One text for every row: the default of a bulk call's last argument.
    class SingleText final : public Column {
    public:
        SingleText(std::string argument, std::u16string_view text) : Column(std::move(argument), true), text_(text) {}
        std::size_t Size() const override { return 1; }
        Variant Item(std::size_t) const override { return Variant(BSTR(text_)); }

    private:
        std::u16string_view text_;
    };

    static std::vector<std::string> ParameterNames(const FuncDesc& f) {
        std::vector<std::string> names;
        std::string_view rest = f.ParamNames;
        while (!rest.empty()) {
            const std::size_t end = std::min(rest.find(' '), rest.size());
            if (end > 0) names.emplace_back(rest.substr(0, end));
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        return names;
    }

    // Members that paint a bitmap: the picture outputs (a VARIANT of bytes), and
    // those given a graph type (DummyGraph, Base64Out). SVG is text, whatever its size.
    static bool DrawsBitmap(const FuncDesc& f) {
        return f.Result.vt == VT_VARIANT ||
               std::ranges::any_of(f.Params, [](const TypeDesc& t) { return t.Name == "TxGraphType"; });
    }

    // A document may lower the work budget, never raise it (0 is no bound at all):
    // what the object holds after the put counts, whatever the value's type.
    void CheckBudget(std::string_view member) {
        if (limits_.MaxWork == 0 || !SameName(member, kWorkBudget)) return;
        const double budget = Number(u"WorkBudget");
        if (budget == 0 || budget > double(limits_.MaxWork))
            throw LimitExceeded("max-work", "WorkBudget " + std::to_string(std::uint64_t(budget)) +
                                                " is over the service's limit of " + std::to_string(limits_.MaxWork) +
                                                " work units.");
        ownBudget_ = std::uint64_t(budget);
    }

    // The service's budget is the whole document's: each drawing may use what the
    // drawings before it left, or the document's own lower budget.
    void LendWork() {
        if (limits_.MaxWork == 0) return;
        if (workLeft_ == 0)
            throw LimitExceeded("max-work", "The document's drawings have used the service's limit of " +
                                                std::to_string(limits_.MaxWork) + " work units.");
        const Variant budget(std::int32_t(std::min({workLeft_, ownBudget_, std::uint64_t(INT32_MAX)})));
        Check(InvokeByName(object_, u"WorkBudget", DISPATCH_PROPERTYPUT, {&budget, 1}), kWorkBudget);
    }

    // A text answer is copied, converted, escaped and compressed a character at a
    // time: the document's budget pays a unit a character, as for drawing text.
    void SpendText(const Place& at, const Variant& value) {
        if (limits_.MaxWork == 0 || value.vt() != VT_BSTR) return;
        const std::uint64_t units = value.Text().size();
        if (units > workLeft_)
            at.Fail(422, "The answer's " + std::to_string(units) + " characters need more work than is left of the "
                             "service's limit of " + std::to_string(limits_.MaxWork) + " work units.",
                    "max-work");
        workLeft_ -= units;
    }

    void SpendWork() {
        if (limits_.MaxWork == 0) return;
        workLeft_ -= std::min(workLeft_, std::uint64_t(Number(u"WorkUsed")));
    }

    // What a member that paints makes of its bitmap, by its result's type.
    static Painting PaintingOf(const FuncDesc& f) {
        if (f.Result.vt == VT_VARIANT) return Painting::Picture;
        return f.Result.vt == VT_BSTR ? Painting::Base64 : Painting::Bitmap;
    }

    // Refuses a member about to paint when its picture is over the pixel limit or
    // would take the document over its memory, wherever the member stands; and SVG
    // when its text would.
    // Whether the member draws.
    bool CheckDrawing(const Place& at, DISPID id) {
        const TypeInfo& info = InfoOf(object_);
        for (InvokeKind kind : {InvokeKind::PropertyGet, InvokeKind::Func})
            if (const FuncDesc* f = info.Find(id, kind); f && DrawsBitmap(*f)) {
                ledger_.Paint(CheckPixels(at), PaintingOf(*f));
                return true;
            }
        if (!StartsWith(at.Member, "SVG")) return false;
        ledger_.DrawSvg();
        return true;
    }

    double Number(std::u16string_view name) {
        const InvokeResult r = InvokeByName(object_, name, DISPATCH_PROPERTYGET);
        return r.Value.vt() == VT_R8 || r.Value.vt() == VT_R4 ? r.Value.Real() : double(r.Value.Integer());
    }

    // Refuses to draw a chart over the pixel limit (422), with the size the object
    // has when a member is about to paint; the chart's pixels.
    std::uint64_t CheckPixels(const Place& at) {
        const double width = Number(u"Width"), height = Number(u"Height"), scale = Number(u"Scale");
        const double pixels = std::round(width * scale) * std::round(height * scale);
        if (pixels > double(limits_.MaxPixels))
            at.Fail(422, "The chart of " + std::to_string(int(width)) + " x " + std::to_string(int(height)) +
                             " pixels at Scale " + std::to_string(scale).substr(0, 4) + " has " +
                             std::to_string(std::uint64_t(pixels)) + " pixels, over the limit of " +
                             std::to_string(limits_.MaxPixels) + ".",
                    "max-pixels");
        return std::uint64_t(pixels);
    }

    ComPtr<Tdraw> draw_;
    IDispatch& object_;
    const Limits& limits_;
    Ledger& ledger_;
    std::uint64_t workLeft_ = limits_.MaxWork;
    std::uint64_t ownBudget_ = limits_.MaxWork;  // the document's WorkBudget, when it set one
};

Reply Run(const Document& document, const Limits& limits, Ledger& ledger) {
    RefuseServerMembers(document);
    Script script(limits, ledger);
    for (const Put& put : document.Puts) script.Put({put.Name, {}, {}}, put.Value);
    for (std::size_t i = 0; i < document.Calls.size(); ++i) script.Call({document.Calls[i].Name, i, {}}, document.Calls[i]);
    Answer answer(document.GetIsList, ledger);
    for (std::size_t i = 0; i < document.Gets.size(); ++i) {
        const Entry& get = document.Gets[i];
        script.Get({get.Name, {}, document.GetIsList ? std::optional(i) : std::nullopt}, get, answer);
    }
    return answer.Finish();
}

}  // namespace

Reply RenderDocument(std::string_view json, const Limits& limits) {
    try {
        Ledger ledger(limits, json.size());
        const Document document(json, limits.MaxGets);
        return Run(document, limits, ledger);
    } catch (const ProblemError& e) {
        return ProblemReply(e.Details());
    } catch (const LimitExceeded& e) {
        return ProblemReply({422, e.what(), {}, {}, {}, std::string(e.Flag)});
    } catch (const std::bad_alloc&) {
        // Everything the document held is freed by now.
        return ProblemReply({503, "The server has no memory for this document now: try again shortly."});
    }
}

}  // namespace pv::service
