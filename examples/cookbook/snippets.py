"""The code that makes a gallery chart through each host, written from the chart's definition: Python,
Node.js, the chart service's document (with its <img src="/chart?d=..."> line), VBScript and C++
through IDraw; and how a script writes a signed <img> line for a server that draws only those. Each snippet is a whole program that ends by writing the chart's PNG, <name>.png in
its working folder (the service's answer is that PNG), so a test can run it exactly as the gallery
page shows it and compare the picture with the page's.
"""

import enum
import functools
import html
import json
import re
from dataclasses import dataclass
from typing import Any, Callable

import plotvane
from plotvane import d_parameter  # noqa: F401 (GET /chart?d=, as the <img> lines have it)

from .charts import BULK, CALLS, POINTS, Chart, is_bulk, member_table

WIDTH = 100  # characters a line, where a list can be broken
PROGID = "Plotvane64.Draw"
HEADER = "Plotvane64.h"  # what widl -h writes from the 64-bit DLL's IDL


@dataclass(frozen=True)
class Argument:
    name: str  # the parameter's name in the interface
    type: str  # its automation type (BSTR, R8, ...) or enumeration
    value: Any  # one value, or a list of them (a column of a bulk call)

    @property
    def column(self) -> bool:
        return isinstance(self.value, list)


@dataclass(frozen=True)
class Step:
    kind: str  # "put", "call" or "bulk" (a call per row of the columns)
    member: str  # for a bulk call, the member called per row
    args: list[Argument]


@functools.cache
def enumerations() -> dict[str, type]:
    return {name: value for name, value in vars(plotvane).items()
            if isinstance(value, type) and issubclass(value, enum.IntEnum)}


def arguments(member: str, kind: str, values: list[Any]) -> list[Argument]:
    names, types = member_table()[(member, kind)]
    return [Argument(n, t, v) for n, t, v in zip(names, types, values)]


def steps(chart: Chart) -> list[Step]:
    """The chart's puts and calls, each argument with its parameter's name and type."""
    out = [Step("put", name, arguments(name, "put", [value])) for name, value in chart.puts()]
    for call in chart.calls():
        member = "AddPoint" if call[0] == POINTS else call[0]
        if (member, "method") not in member_table():
            out.append(Step("put", member, arguments(member, "put", call[1:])))
        else:
            out.append(Step("bulk" if is_bulk(call) else "call", member, arguments(member, "method", call[1:])))
    return out


def enumeration_name(type_name: str, value: int) -> str | None:
    cls = enumerations().get(type_name)
    return cls(value).name if cls else None


def enumerations_used(chart: Chart) -> dict[str, int]:
    """Name -> value of every enumeration constant the chart's code names."""
    used = {}
    for step in steps(chart):
        for a in step.args:
            for v in a.value if a.column else [a.value]:
                if (name := enumeration_name(a.type, v)) is not None:
                    used[name] = v
    return used


def output_member(chart: Chart) -> str:
    return f"PNG{chart.kind}"


def output_file(chart: Chart) -> str:
    return f"{chart.name}.png"


def camel(name: str) -> str:
    return name[0].lower() + name[1:]


def snake(name: str) -> str:
    return re.sub(r"(?<=[a-z0-9])(?=[A-Z])", "_", name).lower()


def plural(name: str) -> str:
    return name + "s"


def text_literal(text: str) -> str:
    """A double-quoted literal with JSON's escapes, which Python, JavaScript and C++ read alike."""
    return json.dumps(text, ensure_ascii=False)


def number_literal(value: int | float) -> str:
    return repr(value)


@dataclass(frozen=True)
class Literals:
    """How a language writes a value of a given automation type or enumeration."""
    booleans: tuple[str, str]  # False, True
    text: Callable[[str], str]
    constant: str = ""  # before an enumeration constant's name

    def __call__(self, a_type: str, value: Any) -> str:
        if isinstance(value, bool):
            return self.booleans[value]
        if isinstance(value, str):
            return self.text(value)
        name = enumeration_name(a_type, value)
        return self.constant + name if name else number_literal(value)


@dataclass(frozen=True)
class Listing:
    """A list literal: opening item, item, ... closing."""
    items: list[str]
    opening: str
    closing: str

    def flat(self) -> str:
        return self.opening + ", ".join(self.items) + self.closing

    def wrapped(self, start: int, indent: str, continuation: str = "") -> str:
        """Broken into lines of at most WIDTH characters: the first starts at column start, the
        others one level inside indent."""
        lines, line = [], " " * start + self.opening
        for k, item in enumerate(self.items):
            piece = item + (", " if k < len(self.items) - 1 else "")
            if len(line) + len(piece.rstrip()) + len(continuation) > WIDTH and not line.endswith(self.opening):
                lines.append(line.rstrip() + continuation)
                line = indent + "    "
            line += piece
        return "\n".join(lines + [line + self.closing])[start:]


