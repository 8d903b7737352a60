"""The package's build backend (pyproject.toml): `pip install .` and `pip wheel .`
build the module with CMake and pack build/python/plotvane as a wheel.

It uses the standard library only and asks for no build requirements, so pip's
isolated build environment needs nothing from a package index: the build needs
only CMake, a compiler and the Debian packages of tools/setup.sh. The CMake build
lives in build-pip/ of the source tree, so a second build is incremental; ccache,
when the machine has it, makes a build in a fresh clone cheap too.
"""
import base64
import hashlib
import io
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tarfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NAME = "plotvane"
SUMMARY = "Charts (pie, bar, line, stacked bar) as PNG, GIF, JPEG or BMP, with image maps"


def version():
    """The number of the interface's Version text, the one place the version is written."""
    with open(os.path.join(ROOT, "automation", "draw.h"), encoding="utf-8") as header:
        return re.search(r'u"Plotvane ([0-9.]+) \(64 bit\)"', header.read()).group(1)


def metadata():
    return ("Metadata-Version: 2.1\nName: %s\nVersion: %s\nSummary: %s\nRequires-Python: ==%d.%d.*\n"
            % (NAME, version(), SUMMARY, sys.version_info.major, sys.version_info.minor))


def wheel_tag():
    interpreter = "cp%d%d" % sys.version_info[:2]
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return "%s-%s%s-%s" % (interpreter, interpreter, sys.abiflags, platform)


def build_package():
    """Builds the package folder (module, Python files, stubs) and returns its path."""
    build = os.path.join(ROOT, "build-pip")
    configure = ["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DPV_PACKAGE_ONLY=ON",
                 "-DPython3_EXECUTABLE=" + sys.executable]
    env = dict(os.environ)
    if shutil.which("ninja"):
        configure += ["-G", "Ninja"]
    if shutil.which("ccache") and "CMAKE_CXX_COMPILER_LAUNCHER" not in env:
        # Paths below the source tree are hashed relative to it: clones share the cache.
        configure += ["-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"]
        env.setdefault("CCACHE_BASEDIR", ROOT)
    if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
        subprocess.run(configure, check=True, env=env, stdout=sys.stderr)
    subprocess.run(["cmake", "--build", build, "--target", NAME, "--parallel", str(os.cpu_count() or 1)],
                   check=True, env=env, stdout=sys.stderr)
    return os.path.join(build, "python", NAME)


def record_line(path, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return "%s,sha256=%s,%d\n" % (path, digest, len(data))


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    package = build_package()
    dist_info = "%s-%s.dist-info" % (NAME, version())
    files = {}
    for name in sorted(os.listdir(package)):
        if name != "__pycache__":
            with open(os.path.join(package, name), "rb") as f:
                files["%s/%s" % (NAME, name)] = f.read()
    files[dist_info + "/METADATA"] = metadata().encode()
    files[dist_info + "/WHEEL"] = ("Wheel-Version: 1.0\nGenerator: %s pip_backend\nRoot-Is-Purelib: false\nTag: %s\n"
                                   % (NAME, wheel_tag())).encode()
    record = "".join(record_line(path, data) for path, data in files.items()) + dist_info + "/RECORD,,\n"
    files[dist_info + "/RECORD"] = record.encode()
    wheel_name = "%s-%s-%s.whl" % (NAME, version(), wheel_tag())
    with zipfile.ZipFile(os.path.join(wheel_directory, wheel_name), "w", zipfile.ZIP_DEFLATED) as wheel:
        for path, data in files.items():
            info = zipfile.ZipInfo(path, date_time=(1980, 1, 1, 0, 0, 0))
            info.external_attr = (0o755 if path.endswith(".so") else 0o644) << 16
            wheel.writestr(info, data, zipfile.ZIP_DEFLATED)
    return wheel_name


def source_files():
    """The files git tracks (every file but build output when the tree is no clone)."""
    if os.path.exists(os.path.join(ROOT, ".git")):  # a folder, or a file in a worktree
        listed = subprocess.run(["git", "-C", ROOT, "ls-files", "-z"], check=True, capture_output=True).stdout
        return [name for name in listed.decode().split("\0") if name]
    found = []
    for folder, subfolders, names in os.walk(ROOT):
        subfolders[:] = [s for s in subfolders if not s.startswith(("build", ".", "out", "__pycache__"))]
        found += [os.path.relpath(os.path.join(folder, name), ROOT) for name in names]
    return found


def build_sdist(sdist_directory, config_settings=None):
    base = "%s-%s" % (NAME, version())
    with tarfile.open(os.path.join(sdist_directory, base + ".tar.gz"), "w:gz", format=tarfile.PAX_FORMAT) as sdist:
        for name in sorted(source_files()):
            sdist.add(os.path.join(ROOT, name), arcname=base + "/" + name, recursive=False)
        info = tarfile.TarInfo(base + "/PKG-INFO")
        data = metadata().encode()
        info.size = len(data)
        sdist.addfile(info, io.BytesIO(data))
    return base + ".tar.gz"
