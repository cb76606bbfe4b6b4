// The data files under tests/data: a line "[name]" starts a section, an
// empty line ends it, and lines that start with '#' are comments.
#pragma once

#include <fstream>
#include <string>
#include <vector>

// The lines of the section of that name in the file at path, comments left
// out; none when there is no such file or section.
inline std::vector<std::string> data_section(const std::string& path, const std::string& name) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  bool in_section = false;
  for (std::string line; std::getline(in, line);) {
    if (!in_section) {
      in_section = line == "[" + name + "]";
      continue;
    }
    if (line.empty()) break;
    if (line[0] != '#') lines.push_back(line);
  }
  return lines;
}
