"""Writes the README's method table and its "not yet" list from the job lists
(src/runtime/jobs/*.def), so both stay true as methods are built.

    python3 scripts/readme_methods.py          rewrite README.md
    python3 scripts/readme_methods.py --check  fail when README.md differs
"""
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import catalogue  # noqa: E402

README = catalogue.ROOT / "README.md"


def _section(name, body):
    return (f"<!-- begin {name}: written by scripts/readme_methods.py -->\n{body}"
            f"<!-- end {name} -->")


def sections(methods, jobs_dir=catalogue.JOBS):
    """{section name: text between its markers}."""
    by_group = {}
    for m in methods:
        by_group.setdefault(m.group, []).append(m)
    titles = {stem: group.title for stem, group in catalogue.groups(jobs_dir)[0].items()}
    rows = ["| Methods | Count | Answer today | Which |", "|---|---:|---:|---|"]
    missing = []
    # Groups that answer most come first; ties by title.
    order = sorted(by_group, key=lambda stem: (-sum(m.answers for m in by_group[stem]), titles[stem].lower()))
    for stem in order:
        ms = by_group[stem]
        built = [m.name for m in ms if m.answers]
        which = ", ".join(f"`{n}`" for n in built) if built else ""
        rows.append(f"| {titles[stem]} | {len(ms)} | {len(built)} | {which} |")
        if len(built) < len(ms):
            rest = "all" if not built else f"{len(ms) - len(built)} of"
            missing.append(f"- {titles[stem]}: {rest} {len(ms)} methods")
    answering = sum(m.answers for m in methods)
    rows.append(f"| All | {len(methods)} | {answering} | |")
    not_yet = (f"{len(methods) - answering} of the {len(methods)} methods are not built yet and answer "
               "`RuntimeError: Evaluation error: <method> is not available yet`:\n" + "\n".join(missing))
    return {"methods": "\n".join(rows) + "\n", "not-yet": not_yet + "\n"}


def render(text, methods, jobs_dir=catalogue.JOBS):
    for name, body in sections(methods, jobs_dir).items():
        pattern = re.compile(rf"<!-- begin {re.escape(name)}:[^\n]*-->\n.*?<!-- end {re.escape(name)} -->", re.S)
        if not pattern.search(text):
            raise SystemExit(f"README.md has no {name} section")
        text = pattern.sub(lambda _: _section(name, body), text)
    return text


def main(argv):
    text = README.read_text()
    fresh = render(text, catalogue.methods())
    if "--check" in argv:
        if fresh != text:
            raise SystemExit("README.md's method table is stale: run python3 scripts/readme_methods.py")
        return
    README.write_text(fresh)


if __name__ == "__main__":
    main(sys.argv)
