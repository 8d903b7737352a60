"""The gallery page's code, the cookbook of every host: each snippet is the text of the file the gallery
writes beside the page, and running it gives the page's picture byte for byte. Python and Node.js
run here, a process for all snippets of a language, each snippet in a fresh folder; the chart
service's documents run in tests/service, VBScript and C++ under Wine in tools/windows/test.sh."""

import html
import json
import os
import pathlib
import re
import runpy
import shutil
import subprocess
import sys
import tempfile

import plotvane
import pytest

from support import EXAMPLES, ROOT

sys.path.insert(0, str(EXAMPLES))
import gallery  # noqa: E402
from cookbook import snippets  # noqa: E402
from cookbook.charts import CHARTS  # noqa: E402

NODE = shutil.which("node") or "/usr/bin/node"
NODE_ENV = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
# Imports each snippet given (file, folder, file, folder, ...) in turn, in its folder.
NODE_RUNNER = """
const { pathToFileURL } = require("node:url");
(async () => {
    for (let i = 1; i < process.argv.length; i += 2) {
        process.chdir(process.argv[i + 1]);
        await import(pathToFileURL(process.argv[i]).href);
    }
})();
"""


def language(key):
    return next(lang for lang in snippets.LANGUAGES if lang.key == key)


def code_file(folder, chart, lang):
    return folder / gallery.CODE / snippets.file_name(chart, lang)


def page_code(index, chart):
    """The snippets shown under the chart, unescaped, in the order of their tabs."""
    block = re.search(rf'<figure id="{chart.name}">.*?</figure>', index, re.S).group(0)
    return [html.unescape(code) for code in re.findall(r"<pre[^>]*><code>(.*?)</code></pre>", block, re.S)]


def file_text(path, lang):
    data = path.read_bytes()
    if lang.key == "vbs":  # ASCII alone, whatever the system's code page, with Windows' line ends
        return data.decode("ascii").replace("\r\n", "\n")
    return data.decode("utf-8")


def test_the_page_shows_every_hosts_code_in_tabs_as_the_files_have_it(gallery_run):
    folder, _ = gallery_run
    index = (folder / "index.html").read_text(encoding="utf-8")
    for chart in CHARTS:
        shown = page_code(index, chart)
        assert len(shown) == len(snippets.LANGUAGES), chart.name
        for lang, text in zip(snippets.LANGUAGES, shown):
            assert text == file_text(code_file(folder, chart, lang), lang), (chart.name, lang.key)
            assert f'<label for="{chart.name}-{lang.key}">' in index
        assert f"d.SavePNG{chart.kind}(\"{chart.name}.png\")" in shown[0]


def test_python_snippets_pass_mypy_strict(gallery_run):
    """The stubs accept the code as the page shows it: every member, argument type and enumeration."""
    folder, _ = gallery_run
    files = [str(code_file(folder, chart, language("py"))) for chart in CHARTS]
    env = dict(os.environ, MYPYPATH=os.path.dirname(os.path.dirname(plotvane.__file__)))
    done = subprocess.run([sys.executable, "-m", "mypy", "--strict", "--no-incremental", *files],
                          capture_output=True, text=True, env=env, timeout=120)
    assert done.returncode == 0, done.stdout + done.stderr


def test_node_snippets_pass_tsc_strict(gallery_run):
    """The declarations accept the code as the page shows it, checked in the package's own build
    folder, where "plotvane" is the package itself, with the Node.js examples' options."""
    folder, _ = gallery_run
    check = pathlib.Path(tempfile.mkdtemp(prefix="cookbook-", dir=ROOT / "build" / "node"))
    try:
        for chart in CHARTS:
            shutil.copy(code_file(folder, chart, language("mjs")), check)
        (check / "tsconfig.json").write_text(json.dumps(
            {"extends": str(EXAMPLES / "node" / "tsconfig.json"), "include": ["*.mjs"]}))
        done = subprocess.run([NODE, str(ROOT / "node_modules" / "typescript" / "bin" / "tsc"), "-p", str(check)],
                              capture_output=True, text=True, env=NODE_ENV, timeout=180)
        assert done.returncode == 0, done.stdout + done.stderr
    finally:
        shutil.rmtree(check)


def fresh_folders(tmp_path, key):
    """A folder a chart, each holding the chart's snippet as the gallery wrote it."""
    folders = {}
    for chart in CHARTS:
        folders[chart.name] = tmp_path / key / chart.name
        folders[chart.name].mkdir(parents=True)
    return folders


def assert_pictures_equal(gallery_folder, folders):
    different = [name for name, folder in folders.items()
                 if (folder / f"{name}.png").read_bytes() != (gallery_folder / f"{name}.png").read_bytes()]
    assert different == []


def test_python_snippets_draw_the_pages_pictures(gallery_run, tmp_path, monkeypatch):
    folder, _ = gallery_run
    folders = fresh_folders(tmp_path, "py")
    for chart in CHARTS:
        monkeypatch.chdir(folders[chart.name])
        runpy.run_path(str(code_file(folder, chart, language("py"))), run_name="__main__")
    assert_pictures_equal(folder, folders)


def test_node_snippets_draw_the_pages_pictures(gallery_run, tmp_path):
    folder, _ = gallery_run
    folders = fresh_folders(tmp_path, "mjs")
    # The package as an installed dependency of the snippets' folders.
    (tmp_path / "node_modules").mkdir()
    (tmp_path / "node_modules" / "plotvane").symlink_to(ROOT)
    args = []
    for chart in CHARTS:
        copy = folders[chart.name] / snippets.file_name(chart, language("mjs"))
        shutil.copyfile(code_file(folder, chart, language("mjs")), copy)
        args += [str(copy), str(folders[chart.name])]
    done = subprocess.run([NODE, "-e", NODE_RUNNER, *args], capture_output=True, text=True, timeout=120,
                          env=NODE_ENV)
    assert done.returncode == 0, done.stderr
    assert_pictures_equal(folder, folders)


def vbs_text_value(expression):
    """The text a VBScript expression of the snippets stands for: quoted runs, ChrW(&H...) and vbLf
    joined by &."""
    units = bytearray()
    for piece in re.findall(r'"(?:[^"]|"")*"|ChrW\(&H[0-9A-F]+\)|vbLf', expression):
        if piece == "vbLf":
            units += "\n".encode("utf-16-le")
        elif piece.startswith("ChrW"):
            units += int(piece[7:-1], 16).to_bytes(2, "little")
        else:
            units += piece[1:-1].replace('""', '"').encode("utf-16-le")
    return units.decode("utf-16-le")


def test_vbscript_writes_every_text_in_ascii_and_keeps_it():
    texts = {v for chart in CHARTS for step in snippets.steps(chart) for a in step.args
             for v in (a.value if a.column else [a.value]) if isinstance(v, str)}
    assert any(not t.isascii() for t in texts) and any("\n" in t for t in texts)
    for text in texts:
        written = snippets.vbs_text(text)
        assert written.isascii() and vbs_text_value(written) == text, text
    scripts = next(c for c in CHARTS if c.name == "pie_scripts")
    assert snippets.vbs_text("北京") in language("vbs").write(scripts)


@pytest.mark.parametrize("key", ["py", "mjs", "vbs", "cpp"])
def test_snippets_name_enumerations_by_name(key):
    """Where a member's type is an enumeration, the code names the constant, not its number."""
    chart = next(c for c in CHARTS if c.name == "line_annotated")
    text = language(key).write(chart)
    for name in ("psxDiagCross", "psxTriangleU", "gsDot"):
        assert name in text, name