Text = str | Listing


def flat(value: Text) -> str:
    return value.flat() if isinstance(value, Listing) else value


def statement(head: str, args: list[Text], tail: str, indent: str = "") -> str:
    """head arg, arg, ... tail on one line when it fits, else an argument a line."""
    one = head + ", ".join(flat(a) for a in args) + tail
    if len(indent) + len(one) <= WIDTH:
        return one
    inner = indent + "    "
    lines = [inner + (a.wrapped(len(inner), inner) if isinstance(a, Listing) else a) for a in args]
    return head + "\n" + ",\n".join(lines) + tail


def around(head: str, value: Text, tail: str, indent: str = "", continuation: str = "") -> str:
    """head value tail, a list value broken into lines when the whole is too long."""
    one = head + flat(value) + tail
    if len(indent) + len(one) <= WIDTH or not isinstance(value, Listing):
        return one
    return head + value.wrapped(len(indent) + len(head), indent, continuation) + tail


# Python and Node.js: a statement a step, a bulk form where the package has one, else a loop over
# the rows of the columns.

@dataclass(frozen=True)
class Script:
    literal: Callable[[str, Any], str]  # (type, value) -> its literal
    bulk: dict[str, str]  # the member called per row -> the package's bulk form
    variable: Callable[[str], str]  # a parameter's name as a variable
    row: tuple[str, str]  # what encloses a row of several columns
    unpack: tuple[str, str]  # what encloses the loop's variables for such a row
    keyed: bool  # a row's values named (an object, whose properties keep their own types)
    loop: Callable[[str, str], tuple[str, str]]  # (variables, call) -> what goes around a loop's list
    end: str  # after a statement


def value_text(script: Script, a: Argument) -> Text:
    if not a.column:
        return script.literal(a.type, a.value)
    return Listing([script.literal(a.type, v) for v in a.value], "[", "]")


def loop_text(script: Script, step: Step) -> str:
    columns = [a for a in step.args if a.column]
    names = [script.variable(a.name) for a in columns]
    rows = [", ".join((f"{n}: " if script.keyed and len(columns) > 1 else "") + script.literal(a.type, a.value[k])
                      for n, a in zip(names, columns)) for k in range(len(columns[0].value))]
    if len(columns) > 1:
        names = [script.unpack[0] + ", ".join(names) + script.unpack[1]]
        rows = [script.row[0] + r + script.row[1] for r in rows]
    args = [script.variable(a.name) if a.column else flat(value_text(script, a)) for a in step.args]
    head, tail = script.loop(names[0], f"d.{step.member}({', '.join(args)}){script.end}")
    return around(head, Listing(rows, "[", "]"), tail)


def script_step(script: Script, step: Step) -> str:
    if step.kind == "put":
        return f"d.{step.member} = {flat(value_text(script, step.args[0]))}{script.end}"
    member = script.bulk.get(step.member) if step.kind == "bulk" else step.member
    if member is None:
        return loop_text(script, step)
    return statement(f"d.{member}(", [value_text(script, a) for a in step.args], ")" + script.end)


python_literal = Literals(("False", "True"), text_literal, "plotvane.")
PYTHON = Script(python_literal, {m: BULK[POINTS if m == "AddPoint" else m] for m in ("AddData", "AddPoint", "AddGroupedData")},
                snake, ("(", ")"), ("", ""), False, lambda names, call: (f"for {names} in ", f":\n    {call}"), "")


def python_snippet(chart: Chart) -> str:
    lines = [f"# {chart.caption}", "import plotvane", "", "d = plotvane.Draw()"]
    lines += [script_step(PYTHON, step) for step in steps(chart)]
    lines.append(f"d.Save{output_member(chart)}({text_literal(output_file(chart))})")
    return "\n".join(lines) + "\n"


node_literal = Literals(("false", "true"), text_literal)
NODE = Script(node_literal, {"AddData": "addData", "AddPoint": "addPoints", "AddGroupedData": "addGroupedData"},
              camel, ("{ ", " }"), ("{ ", " }"), True, lambda names, call: (f"for (const {names} of ", f") {{\n    {call}\n}}"), ";")


def node_snippet(chart: Chart) -> str:
    imports = ["Draw", *enumerations_used(chart)]
    lines = [f"// {chart.caption}", 'import { writeFileSync } from "node:fs";',
             f'import {{ {", ".join(imports)} }} from "plotvane";', "", "const d = new Draw();"]
    lines += [script_step(NODE, step) for step in steps(chart)]
    lines.append(f"writeFileSync({text_literal(output_file(chart))}, d.{output_member(chart)});")
    return "\n".join(lines) + "\n"


