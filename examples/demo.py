"""Demonstration of the engine: grows with each capability."""
import zuv


def main() -> None:
    cls = zuv.ComputeEngine
    methods = sorted(n for n in vars(cls) if not n.startswith("_"))
    print(f"zuv engine loaded: {cls.__name__}{cls.__text_signature__} with {len(methods)} methods")
    print("for example", f"compute_set_cell{cls.compute_set_cell.__text_signature__}")

    engine = cls('{"sheets": []}')
    sheet = '"00000000-0000-0000-0000-000000000001"'
    try:
        engine.compute_set_cell(sheet, sheet, 0, 0, "=1+1")
    except RuntimeError as exc:
        print("compute_set_cell ->", exc)
    try:
        engine.compute_set_cell("not an id", sheet, 0, 0, "=1+1")
    except ValueError as exc:
        print("a bad identity text ->", exc)
    try:
        engine.compute_set_cell(sheet, sheet, -1, 0, "=1+1")
    except OverflowError as exc:
        print("a negative row ->", exc)


if __name__ == "__main__":
    main()
