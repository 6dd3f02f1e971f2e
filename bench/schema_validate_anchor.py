"""The peer half of bench_schema_validate: Python's `re` deciding, for the same
texts, whether each trimmed text is an e-mail address. Prints milliseconds."""
import re
import sys
import time

EMAIL = re.compile(r"^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?"
                   r"(?:\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*\Z")


def main():
    n = int(sys.argv[1])
    texts = [f"user{i}@example{i % 97}.com" if i % 10 else f"not an email {i}" for i in range(n)]
    t = time.perf_counter()
    hits = sum(1 for s in texts if EMAIL.match(s.strip()))
    ms = (time.perf_counter() - t) * 1000
    assert hits == n - (n + 9) // 10
    print(f"{ms:.1f}")


if __name__ == "__main__":
    main()