# The chart service

def service_document(chart: Chart) -> dict[str, Any]:
    return {**chart.document, "get": output_member(chart)}


def json_text(value: Any) -> str:
    return json.dumps(value, ensure_ascii=False)


def service_snippet(chart: Chart) -> str:
    """The document as POST /chart takes it, a call a line, then the <img> line of the same document."""
    document = service_document(chart)
    fields = [f"  {json_text(k)}: {json_text(v)}" for k, v in document.items() if k != CALLS]
    calls = ",\n".join(f"    {json_text(call)}" for call in document.get(CALLS, []))
    fields.insert(len(fields) - 1, f'  "calls": [\n{calls}\n  ]')
    img = f'<img src="/chart?d={d_parameter(document)}" alt="{html.escape(chart.caption)}">'
    return "{\n" + ",\n".join(fields) + "\n}\n\n" + img + "\n"


# A server started with --signing-keys draws only URLs signed by one of its keys: the script that
# writes the page signs each <img> line's URL (Node.js: signUrl(url, document, {keyId, key, expires})).
SIGNED_IMG = """# keys.txt, the server's --signing-keys file: a line key-id:base64-key, made with
#   echo "k1:$(openssl rand -base64 32)" > keys.txt && chmod 600 keys.txt
import time
import plotvane

with open("keys.txt") as keys:
    key_id, key = keys.readline().strip().split(":")
document = {"calls": [["AddData", ["North", "South"], [120, 80]]], "get": "PNGPie"}
url = plotvane.sign_url("/chart", document, key_id=key_id, key=key, expires=int(time.time()) + 86400)
print(f'<img src="{url}" alt="Sales: North 120, South 80">')
"""


def service_parts(snippet: str) -> tuple[str, str]:
    """The document's text and the <img> line's URL, as a test takes them from the snippet."""
    document, img = snippet.rsplit("\n\n", 1)
    url = re.search(r'src="([^"]+)"', img)
    assert url, "the snippet ends with its <img> line"
    return document, url.group(1)


# VBScript

def vbs_text(text: str) -> str:
    """A VBScript text in ASCII alone: other characters as ChrW of their UTF-16 code units, line
    breaks as vbLf. cscript reads a script in the system's code page (Wine's, a BOM or not), so only
    an ASCII file keeps every script's text on every system."""
    pieces = []
    for run in re.findall(r"[\x20-\x7e]+|[^\x20-\x7e]", text):
        if run[0] == "\n":
            pieces.append("vbLf")
        elif " " <= run[0] <= "~":
            pieces.append('"' + run.replace('"', '""') + '"')
        else:
            units = run.encode("utf-16-le")
            pieces += [f"ChrW(&H{int.from_bytes(units[k:k + 2], 'little'):X})" for k in range(0, len(units), 2)]
    return " & ".join(pieces) or '""'


vbs_literal = Literals(("False", "True"), vbs_text)


def vbs_array(a: Argument) -> Listing:
    return Listing([vbs_literal(a.type, v) for v in a.value], "Array(", ")")


def vbs_step(step: Step, variables: set[str]) -> list[str]:
    if step.kind != "bulk":
        values = [vbs_literal(a.type, a.value) for a in step.args]
        return [f"d.{step.member} = {values[0]}" if step.kind == "put" else f"d.{step.member} {', '.join(values)}".rstrip()]
    args: list[Argument | str] = [a if a.column else vbs_literal(a.type, a.value) for a in step.args]
    columns = [a for a in step.args if a.column]
    if len(columns) == 1:
        name = camel(columns[0].name)
        variables.add(name)
        call = ", ".join(name if isinstance(a, Argument) else a for a in args)
        return [around(f"For Each {name} In ", vbs_array(columns[0]), "", continuation=" _"),
                f"    d.{step.member} {call}", "Next"]
    names = {a.name: plural(camel(a.name)) for a in columns}
    variables.update([*names.values(), "i"])
    call = ", ".join(f"{names[a.name]}(i)" if isinstance(a, Argument) else a for a in args)
    return ([around(f"{names[a.name]} = ", vbs_array(a), "", continuation=" _") for a in columns] +
            [f"For i = 0 To UBound({names[columns[0].name]})", f"    d.{step.member} {call}", "Next"])


