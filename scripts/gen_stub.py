"""Writes the type stub of zuv._native from the method catalogue, the job
lists and the argument and reply forms in method_forms.txt.

    python3 scripts/gen_stub.py [OUTPUT]   (default: python/zuv/_native.pyi)
"""
import keyword
import pathlib
import sys
import textwrap

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import catalogue  # noqa: E402

FORMS = pathlib.Path(__file__).resolve().parent / "method_forms.txt"

PY_TYPE = {"Text": "str", "Id": "str", "U32": "int", "I32": "int", "I64": "int", "F64": "float",
           "Bool": "bool", "Bytes": "bytes | bytearray | Sequence[int]"}
# What a parameter of each marker accepts, when its name has no form of its own.
PARAM_FORM = {
    "Text": "str",
    "Id": "identity text (a JSON string holding a UUID)",
    "U32": "int, 0 to 4294967295",
    "I32": "int, 32-bit signed",
    "I64": "int, 64-bit signed",
    "F64": "float (an int is accepted)",
    "Bool": "bool (True or False only)",
    "Bytes": "bytes-like",
}
RESULT_TYPE = {"Text": "str", "Pair": "tuple[bytes, str]", "Bytes": "bytes", "Bool": "bool", "Int": "int",
               "Float": "float", "Unit": "None", "OptText": "str | None", "Engine": "ComputeEngine"}
RESULT_FORM = {
    "Text": "str",
    "Pair": "(viewport patch bytes, report JSON text)",
    "Bytes": "bytes",
    "Bool": "bool",
    "Int": "int",
    "Float": "float",
    "Unit": "None",
    "OptText": "str or None",
    "Engine": "a new ComputeEngine",
}

CLASS_DOC = """\
One workbook engine: the workbook lives in a CRDT document (Yjs v1 updates)
and a worker thread of its own recalculates it.

Arguments and replies:
- Identity parameters (sheet_id, and cell_id where noted) take a JSON string
  holding a UUID: json.dumps("00000000-0000-0000-0000-000000000001"). Replies
  name ids as 32 lower-case hex digits.
- Record arguments and most replies are JSON text.
- Edits reply (patches, report): patches are viewport patch bytes, a 16-bit
  little-endian count, then per registered viewport its id (one length byte,
  the id), a 32-bit little-endian length and the patch; exactly b"\\x00\\x00"
  when no viewport is patched. The report is a MutationResult JSON object,
  its recalculation under "recalc" ({"changedCells": [...], ...}).

Errors: RuntimeError for engine errors ("Sheet not found: ...",
"Evaluation error: ...", "Already borrowed"); ValueError for an identity or
JSON argument that cannot be read (the reader's message and position);
TypeError for an argument of the wrong type ("argument 'row': ...");
OverflowError for an integer out of range. A method that is not built yet
raises RuntimeError "Evaluation error: <method> is not available yet". An
internal fault raises PanicException, derived from BaseException."""


def read_forms(path=FORMS):
    """{method or "*": {key: [lines]}}."""
    forms, current = {}, None
    for raw in pathlib.Path(path).read_text().splitlines():
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("== "):
            current = forms.setdefault(line[3:].strip(), {})
            continue
        key, sep, text = line.partition(":")
        if current is None or not sep:
            raise ValueError(f"{path}: cannot read {raw!r}")
        current.setdefault(key.strip(), []).append(text.strip())
    return forms


def check_forms(forms, methods):
    """A form for a name the catalogue lacks is a typo or a renamed method."""
    names = {m.name for m in methods}
    unknown = sorted(set(forms) - {"*", "ComputeEngine"} - names)
    if unknown:
        raise ValueError(f"method_forms.txt names methods the catalogue lacks: {unknown}")
    for name, keys in forms.items():
        if name in names:
            params = {p for _, p in next(m for m in methods if m.name == name).params}
            extra = sorted(set(keys) - {"reply", "note"} - params)
            if extra:
                raise ValueError(f"method_forms.txt: {name} has no parameter {extra}")


def _wrap(label, text, indent="", width=79):
    return textwrap.wrap(text, width, initial_indent=indent + label, subsequent_indent=indent + " " * len(label))


def docstring(method, forms):
    own, shared = forms.get(method.name, {}), forms.get("*", {})
    names = ", ".join(name for _, name in method.params)
    lines = [f"{method.name}({names}) -> {RESULT_FORM[method.result]}", ""]
    if method.params:
        lines.append("Arguments:")
        width = max(len(name) for _, name in method.params) + 2
        for marker, name in method.params:
            # Shared forms speak of indices, so they fit integer parameters only.
            form = (own.get(name) or (shared.get(name) if marker == "U32" else None) or [""])[0]
            kind = PARAM_FORM[marker]
            text = form if marker == "Text" and form else f"{kind}; {form}" if form else kind
            lines += _wrap(f"{name:<{width}}", text, "    ")
    for text in own.get("reply", []) or [RESULT_FORM[method.result]]:
        lines += _wrap("Reply: ", text)
    for text in own.get("note", []):
        lines += _wrap("", text)
    if not method.answers:
        lines.append(f'Not built yet: raises RuntimeError "Evaluation error: {method.name} is not available yet".')
    return lines


def _indent(lines, pad):
    return [pad + l if l else "" for l in lines]


def render(methods, forms):
    out = [
        '"""Type stub of zuv._native, generated by scripts/gen_stub.py from the method catalogue; do not edit."""',
        "from __future__ import annotations",
        "",
        "from collections.abc import Sequence",
        "from typing import final",
        "",
        '__all__: list[str]',
        "",
        "",
        "@final",
        "class ComputeEngine:",
        '    r"""' + CLASS_DOC.splitlines()[0],
        *_indent(CLASS_DOC.splitlines()[1:], "    "),
        '    """',
        "",
    ]
    ctor = catalogue.Method(0, "ComputeEngine", "N", "Engine", (("Text", "snapshot"),), "calculation", True)
    out += ["    def __init__(self, snapshot: str) -> None:", '        r"""' + docstring(ctor, forms)[0],
            *_indent(docstring(ctor, forms)[1:], "        "), '        """', ""]
    for m in methods:
        # A Python keyword ("def") cannot name a parameter: the stub spells it
        # with a trailing "_" and makes the parameters positional.
        args = [f"{name}_: {PY_TYPE[marker]}" if keyword.iskeyword(name) else f"{name}: {PY_TYPE[marker]}"
                for marker, name in m.params]
        if any(keyword.iskeyword(name) for _, name in m.params):
            args.append("/")
        if m.borrow == "N":
            out.append("    @staticmethod")
        else:
            args.insert(0, "self")
        doc = docstring(m, forms)
        out.append(f"    def {m.name}({', '.join(args)}) -> {RESULT_TYPE[m.result]}:")
        out += ['        r"""' + doc[0], *_indent(doc[1:], "        "), '        """', ""]
    return "\n".join(out).rstrip("\n") + "\n"


def main(argv):
    target = pathlib.Path(argv[1]) if len(argv) > 1 else catalogue.ROOT / "python" / "zuv" / "_native.pyi"
    forms, methods = read_forms(), catalogue.methods()
    check_forms(forms, methods)
    target.write_text(render(methods, forms))


if __name__ == "__main__":
    main(sys.argv)
