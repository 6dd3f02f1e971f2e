"""Spreadsheet calculation engine."""
from zuv._native import ComputeEngine

__version__ = "0.1.0"
__all__ = ["ComputeEngine", "__version__"]