def vbs_snippet(chart: Chart) -> str:
    variables: set[str] = set()
    body = [f'Set d = CreateObject("{PROGID}")']
    for step in steps(chart):
        body += vbs_step(step, variables)
    body.append(f"d.Save{output_member(chart)} {vbs_literal('BSTR', output_file(chart))}")
    constants = [f"Const {name} = {value}" for name, value in enumerations_used(chart).items()]
    lines = [f"' {chart.caption}", "Option Explicit", *constants, f"Dim {', '.join(['d', *sorted(variables)])}", ""]
    return "\n".join(lines + body) + "\n"


def vbs_file_bytes(snippet: str) -> bytes:
    """A .vbs file: ASCII, CR LF line ends."""
    return snippet.replace("\n", "\r\n").encode("ascii")


# C++ through IDraw

# The element type of an array of each automation type's values.
CPP_TYPES = {"BSTR": "const wchar_t*", "BOOL": "const VARIANT_BOOL", "I4": "const long", "I8": "const long long",
             "UI2": "const unsigned short", "R4": "const float", "R8": "const double", "OLE_COLOR": "const OLE_COLOR"}

CPP_HEAD = f"""#include <cstdio>
#include <cstdlib>

#include <windows.h>
#include <ole2.h>
#include "{HEADER}"  // widl -h of the DLL's IDL

// BSTR arguments are the caller's to make and to free.
struct Text {{
    BSTR s;
    Text(const wchar_t* text) : s(SysAllocString(text)) {{}}
    ~Text() {{ SysFreeString(s); }}
    operator BSTR() const {{ return s; }}
}};

// Every call returns an HRESULT: stop at the first failure.
void Check(HRESULT hr) {{
    if (FAILED(hr)) {{
        std::fprintf(stderr, "failed: 0x%08lX\\n", static_cast<unsigned long>(hr));
        std::exit(1);
    }}
}}

int main() {{
    Check(CoInitialize(nullptr));
    IDraw* d = nullptr;
    Check(CoCreateInstance(__uuidof(Draw), nullptr, CLSCTX_INPROC_SERVER, __uuidof(IDraw),
                           reinterpret_cast<void**>(&d)));
"""

CPP_TAIL = """    d->Release();
    CoUninitialize();
    return 0;
}
"""


cpp_literal = Literals(("VARIANT_FALSE", "VARIANT_TRUE"), lambda text: "L" + text_literal(text))


def cpp_argument(a: Argument, text: str) -> str:
    return f"Text({text})" if a.type == "BSTR" else text


def cpp_step(step: Step) -> list[str]:
    if step.kind != "bulk":
        call = f"d->put_{step.member}" if step.kind == "put" else f"d->{step.member}"
        values: list[Text] = [cpp_argument(a, cpp_literal(a.type, a.value)) for a in step.args]
        return [statement(f"Check({call}(", values, "));")]
    args: list[Argument | str] = [a if a.column else cpp_argument(a, cpp_literal(a.type, a.value)) for a in step.args]
    columns = [a for a in step.args if a.column]
    names = {a.name: plural(camel(a.name)) for a in columns}
    arrays = [around(f"{CPP_TYPES.get(a.type, 'const ' + a.type)} {names[a.name]}[] = ",
                     Listing([cpp_literal(a.type, v) for v in a.value], "{", "}"), ";", "    ")
              for a in columns]
    call = ", ".join(cpp_argument(a, f"{names[a.name]}[i]") if isinstance(a, Argument) else a for a in args)
    loop = f"for (int i = 0; i < {len(columns[0].value)}; ++i) Check(d->{step.member}({call}));"
    return ["{", *("    " + text for text in arrays + [loop]), "}"]


def cpp_snippet(chart: Chart) -> str:
    body = [line for step in steps(chart) for line in cpp_step(step)]
    body.append(f"Check(d->Save{output_member(chart)}(Text({cpp_literal('BSTR', output_file(chart))})));")
    return f"// {chart.caption}\n" + CPP_HEAD + "".join(f"    {line}\n" for line in "\n".join(body).split("\n")) + CPP_TAIL


@dataclass(frozen=True)
class Language:
    key: str  # the file's extension, also the tab's id
    label: str
    write: Callable[[Chart], str]


LANGUAGES = [
    Language("py", "Python", python_snippet),
    Language("mjs", "Node.js", node_snippet),
    Language("json", "Chart service", service_snippet),
    Language("vbs", "VBScript", vbs_snippet),
    Language("cpp", "C++ (IDraw)", cpp_snippet),
]


def file_name(chart: Chart, language: Language) -> str:
    return f"{chart.name}.{language.key}"


def file_bytes(language: Language, snippet: str) -> bytes:
    return vbs_file_bytes(snippet) if language.key == "vbs" else snippet.encode("utf-8")
