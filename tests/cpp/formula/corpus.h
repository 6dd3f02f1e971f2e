// The formula corpus shared by the tests (corpus.txt beside this file).
#pragma once
#include <fstream>
#include <string>
#include <vector>

inline std::vector<std::string> load_formula_corpus() {
  std::ifstream in(std::string(ZUV_SOURCE_DIR) + "/tests/cpp/formula/corpus.txt");
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && !line.starts_with("//")) out.push_back(line);
  return out;
}
