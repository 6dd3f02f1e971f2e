"""A small PEP 517 backend: builds the extension module with CMake and the
machine's own compilers and libraries, and packs the wheel with zipfile.
Nothing is downloaded. JOBS limits the parallel compile jobs; ZUV_WHEEL_BUILD_DIR
moves the CMake build directory (default: build-wheel/ in the source tree)."""
import base64
import hashlib
import io
import os
import pathlib
import re
import shutil
import subprocess
import sys
import sysconfig
import tarfile
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
PACKAGE = ROOT / "python" / "zuv"
NAME = "zuv"


def _version():
    m = re.search(r'^__version__ = "([^"]+)"', (PACKAGE / "__init__.py").read_text(), re.M)
    if not m:
        raise RuntimeError("python/zuv/__init__.py has no __version__")
    return m.group(1)


def _metadata():
    return (f"Metadata-Version: 2.1\nName: {NAME}\nVersion: {_version()}\n"
            "Summary: Spreadsheet calculation engine over a CRDT workbook document\n"
            "Requires-Python: >=3.11\n")


def _tag():
    py = f"cp{sys.version_info.major}{sys.version_info.minor}"
    platform = re.sub(r"[-.]", "_", sysconfig.get_platform())
    return f"{py}-{py}{sys.abiflags}-{platform}"


def _dist_info():
    return f"{NAME}-{_version()}.dist-info"


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    info = pathlib.Path(metadata_directory) / _dist_info()
    info.mkdir(parents=True, exist_ok=True)
    (info / "METADATA").write_text(_metadata())
    return info.name


def _build_module():
    """Builds the module target alone; answers the directory it landed in."""
    build = pathlib.Path(os.environ.get("ZUV_WHEEL_BUILD_DIR") or ROOT / "build-wheel")
    staged = build / "zuv"
    configure = ["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                 "-DZUV_BUILD_TESTS=OFF", "-DZUV_BUILD_BENCH=OFF", f"-DZUV_MODULE_DIR={staged}",
                 f"-DPython3_EXECUTABLE={sys.executable}"]
    if shutil.which("ninja") and not (build / "CMakeCache.txt").exists():
        configure += ["-G", "Ninja"]
    jobs = os.environ.get("JOBS") or str(os.cpu_count() or 1)
    subprocess.run(configure, check=True, stdout=sys.stderr)
    subprocess.run(["cmake", "--build", str(build), "--target", "_native", "-j", jobs], check=True, stdout=sys.stderr)
    return staged


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    staged = _build_module()
    files = {}
    for path in sorted(PACKAGE.iterdir()):
        if path.suffix == ".py" or path.name == "py.typed":
            files[f"zuv/{path.name}"] = path.read_bytes()
    modules = sorted(staged.glob("_native*.so"))
    if len(modules) != 1:
        raise RuntimeError(f"expected one built module in {staged}, found {[m.name for m in modules]}")
    files[f"zuv/{modules[0].name}"] = modules[0].read_bytes()
    files["zuv/_native.pyi"] = (staged / "_native.pyi").read_bytes()
    info = _dist_info()
    files[f"{info}/METADATA"] = _metadata().encode()
    files[f"{info}/WHEEL"] = (f"Wheel-Version: 1.0\nGenerator: zuv_backend\nRoot-Is-Purelib: false\n"
                              f"Tag: {_tag()}\n").encode()
    record = [_record_line(name, data) for name, data in files.items()] + [f"{info}/RECORD,,"]
    files[f"{info}/RECORD"] = ("\n".join(record) + "\n").encode()
    wheel = f"{NAME}-{_version()}-{_tag()}.whl"
    with zipfile.ZipFile(pathlib.Path(wheel_directory) / wheel, "w", zipfile.ZIP_DEFLATED) as zf:
        for name, data in files.items():
            entry = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            entry.external_attr = (0o755 if name.endswith(".so") else 0o644) << 16
            zf.writestr(entry, data, zipfile.ZIP_DEFLATED)
    return wheel


def _source_files():
    try:
        out = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"], cwd=ROOT, check=True, capture_output=True).stdout
        return sorted(p for p in out.decode().split("\0") if p and (ROOT / p).is_file())
    except (OSError, subprocess.CalledProcessError):
        skip = {".git", "node_modules", "__pycache__"}
        return sorted(str(p.relative_to(ROOT)) for p in ROOT.rglob("*")
                      if p.is_file() and not skip & set(p.parts) and not p.relative_to(ROOT).parts[0].startswith("build"))


def build_sdist(sdist_directory, config_settings=None):
    base = f"{NAME}-{_version()}"
    name = f"{base}.tar.gz"
    with tarfile.open(pathlib.Path(sdist_directory) / name, "w:gz") as tar:
        for rel in _source_files():
            tar.add(ROOT / rel, arcname=f"{base}/{rel}", recursive=False)
        info = tarfile.TarInfo(f"{base}/PKG-INFO")
        data = _metadata().encode()
        info.size = len(data)
        tar.addfile(info, io.BytesIO(data))
    return name
