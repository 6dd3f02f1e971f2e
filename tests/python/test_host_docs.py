"""What a host reads first stays true: the README's example and method table,
the type stub, the demo and the CI guard on the interop peer."""
import ast
import importlib.machinery
import importlib.util
import json
import os
import pathlib
import pydoc
import re
import shutil
import subprocess
import sys

import pytest

import yjs_node
from conftest import native

ROOT = pathlib.Path(__file__).resolve().parents[2]
PYTHON_DIR = pathlib.Path(native.__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "scripts"))
import catalogue  # noqa: E402
import gen_stub  # noqa: E402
import readme_methods  # noqa: E402

README = (ROOT / "README.md").read_text()
STUB = pathlib.Path(native.__file__).with_name("_native.pyi")


def run_python(args, cwd, **kw):
    env = dict(os.environ, PYTHONPATH=str(PYTHON_DIR))
    return subprocess.run([sys.executable, *args], cwd=cwd, env=env, capture_output=True, text=True, timeout=120, **kw)


def test_readme_example_prints_what_the_readme_says(tmp_path):
    section = README.split("## A host's first program", 1)[1]
    code = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    shown = re.search(r"It prints:\n\n```text\n(.*?)```", section, re.S).group(1)
    # Run from elsewhere, as a host would: only the package is on the path.
    done = run_python(["-c", code], tmp_path)
    assert done.returncode == 0, done.stderr
    assert done.stdout == shown


def test_readme_method_table_follows_the_job_lists(tmp_path):
    assert readme_methods.render(README, catalogue.methods()) == README, \
        "README.md is stale: run python3 scripts/readme_methods.py"
    # Building one more method moves its group's count, the total and the list.
    jobs = tmp_path / "jobs"
    shutil.copytree(catalogue.JOBS, jobs)
    files = jobs / "files.def"
    files.write_text(files.read_text().replace("ZUV_NOT_BUILT(", "ZUV_JOB(", 1))
    sections = readme_methods.sections(catalogue.methods(jobs_dir=jobs), jobs)
    answering = sum(m.answers for m in catalogue.methods())
    assert f"| All | 548 | {answering + 1} | |" in sections["methods"]
    assert re.search(r"^\| \.xlsx import and export \| 3 \| 1 \| `compute_\w+` \|$", sections["methods"], re.M)
    assert "- .xlsx import and export: 2 of 3 methods" in sections["not-yet"]
    assert sections["not-yet"].startswith(f"{547 - answering} of the 548 methods")


def test_job_lists_must_name_each_method_once(tmp_path):
    jobs = tmp_path / "jobs"
    shutil.copytree(catalogue.JOBS, jobs)
    (jobs / "extra.def").write_text("// Twice.\nZUV_JOB(compute_set_cell)\n")
    with pytest.raises(ValueError, match="compute_set_cell is listed twice"):
        catalogue.methods(jobs_dir=jobs)


def stub_methods():
    tree = ast.parse(STUB.read_text())
    (cls,) = [n for n in tree.body if isinstance(n, ast.ClassDef) and n.name == "ComputeEngine"]
    return {f.name: f for f in cls.body if isinstance(f, ast.FunctionDef)}


def test_stub_and_module_name_the_same_548_methods_with_the_same_parameters():
    stub = stub_methods()
    assert stub.pop("__init__").args.args[1].arg == "snapshot"
    module = {n: getattr(native.ComputeEngine, n) for n in vars(native.ComputeEngine) if not n.startswith("_")}
    assert len(stub) == 548 and set(stub) == set(module)
    for name, fn in stub.items():
        params = [a.arg for a in fn.args.posonlyargs + fn.args.args]
        static = any(isinstance(d, ast.Name) and d.id == "staticmethod" for d in fn.decorator_list)
        expected = module[name].__text_signature__.strip("()").replace("$self", "self").split(", ")
        # A Python keyword cannot name a stub parameter: "def" is spelled "def_".
        assert [p.removesuffix("_") for p in params] == [p for p in expected if p], name
        assert static == (name == "init_from_yrs_state"), name


def test_built_stub_is_current():
    # The build writes it; a catalogue, job list or forms change rewrites it.
    assert STUB.read_text() == gen_stub.render(catalogue.methods(), gen_stub.read_forms())
    assert (ROOT / "python" / "zuv" / "py.typed").exists()


def load_stub():
    loader = importlib.machinery.SourceFileLoader("zuv_stub", str(STUB))
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader("zuv_stub", loader))
    loader.exec_module(module)
    return module


def test_help_through_the_stub_shows_argument_and_reply_forms():
    cls = load_stub().ComputeEngine
    text = pydoc.render_doc(cls.compute_set_cell, renderer=pydoc.plaintext)
    assert "compute_set_cell(self, sheet_id: 'str', cell_id: 'str', row: 'int', col: 'int', input: 'str')" \
           " -> 'tuple[bytes, str]'" in text
    assert "sheet_id  identity text (a JSON string holding a UUID)" in text
    assert "row       int, 0 to 4294967295; row index from 0" in text
    assert "Reply: (patches, MutationResult JSON" in text
    assert "not available yet" not in text
    text = pydoc.render_doc(cls.compute_delete_chart, renderer=pydoc.plaintext)
    assert 'raises RuntimeError "Evaluation error: compute_delete_chart is not available yet"' in text
    text = pydoc.render_doc(cls.compute_encode_diff, renderer=pydoc.plaintext)
    assert "remote_sv: 'bytes | bytearray | Sequence[int]'" in text and "-> 'bytes'" in text
    # Quoted bytes stay as written, not as the characters they stand for.
    assert 'b"\\x00\\x00" and an empty report' in " ".join(cls.compute_undo.__doc__.split())


def test_stub_forms_name_only_catalogue_methods(tmp_path):
    forms = tmp_path / "forms.txt"
    forms.write_text("== compute_no_such_method\nreply: x\n")
    with pytest.raises(ValueError, match="compute_no_such_method"):
        gen_stub.check_forms(gen_stub.read_forms(forms), catalogue.methods())


def test_demo_runs_and_decodes_patch_sets(tmp_path):
    done = run_python([str(ROOT / "examples" / "demo.py")], tmp_path)
    assert done.returncode == 0, done.stderr
    assert "viewport patches: 00 00 = no viewport patched (no viewport is registered)" in done.stdout
    sys.path.insert(0, str(ROOT / "examples"))
    try:
        import demo
    finally:
        sys.path.remove(str(ROOT / "examples"))
    framed = b"\x02\x00" + b"\x02v1" + (3).to_bytes(4, "little") + b"abc" + b"\x01w" + (0).to_bytes(4, "little")
    assert demo.decode_patches(framed) == "viewport 'v1': 3 bytes, viewport 'w': 0 bytes"


def test_ci_fails_when_the_peer_is_missing(tmp_path, monkeypatch):
    # No node and no npm on the path: plain bash still explains what is missing.
    done = subprocess.run(["/bin/bash", str(ROOT / "scripts" / "check_peer")], env={"PATH": str(tmp_path), "CI": "true"},
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 1
    assert "CI=true: the interop tests need the Node yjs peer" in done.stderr
    assert "- node (Node.js)" in done.stderr and "- npm" in done.stderr
    monkeypatch.setattr(yjs_node.shutil, "which", lambda _: None)
    monkeypatch.setenv("CI", "true")
    with pytest.raises(pytest.fail.Exception, match="CI=true: the interop tests need the Node yjs peer: node is not"):
        yjs_node.YjsNode()
    monkeypatch.delenv("CI")
    with pytest.raises(pytest.skip.Exception, match="node is not installed"):
        yjs_node.YjsNode()
