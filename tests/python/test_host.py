"""The Python host: every access goes through GetIDsOfNames and Invoke."""

import pytest

import plotvane


class IntLike:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


@pytest.fixture
def d():
    return plotvane.Draw()


def test_properties_read_and_write_through_dispatch(d):
    assert d.Width == 400
    d.Width = 70000  # a 16-bit field keeps the low 16 bits
    assert d.Width == 4464
    d.width = -1  # names in any case, as script hosts spell them
    assert d.WIDTH == 65535
    d.ShowGrid = 1
    assert d.ShowGrid is True
    d.Height = IntLike(123)  # anything operator.index accepts
    assert d.Height == 123
    d.BGColor = "#ff0000"
    assert d.BGColor == "FF0000"
    d.BGColor = "not a colour"
    assert d.BGColor == "FF0000"
    d.StartAngle = 0.1
    assert d.StartAngle != 0.1 and abs(d.StartAngle - 0.1) < 1e-8  # single precision
    assert d.Version == "Plotvane 3.1.1.0 (64 bit)"


def test_methods_and_parameterised_gets_are_calls(d):
    assert d.AddData("North", 120, "R") is None
    d.AddData(Name="South", Value=0.1, Colour="#00ff00")
    assert d.DataCount == 2
    assert d.ReadName(0) == "North"
    assert d.ReadColor(0) == "990033"
    assert d.ReadColor(1) == "00FF00"
    assert d.ReadValue(1) == pytest.approx(0.1, abs=1e-8) and d.ReadValue(1) != 0.1
    assert d.ReadName(5) == ""
    assert d.OLEColorToStr(0x8000000F) == "0F0000"
    d.ClearData()
    assert d.DataCount == 0


@pytest.mark.parametrize(
    "text",
    ["", "plain", "nul\0inside", "lone \ud800 high", "lone \udc00 low", "\U0001F600", "x" * 100_000],
)
def test_text_is_returned_unchanged(d, text):
    d.Title = text
    assert d.Title == text


def test_member_failure_raises_error_with_message(d):
    with pytest.raises(plotvane.Error) as failure:
        d.DummyGraph(4)
    assert str(failure.value) == "Invalid graph type."
    assert failure.value.hresult == 0x8000FFFF == plotvane.E_UNEXPECTED
    assert failure.value.source == "Plotvane64.Draw"
    with pytest.raises(plotvane.Error, match="^Invalid graph type.$"):
        d.Base64Out(plotvane.gtStackedBar + 1, plotvane.ifPNG)


def test_dispatch_faults_raise_python_errors_with_their_codes(d):
    with pytest.raises(AttributeError) as unknown:
        d.Widht
    assert isinstance(unknown.value, plotvane.Error)
    assert unknown.value.hresult == plotvane.DISP_E_UNKNOWNNAME
    assert not hasattr(d, "NoSuchMember")
    with pytest.raises(AttributeError) as unknown_put:
        d.Widht = 3
    assert unknown_put.value.hresult == plotvane.DISP_E_UNKNOWNNAME

    with pytest.raises(plotvane.MemberError) as read_only:
        d.Version = "9"
    assert read_only.value.hresult == plotvane.DISP_E_MEMBERNOTFOUND

    cases = [
        (lambda: d.AddData("a", 1), plotvane.DISP_E_BADPARAMCOUNT),
        (lambda: d.ClearData(1), plotvane.DISP_E_BADPARAMCOUNT),
        (lambda: d.AddData("a", "lots", "R"), plotvane.DISP_E_TYPEMISMATCH),
        (lambda: d.ReadName(-1), plotvane.DISP_E_OVERFLOW),  # UI2
        (lambda: setattr(d, "Width", 2**40), plotvane.DISP_E_OVERFLOW),
        (lambda: setattr(d, "Width", 2**80), plotvane.DISP_E_OVERFLOW),
        (lambda: setattr(d, "Width", [1]), plotvane.DISP_E_TYPEMISMATCH),
        (lambda: d.AddData("a", 1, Colour="R", Nope=2), plotvane.DISP_E_UNKNOWNNAME),
    ]
    for call, code in cases:
        with pytest.raises(plotvane.Error) as fault:
            call()
        assert fault.value.hresult == code
    with pytest.raises(TypeError):
        d.AddData()
    assert d.DataCount == 0 and d.Width == 400  # nothing half-done


