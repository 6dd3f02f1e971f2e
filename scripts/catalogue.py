"""Reads the method catalogue and the job lists as data, for the generators
and the checks that keep the stub and the README true."""
import dataclasses
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parents[1]
CATALOGUE = ROOT / "src" / "runtime" / "catalogue.def"
JOBS = ROOT / "src" / "runtime" / "jobs"

_ROW = re.compile(r"^ZUV_METHOD\((\d+),\s*(\w+),\s*([XSN]),\s*([EFN]),\s*(\w+),\s*\((.*)\)\)\s*$")
_ENTRY = re.compile(r"^(ZUV_JOB|ZUV_NOT_BUILT|ZUV_FRAME)\((\w+)\)\s*$")


@dataclasses.dataclass(frozen=True)
class Method:
    block: int
    name: str
    borrow: str  # X, S or N
    result: str
    params: tuple  # (marker, name) pairs
    group: str  # the jobs file stem that lists the method
    answers: bool  # a job or the frame answers; otherwise "not available yet"


@dataclasses.dataclass(frozen=True)
class Group:
    stem: str
    title: str  # the first sentence of the file's header comment
    methods: tuple


def groups(jobs_dir=JOBS):
    """The job lists in file-name order: {stem: Group}, and {method: (stem, kind)}."""
    out, entries = {}, {}
    for path in sorted(pathlib.Path(jobs_dir).glob("*.def")):
        lines = path.read_text().splitlines()
        title = lines[0].removeprefix("//").strip().split(". ")[0].rstrip(".") if lines else path.stem
        names = []
        for line in lines:
            m = _ENTRY.match(line.strip())
            if m:
                if m.group(2) in entries:
                    raise ValueError(f"{m.group(2)} is listed twice in the job lists")
                entries[m.group(2)] = (path.stem, m.group(1))
                names.append(m.group(2))
        out[path.stem] = Group(path.stem, title, tuple(names))
    return out, entries


def methods(catalogue=CATALOGUE, jobs_dir=JOBS):
    """Every catalogue row in order, with its job status."""
    _, entries = groups(jobs_dir)
    rows = []
    for line in pathlib.Path(catalogue).read_text().splitlines():
        m = _ROW.match(line.strip())
        if not m:
            continue
        block, name, borrow, _, result, params = m.groups()
        pairs = tuple(tuple(p.split()) for p in params.split(",")) if params.strip() else ()
        if name not in entries:
            raise ValueError(f"{name} has no line in the job lists")
        stem, kind = entries[name]
        rows.append(Method(int(block), name, borrow, result, pairs, stem, kind != "ZUV_NOT_BUILT"))
    return rows
