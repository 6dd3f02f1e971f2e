"""Spreadsheet calculation engine."""
from zuv._native import ComputeEngine

__all__ = ["ComputeEngine"]