def test_enumeration_constants():
    assert (plotvane.gsSolid, plotvane.gsDot, plotvane.gsDash) == (0, 1, 2)
    assert (plotvane.psxNone, plotvane.psxCircle, plotvane.psxTriangleD) == (0, 2, 8)
    assert (plotvane.gtPie, plotvane.gtBar, plotvane.gtLine, plotvane.gtStackedBar) == (0, 1, 2, 3)
    assert (plotvane.taTopLeft, plotvane.taBaselineCentre, plotvane.taBottomRight) == (0, 4, 8)
    assert (plotvane.stCentreH, plotvane.stLeftV, plotvane.stRightV) == (0, 3, 5)
    assert (plotvane.ifPNG, plotvane.ifGIF, plotvane.ifBMP, plotvane.ifJPG) == (0, 1, 2, 3)


def test_enumerations_pass_through_their_rules(d):
    d.GridStyle = plotvane.gsDash
    assert d.GridStyle == plotvane.gsDash
    d.GridStyle = 7
    assert d.GridStyle == plotvane.gsDash
    d.PointStyle = plotvane.psxSquare
    assert d.PointStyle == plotvane.psxNone
    d.LegendAlign = 9
    assert d.LegendAlign == plotvane.taTopLeft


def test_objects_are_independent_and_list_their_members():
    a, b = plotvane.Draw(), plotvane.Draw()
    a.Title = "a"
    assert b.Title == ""
    names = dir(a)
    # IDraw's 204 members and the 12 IDraw2 adds.
    assert len(names) == 218 and "AddData" in names and "Base64Out" in names and "SVGPie" in names


def test_handle_functions_find_no_unknown_handle():
    assert plotvane.GetHandleInfo(123456) is None
    assert plotvane.DeleteObject(123456) is False
    assert plotvane.DeleteObject(-1) is False


def test_threads_render_at_once_and_share_an_object_safely():
    # Rendering runs without the interpreter's lock; each object keeps its own
    # lock, so threads on one object take turns and every picture comes out whole.
    import threading

    def pie():
        d = plotvane.Draw()
        for name, value, colour in (("A", 3, "FF0000"), ("B", 2, "00FF00"), ("C", 1, "0000FF")):
            d.AddData(name, value, colour)
        return d

    expected = pie().PNGPie
    shared = pie()
    results, failures = [], []

    def work():
        try:
            own = pie()
            for _ in range(10):
                results.append(own.PNGPie)
                results.append(shared.PNGPie)
                shared.Width = 400
        except Exception as e:  # pragma: no cover - reported below
            failures.append(e)

    threads = [threading.Thread(target=work) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert failures == []
    assert len(results) == 80 and all(r == expected for r in results)


# Run in an interpreter of their own: what is tested is that the process ends.
_THREADS_THEN_EXIT = r'''
import threading
import plotvane

def chart(kind):
    d = plotvane.Draw()
    if kind == "Line":
        for x, y in ((1, 2), (2, 5), (3, 3)):
            d.AddPoint(x, y, "FF0000", "A")
    else:
        for name, value, colour in (("A", 3, "FF0000"), ("B", 2, "00FF00"), ("C", 1, "0000FF")):
            d.AddData(name, value, colour)
    return d

members = ("PNGPie", "PNGBar", "PNGLine", "SVGPie")
expected = {m: getattr(chart("Line" if "Line" in m else "Pie"), m) for m in members}
wrong = []

def work(index):
    for round in range(50):
        member = members[(index + round) % len(members)]
        if getattr(chart("Line" if "Line" in member else "Pie"), member) != expected[member]:
            wrong.append(member)

threads = [threading.Thread(target=work, args=(i,)) for i in range(8)]
for t in threads:
    t.start()
for t in threads:
    t.join()
print("wrong", len(wrong))
'''


def test_threads_draw_then_the_interpreter_exits_by_itself():
    import subprocess
    import sys

    done = subprocess.run([sys.executable, "-c", _THREADS_THEN_EXIT], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["wrong", "0"]


def test_titles_deeper_than_the_bidirectional_levels_draw_in_one_interpreter():
    # 124 then 125 embeddings, then an isolate: the second title once killed the
    # interpreter, by what the first had left on the stack.
    import subprocess
    import sys

    script = (
        "import plotvane\n"
        "for count in (124, 125):\n"
        "    d = plotvane.Draw()\n"
        "    d.AddData('A', 1, 'FF0000')\n"
        "    d.Title = '\\u202a' * count + '!a\\u00ad!\\u2067\\u2069'\n"
        "    assert d.PNGPie[:4] == b'\\x89PNG'\n"
        "print('drawn')\n"
    )
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60)
    assert (done.returncode, done.stdout.strip()) == (0, "drawn"), done.stderr
