"""Demonstration of the engine: grows with each capability."""
import zuv


def main() -> None:
    print("zuv engine loaded:", zuv.ComputeEngine.__name__)


if __name__ == "__main__":
    main()
