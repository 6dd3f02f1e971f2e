#!/usr/bin/env python3
"""Rejects an #include that reaches a later area, another area's internal/ headers,
or a merge-conflict marker left in a source file."""
import pathlib
import re
import sys

ORDER = ["base", "json", "values", "formula", "formats", "model", "crdt", "document",
         "xlsx", "functions", "mirror", "table", "eval", "graph", "scheduler", "fill",
         "cf", "schema", "pivot", "solver", "storage", "api", "runtime"]
RANK = {a: i for i, a in enumerate(ORDER)}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
CONFLICT = re.compile(r'^(<{7}|>{7}) ', re.M)


def main(root: pathlib.Path) -> int:
    src = root / "src"
    bad = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".hpp", ".cpp", ".inc", ".def"):
            continue
        area = path.relative_to(src).parts[0]
        if area not in RANK:
            bad.append(f"{path}: area '{area}' is not in the layering order")
            continue
        for target in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            parts = target.split("/")
            other = parts[0]
            if other not in RANK:
                continue
            if RANK[other] > RANK[area]:
                bad.append(f"{path}: includes {target} from the later area '{other}'")
            elif other != area and "internal" in parts[1:]:
                bad.append(f"{path}: includes {target}, internal to '{other}'")
    for path in sorted(list(src.rglob("*")) + list((root / "tests").rglob("*"))):
        if "node_modules" in path.parts:
            continue
        if path.suffix in (".h", ".hpp", ".cpp", ".inc", ".def", ".py", ".txt") and path.is_file():
            if CONFLICT.search(path.read_text(encoding="utf-8", errors="replace")):
                bad.append(f"{path}: merge-conflict marker")
    for line in bad:
        print(line)
    print(f"layering: {len(bad)} violations")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")))
